 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 MOV CX,3
 MUL CX
 MOV WORD _r_,AX
 ADC WORD _h_,0
;         Unnecessary, deleted --> LINE 2
 _RET
