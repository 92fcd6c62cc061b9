 CSEG
_CALL EQU LCALL
_RET EQU LRET
 PUBLIC main_
main_:
 _CALL init_
 _CALL near_
 _RET
