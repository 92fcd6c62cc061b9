 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> XOR DX,DX
;   Strength reduction applied --> MOV CX,8
;   Strength reduction applied --> DIV CX
;        Instructions combined --> MOV DX,AX ; {TPX}
;        Instructions combined --> AND DX,7 ; {TPX}
;        Instructions combined --> MOV WORD _q_,DX
 AND AX,7 ; {TPX}
 MOV WORD _q_,AX ; {TPX}
;         Unnecessary, deleted --> LINE 2
 _RET
