 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Unnecessary, deleted --> JMP L5
;         Unnecessary, deleted --> L5:
 POP BP
 _RET
