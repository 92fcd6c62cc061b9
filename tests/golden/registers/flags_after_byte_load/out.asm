 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 XOR CX,CX
 MOV CL,BYTE _c_
;   Strength reduction applied --> CMP CX,0
 OR CX,CX ; {TPX}
 JZ L1_
 MOV WORD _n_,CX
L1_:
 POP BP
 _RET
