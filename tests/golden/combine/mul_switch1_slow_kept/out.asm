 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 MOV CX,21845
 MUL CX
 MOV WORD _r_,AX
 MOV WORD _s_,CX
;         Unnecessary, deleted --> LINE 2
 _RET
