 CSEG
_CALL EQU CALL
_RET EQU RET
;         Dead code eliminated --> MOV AX,1
main_: PUSH BP
 MOV BP,SP
 POP BP
 _RET
