 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> MOV BX,5
;   Strength reduction applied --> IMUL BX
 MOV DX,AX ; {TPX}
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 ADD AX,DX ; {TPX}
 CWD ; {TPX}
 MOV WORD _r_,AX
 MOV WORD _r_[2],DX
;         Unnecessary, deleted --> LINE 2
 _RET
