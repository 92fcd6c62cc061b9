 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;   Strength reduction applied --> IMUL WORD [BP+6]
 MUL WORD [BP+6] ; {TPX}
 CWD ; {TPX}
 CMP AL,15
 JGE L1_
 MOV WORD _h_,DX
L1_:
 POP BP
 _RET
