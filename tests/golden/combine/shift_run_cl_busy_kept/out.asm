 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV CX,WORD _n_
 MOV AX,WORD _a_
 SHL AX,1
 SHL AX,1
 SHL AX,1
 SHL AX,1
 SHL AX,1
 MOV WORD _r_,AX
 MOV WORD _c_,CX
;         Unnecessary, deleted --> LINE 2
 MOV AX,WORD _a_
 SHL AX,1
 SHL AX,1
 SHL AX,1
 SHL AX,1
 SHL AX,1
 ADC WORD _r_,0
;         Unnecessary, deleted --> LINE 3
 _RET
