 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 CMP WORD _x_,0
;  Prefetch queue optimization --> JZ L1
;  Prefetch queue optimization --> JMP L2
 JNZ L2 ; {TPX}
;         Unnecessary, deleted --> L1:
 MOV WORD _x_,1
L2:
 POP BP
 _RET
