 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV BX,256
 XOR DX,DX
 DIV BX
;        Redundant, eliminated --> MOV DH,0
 MOV WORD _r_,DX
 MOV AX,WORD [BP+4]
 MOV BX,257
 XOR DX,DX
 DIV BX
;   Strength reduction applied --> MOV DH,0
 XOR DH,DH ; {TPX}
 MOV WORD _r_,DX
 POP BP
 _RET
