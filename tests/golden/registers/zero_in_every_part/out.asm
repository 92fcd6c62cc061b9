 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
;   Strength reduction applied --> MOV AX,0
 XOR AX,AX ; {TPX}
;        Redundant, eliminated --> MOV AH,0
;        Redundant, eliminated --> MOV AL,0
 PUSH AX
 ADD SP,2
 POP BP
 _RET
