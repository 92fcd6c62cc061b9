 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 MOV BX,5
 IMUL BX
 MOV WORD _r_,AX
 MOV WORD _r_[2],DX
;         Unnecessary, deleted --> LINE 2
 _RET
