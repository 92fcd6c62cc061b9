 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 XOR CX,CX
;   Strength reduction applied --> MUL CX
;         Instruction absorbed --> XOR AX,AX ; {TPX}
;         Instruction replaced --> MOV WORD _r_,AX
;  Memory reference eliminated --> MOV WORD _r_,0 ; {TPX}
 MOV WORD _r_,CX ; {TPX}
 MOV WORD _c_,CX
;         Unnecessary, deleted --> LINE 2
 _RET
