 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AH,1
;        Instructions combined --> MOV AL,5
;        Instructions combined --> MOV AX,261
 MOV AX,261 ; {TPX}
 MOV AL,BYTE _c_
;        Instructions combined --> MOV AH,1
;        Instructions combined --> MOV AX,261
 MOV AX,261 ; {TPX}
 PUSH AX
 ADD SP,2
 POP BP
 _RET
