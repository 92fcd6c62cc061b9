 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 XOR DX,DX
 MOV CX,8
 DIV CX
 MOV WORD _q_,AX
 MOV WORD _c_,CX
;         Unnecessary, deleted --> LINE 2
 MOV AX,WORD _a_
 XOR DX,DX
 MOV CX,8
 DIV CX
 MOV WORD _r_,DX
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 3
 MOV AX,WORD _a_
 CWD
 MOV BX,4
 DIV BX
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 4
 _RET
