 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 JMP L7
;         Dead code eliminated --> MOV AX,1
 DW 5
;         Dead code eliminated --> ADD AX,2
L7:
 POP BP
 _RET
