 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;   Strength reduction applied --> MOV CL,0
 XOR CL,CL ; {TPX}
 XOR CH,CH
 DEC CL
;        Instructions combined --> MOV CX,255
;        Instructions combined --> MOV CL,255
;        Redundant, eliminated --> MOV CX,255 ; {TPX}
 PUSH CX
 MOV SP,BP
 POP BP
 _RET
