 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 JMP L9
;         Dead code eliminated --> JMP L5
L9:
 MOV WORD _x_,1
;         Dead code eliminated --> L5:
 MOV WORD _x_,2 ; {TPX}
 POP BP
 _RET
