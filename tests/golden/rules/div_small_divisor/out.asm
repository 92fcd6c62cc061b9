 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV BX,10
 XOR DX,DX
 DIV BX
 MOV WORD _q_,AX
;        Redundant, eliminated --> MOV DH,0
 MOV WORD _r_,DX
 MOV AX,WORD [BP+4]
 CWD
 IDIV BX
;  Memory reference eliminated --> MOV DH,0
 MOV DH,BH ; {TPX}
 MOV WORD _r_,DX
 POP BP
 _RET
