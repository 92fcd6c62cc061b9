 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP WORD _z_,0
 JZ L2
 CMP WORD _x_,0
;  Prefetch queue optimization --> JNZ L1
;  Prefetch queue optimization --> MOV AX,300
;  Prefetch queue optimization --> JMP L2
 MOV AX,500 ; {TPX}
 JNZ L1 ; {TPX}
 MOV AX,300 ; {TPX}
L1:
;  Prefetch queue optimization --> MOV AX,500
L2:
 MOV WORD _y_,AX
 POP BP
 _RET
