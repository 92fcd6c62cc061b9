 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> MOV CX,0
;   Strength reduction applied --> MUL CX
;         Instruction absorbed --> XOR AX,AX ; {TPX}
;         Instruction replaced --> MOV WORD _r_,AX
 MOV WORD _r_,0 ; {TPX}
;         Unnecessary, deleted --> LINE 2
 MOV AX,WORD _b_
;   Strength reduction applied --> MOV BX,3
;   Strength reduction applied --> MUL BX
 MOV DX,AX ; {TPX}
 SHL AX,1 ; {TPX}
 ADD AX,DX ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 3
 _RET
