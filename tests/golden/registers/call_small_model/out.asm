 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV DX,WORD _n_
 _CALL g_
 MOV DX,WORD _n_
 PUSH AX
 PUSH DX
;  Reg [SI] contents undefined --> PUSH SI
;  Reg [BX] contents undefined --> PUSH BX
 ADD SP,8
 POP BP
 _RET
