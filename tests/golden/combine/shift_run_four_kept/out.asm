 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 SHL AX,1
 SHL AX,1
 SHL AX,1
 SHL AX,1
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
