 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,1
 CMP WORD _x_,0
 JZ L1
 MOV WORD _y_,0
L1:
;        Instructions combined --> MOV AX,1
;        Instructions combined --> MOV WORD _z_,AX
 MOV WORD _z_,1 ; {TPX}
 MOV AX,2
 DEC WORD _n_
 JNZ L1
 POP BP
 _RET
