 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 _CALL foo_
 MOV WORD _a_,DX
;  Reg [CX] contents undefined --> MOV WORD _b_,CX
;  Reg [SI] contents undefined --> MOV WORD _c_,SI
;  Reg [ES] contents undefined --> MOV WORD _d_,ES
 POP BP
 _RET
