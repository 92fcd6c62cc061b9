 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Instruction absorbed --> XOR AX,AX
;         Instruction replaced --> MOV WORD _n_,AX
 MOV WORD _n_,0 ; {TPX}
 MOV AX,WORD [BP+4]
 POP BP
 _RET
