 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,-1
;   Strength reduction applied --> MUL WORD _b_
 MOV AX,WORD _b_ ; {TPX}
 NEG AX ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
