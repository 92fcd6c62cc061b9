 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;         Instruction replaced --> _CALL _peekd_
 POP DI ; {TPX}
 POP ES ; {TPX}
 MOV AX,ES:WORD [DI] ; {TPX}
 MOV DX,ES:WORD [DI+2] ; {TPX}
;         Unnecessary, deleted --> ADD SP,4
 MOV WORD _x_,AX
 MOV WORD _y_,DX
 _CALL _poked_
 ADD SP,8
 _RET
