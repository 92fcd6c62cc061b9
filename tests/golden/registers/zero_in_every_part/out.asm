 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
;   Strength reduction applied --> MOV AX,0
 XOR AX,AX ; {TPX}
;        Instructions combined --> MOV AH,0
;        Instructions combined --> MOV AL,0
;        Redundant, eliminated --> MOV AX,0 ; {TPX}
 PUSH AX
 ADD SP,2
 POP BP
 _RET
