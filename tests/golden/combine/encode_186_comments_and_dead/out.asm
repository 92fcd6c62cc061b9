 CSEG
_CALL EQU CALL
_RET EQU RET
;        Instructions combined --> PUSH BP
;        Instructions combined --> MOV BP,SP
f_: ; {TPX}
 DB 200,0,0,0 ;  ENTER 0,0
 DB 106,5 ;  PUSH 5
 JMP L1
;         Dead code eliminated --> PUSH 7
L1:
 DB 200,8,0,0 ;  ENTER 8,0
 POP BP
 _RET
