 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV CX,WORD [BP+6]
;   Strength reduction applied --> MOV AX,0
 XOR AX,AX ; {TPX}
 ADD BX,CX
 MOV WORD _n_,BX
 POP BP
 _RET
