 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV DX,WORD _w_
;  Memory reference eliminated --> MOV CH,BYTE _w_
 MOV CH,DL ; {TPX}
;  Memory reference eliminated --> MOV AL,BYTE _w_
 MOV AL,CH ; {TPX}
 PUSH AX
 PUSH CX
 PUSH DX
 ADD SP,6
 POP BP
 _RET
