 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BP,0
;        Redundant, eliminated --> MOV BP,0
;   Strength reduction applied --> MOV AX,0
 XOR AX,AX ; {TPX}
 POP BP
 _RET
