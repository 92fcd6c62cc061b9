 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV BX,WORD [BP+6]
 SUB AX,BX
;         Unnecessary, deleted --> OR AX,AX
 JL L1
 AND AX,BX
;         Unnecessary, deleted --> OR AX,AX
 JZ L1
 AND AX,BX
 OR AX,AX
 JL L1
 MOV WORD _n_,AX
L1:
 POP BP
 _RET
