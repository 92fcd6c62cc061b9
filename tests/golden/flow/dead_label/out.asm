 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 JMP L7
;         Dead code eliminated --> JMP L5
;         Dead code eliminated --> L5:
;         Dead code eliminated --> MOV AX,1
L7:
 POP BP
 _RET
