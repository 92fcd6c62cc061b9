 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+4]
 MOV BX,WORD [BP+6]
 MOV WORD _y_,CX
;        Instructions combined --> PUSH CX
;        Instructions combined --> PUSH BX
 PUSH DS
;        Instructions combined --> PUSH WORD [BP+8]
;         Instruction replaced --> _CALL _peek_
;        Instructions combined --> POP DI ; {TPX}
 MOV DI,WORD [BP+8] ; {TPX}
 POP ES ; {TPX}
 MOV AL,ES:BYTE [DI] ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,4
 MOV WORD _x_,AX
;        Instructions combined --> POP SI
;         Register substituted --> MOV SI,BX ; {TPX}
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;        Instructions combined --> POP DI
;         Register substituted --> MOV DI,CX ; {TPX}
;        Redundant, eliminated --> MOV CX,CX ; {TPX}
;         Register substituted --> MOV WORD _s_,SI
 MOV WORD _s_,BX ; {TPX}
;         Register substituted --> MOV WORD _d_,DI
 MOV WORD _d_,CX ; {TPX}
 POP BP
 _RET
