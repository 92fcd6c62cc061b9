 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV CX,WORD _n_
 MOV AX,WORD _a_
;   Strength reduction applied --> XOR DX,DX
;   Strength reduction applied --> MOV BX,4
;   Strength reduction applied --> DIV BX
 SHR AX,1 ; {TPX}
 SHR AX,1 ; {TPX}
 MOV WORD _q_,AX
 MOV WORD _c_,CX
;         Unnecessary, deleted --> LINE 2
 _RET
