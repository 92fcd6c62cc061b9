 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 MUL WORD _b_
 MOV WORD _r_,AX
 MOV WORD _h_,DX
;         Unnecessary, deleted --> LINE 2
 _RET
