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
;         Instruction replaced --> _CALL _poked_
 POP AX ; {TPX}
 POP DX ; {TPX}
 POP DI ; {TPX}
 POP ES ; {TPX}
 MOV ES:WORD [DI],AX ; {TPX}
 MOV ES:WORD [DI+2],DX ; {TPX}
;         Unnecessary, deleted --> ADD SP,8
 _RET
