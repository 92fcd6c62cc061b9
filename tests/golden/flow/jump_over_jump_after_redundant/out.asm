 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,1
 CMP WORD _x_,0
;  Prefetch queue optimization --> JZ L1
;        Redundant, eliminated --> MOV AX,1
;  Prefetch queue optimization --> JMP L2
 JNZ L2 ; {TPX}
;         Unnecessary, deleted --> L1:
 MOV WORD _y_,AX
L2:
 POP BP
 _RET
