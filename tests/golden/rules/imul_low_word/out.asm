 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;   Strength reduction applied --> IMUL WORD [BP+6]
 MUL WORD [BP+6] ; {TPX}
 MOV WORD _r_,AX
 MOV DX,WORD _q_
 POP BP
 _RET
