 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;  Reg [AX] contents undefined --> CWD
;  Reg [AX] contents undefined --> DIV BYTE [BP+4] ; {TPX}
 MOV BYTE _q_,AL
;  Reg [CX] contents undefined --> DIV CX
 MOV WORD _q_,AX
 POP BP
 _RET
