 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Unnecessary, deleted --> JMP L5
;         Unnecessary, deleted --> L5:
 JZ L6
 MOV WORD _x_,1
;         Unnecessary, deleted --> JMP L6
L6:
 POP BP
 _RET
