 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV CX,WORD [BP+6]
 SUB CX,CX
 SHL AX,CL
;   Strength reduction applied --> CMP AX,0
 OR AX,AX ; {TPX}
 JZ L1
 MOV CX,WORD [BP+6]
 OR CX,CX
 SAR AX,CL
 OR AX,AX
 JZ L1
 MOV CL,3
 SHL AX,CL
;         Unnecessary, deleted --> CMP AX,0
 JZ L1
 MOV WORD _n_,AX
L1:
 POP BP
 _RET
