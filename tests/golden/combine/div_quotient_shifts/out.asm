 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> XOR DX,DX
;   Strength reduction applied --> MOV CX,8
;   Strength reduction applied --> DIV CX
 SHR AX,1 ; {TPX}
 SHR AX,1 ; {TPX}
 SHR AX,1 ; {TPX}
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
