 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 CMP WORD _x_,0
;  Prefetch queue optimization --> JZ L1
;  Prefetch queue optimization --> MOV AX,1
;  Prefetch queue optimization --> JMP L2
 MOV AX,1 ; {TPX}
 JNZ L1 ; {TPX}
 XOR AX,AX ; {TPX}
L1:
;  Prefetch queue optimization --> XOR AX,AX
;         Unnecessary, deleted --> L2:
 MOV WORD _y_,AX
 POP BP
 _RET
