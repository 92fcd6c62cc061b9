 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
 MOV BX,3
;   Strength reduction applied --> IMUL BX
 MUL BX ; {TPX}
 _RET
