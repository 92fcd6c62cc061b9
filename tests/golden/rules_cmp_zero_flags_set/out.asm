 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 SUB AX,WORD [BP+6]
;         Unnecessary, deleted --> CMP AX,0
 JL L1
 MOV CX,WORD [BP+8]
 AND CX,WORD [BP+10]
;         Unnecessary, deleted --> CMP CX,0
 JZ L1
 MOV DX,WORD [BP+12]
 AND DX,WORD [BP+14]
 CMP DX,0
 JL L1
 MOV WORD _n_,DX
L1:
 POP BP
 _RET
