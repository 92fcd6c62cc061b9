 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,1234
;        Instructions combined --> MOV AL,210
;        Instructions combined --> MOV AH,4
;        Redundant, eliminated --> MOV AX,1234 ; {TPX}
 PUSH AX
 ADD SP,2
 POP BP
 _RET
