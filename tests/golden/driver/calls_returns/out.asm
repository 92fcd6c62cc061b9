 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC main_
main_:
 _CALL init_
 _CALL far_
 _RET
