 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 CMP WORD [BP+4],0
 JZ L1_
 MOV AX,WORD [BP+6]
;   Strength reduction applied --> IMUL WORD [BP+8]
 MUL WORD [BP+8] ; {TPX}
 CWD ; {TPX}
 OR AX,AX
 JZ L1_
 MOV WORD _h_,DX
L1_:
 POP BP
 _RET
