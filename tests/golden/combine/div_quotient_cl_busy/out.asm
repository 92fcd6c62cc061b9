 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV CX,WORD _n_
 MOV AX,WORD _a_
 XOR DX,DX
 MOV BX,4
 DIV BX
 MOV WORD _q_,AX
 MOV WORD _c_,CX
;         Unnecessary, deleted --> LINE 2
 _RET
