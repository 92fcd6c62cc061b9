 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,1234
;        Redundant, eliminated --> MOV AL,210
;        Redundant, eliminated --> MOV AH,4
 PUSH AX
 ADD SP,2
 POP BP
 _RET
