 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> CWD
;   Strength reduction applied --> MOV SI,8
;   Strength reduction applied --> IDIV SI
 CWD ; {TPX}
 XOR AX,DX ; {TPX}
 SUB AX,DX ; {TPX}
 AND AX,7 ; {TPX}
 XOR AX,DX ; {TPX}
 SUB AX,DX ; {TPX}
;        Instructions combined --> MOV DX,AX ; {TPX}
;        Instructions combined --> MOV WORD _r_,DX
 MOV WORD _r_,AX ; {TPX}
;         Unnecessary, deleted --> LINE 2
 _RET
