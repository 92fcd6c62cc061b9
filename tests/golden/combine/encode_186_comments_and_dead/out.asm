 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 DB 106,5 ;  PUSH 5
 JMP L1
;         Dead code eliminated --> PUSH 7
L1:
 DB 200,8,0,0 ;  ENTER 8,0
 POP BP
 _RET
