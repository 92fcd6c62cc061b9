 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AH,1
 MOV AL,5
;        Redundant, eliminated --> MOV AX,261
 MOV AL,BYTE _c_
;        Redundant, eliminated --> MOV AH,1
 MOV AX,261
 PUSH AX
 ADD SP,2
 POP BP
 _RET
