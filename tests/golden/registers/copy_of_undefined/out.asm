 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
;  Reg [CX] contents undefined --> MOV AX,CX
;  Reg [AX] contents undefined --> PUSH AX
 ADD SP,2
 POP BP
 _RET
