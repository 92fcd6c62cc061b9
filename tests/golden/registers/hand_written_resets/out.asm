 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV DX,WORD _n_
 mov ax,bx
;  Reg [DX] contents undefined --> PUSH DX
 ADD SP,2
 POP BP
 _RET
