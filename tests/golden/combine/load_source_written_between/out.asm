 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 SUB SP,6
 MOV CX,WORD [BP+4]
 MOV AX,WORD [BP-4]
 PUSH AX
 MOV WORD [BP-4],CX
;         Instruction replaced --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
;        Instructions combined --> MOV AX,WORD [BP-6]
;        Instructions combined --> PUSH AX
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD [BP-6] ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 MOV SP,BP
 POP BP
 _RET
