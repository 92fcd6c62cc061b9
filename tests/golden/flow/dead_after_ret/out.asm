 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 POP BP
 _RET
;         Dead code eliminated --> MOV AX,1
 DW 7
;         Dead code eliminated --> JMP L4
;         Dead code eliminated --> _RET
g_: PUSH BP
 MOV BP,SP
 POP BP
 _RET
