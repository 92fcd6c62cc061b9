 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;         Instruction replaced --> _CALL _showds_
 MOV AX,DS ; {TPX}
 MOV WORD _x_,AX
 _RET
