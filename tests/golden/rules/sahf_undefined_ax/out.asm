 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 SAHF
 JB L1
;  Reg [AX] contents undefined --> MOV WORD _n_,AX
L1: POP BP
 _RET
