 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
;  Reg [SI] contents undefined --> MOV AX,WORD [SI]
 MOV WORD _x_,AX
;  Reg [CX] contents undefined --> PUSH CX
 XOR DX,DX
 PUSH DX
 ADD SP,4
 POP BP
 _RET
