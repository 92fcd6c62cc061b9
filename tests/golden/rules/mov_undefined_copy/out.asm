 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;  Reg [BX] contents undefined --> MOV AX,BX
;  Reg [AX] contents undefined --> MOV WORD _n_,AX ; {TPX}
 POP BP
 _RET
