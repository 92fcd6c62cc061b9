 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 INC WORD _n_
 MOV AX,5
;        Instructions combined --> PUSH AX
;        Instructions combined --> PUSH WORD [BP+4]
;         Instruction replaced --> _CALL _peek_
;        Instructions combined --> POP DI ; {TPX}
 MOV DI,WORD [BP+4] ; {TPX}
;        Instructions combined --> POP ES ; {TPX}
 MOV ES,AX ; {TPX}
 MOV AL,ES:BYTE [DI] ; {TPX}
;        Redundant, eliminated --> XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,4
 MOV WORD _x_,AX
 PUSH AX
;         Instruction replaced --> _CALL _showds_
 MOV AX,DS ; {TPX}
 POP CX
 MOV WORD _c_,CX
 PUSH WORD [BP+6]
;        Instructions combined --> PUSH WORD [BP+8]
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD [BP+8] ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 POP BP
 _RET
