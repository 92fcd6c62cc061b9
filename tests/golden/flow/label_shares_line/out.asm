 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Unnecessary, deleted --> JMP L5
;         Unnecessary, deleted --> L5:
 MOV WORD _x_,1 ; {TPX}
 POP BP
 _RET
