 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> MOV CX,10
;   Strength reduction applied --> MUL CX
 MOV DX,AX ; {TPX}
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 ADD AX,DX ; {TPX}
 SHL AX,1 ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
