 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 JMP WORD [BX]
 MOV AX,1
 DW L1
 DW 2,L2
L9:
;         Unnecessary, deleted --> JMP L1
L1:
;         Unnecessary, deleted --> JMP L2
L2:
 POP BP
 _RET
