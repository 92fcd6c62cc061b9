 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 XOR DX,DX
 MOV CX,1
 DIV CX
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
