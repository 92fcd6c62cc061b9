 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _x_
;  Memory reference eliminated --> MOV CL,BYTE _x_[1]
 MOV CL,AH ; {TPX}
;  Memory reference eliminated --> MOV DL,BYTE _x_
 MOV DL,AL ; {TPX}
 PUSH AX
 PUSH CX
 PUSH DX
 ADD SP,6
 POP BP
 _RET
