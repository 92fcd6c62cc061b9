 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 CWD
 MOV BX,4
 IDIV BX
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
