 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Unnecessary, deleted --> JMP L5
L5:
 DEC WORD _n_
 JNZ L5
 JMP L6
;         Dead code eliminated --> JMP L7
L7:
 DEC WORD _n_
L6:
 DEC WORD _n_
 JNZ L7
 POP BP
 _RET
