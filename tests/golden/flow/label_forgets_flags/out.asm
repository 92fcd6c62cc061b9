 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP WORD _x_,0
 JZ L1
 ADD AX,WORD _k_
L1:
;   Strength reduction applied --> CMP AX,0
 OR AX,AX ; {TPX}
 JZ L2
 MOV WORD _y_,AX
L2:
 POP BP
 _RET
