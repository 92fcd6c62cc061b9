 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;   Strength reduction applied --> CWD
;   Strength reduction applied --> MOV BX,4
;   Strength reduction applied --> IDIV BX
 CWD ; {TPX}
 AND DX,AX ; {TPX}
 AND DX,3 ; {TPX}
 SAR AX,1 ; {TPX}
 SAR AX,1 ; {TPX}
 NEG DX ; {TPX}
 ADC AX,0 ; {TPX}
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 2
 MOV AX,WORD _a_
;   Strength reduction applied --> CWD
;   Strength reduction applied --> MOV BX,-2
;   Strength reduction applied --> IDIV BX
 CWD ; {TPX}
 AND DX,AX ; {TPX}
 AND DX,1 ; {TPX}
 SAR AX,1 ; {TPX}
 NEG DX ; {TPX}
 ADC AX,0 ; {TPX}
 NEG AX ; {TPX}
 MOV WORD _q_,AX
;         Unnecessary, deleted --> LINE 3
 _RET
