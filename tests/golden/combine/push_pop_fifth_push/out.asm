 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+10]
 MOV BX,WORD [BP+12]
 MOV WORD _y_,BX
 PUSH AX
 PUSH BX
 PUSH DS
 PUSH WORD [BP+4]
 PUSH WORD [BP+6]
 PUSH WORD [BP+8]
;         Instruction replaced --> _CALL _poked_
 POP AX ; {TPX}
 POP DX ; {TPX}
 POP DI ; {TPX}
 POP ES ; {TPX}
 MOV ES:WORD [DI],AX ; {TPX}
 MOV ES:WORD [DI+2],DX ; {TPX}
;         Unnecessary, deleted --> ADD SP,8
 POP BX
 POP AX
 POP BP
 _RET
