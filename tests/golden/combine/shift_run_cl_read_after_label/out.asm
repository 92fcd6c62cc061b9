 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV CX,8
 MOV AX,WORD _b_
 OR AX,AX
 JZ L6_
 MOV WORD _r_,AX
L6_:
 MOV DI,WORD _a_
 SHR DI,1
 SHR DI,1
 SHR DI,1
 SHR DI,1
 SHR DI,1
 MOV WORD _c_,CX
 MOV WORD _r_,DI
;         Unnecessary, deleted --> LINE 2
 _RET
