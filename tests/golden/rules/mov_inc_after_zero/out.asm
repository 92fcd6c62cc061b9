 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 XOR CX,CX
 PUSH CX
;         Instruction replaced --> MOV CX,1
 INC CX ; {TPX}
 PUSH CX
 MOV SP,BP
 POP BP
 _RET
