 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+6]
 CMP CX,0
 JL L1
 MOV AX,WORD [BP+4]
;   Strength reduction applied --> CMP AX,0
 OR AX,AX ; {TPX}
 JNZ L1
 MOV WORD _n_,CX
L1:
 POP BP
 _RET
