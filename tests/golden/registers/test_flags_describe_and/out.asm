 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV BX,WORD [BP+6]
 TEST AX,BX
;   Strength reduction applied --> CMP AX,0
 OR AX,AX ; {TPX}
 JZ L1
 MOV CX,WORD [BP+8]
 TEST CX,CX
;         Unnecessary, deleted --> CMP CX,0
 JNZ L1
 MOV DX,WORD [BP+10]
 TEST DX,65535
;         Unnecessary, deleted --> CMP DX,0
 JZ L1
 MOV WORD _n_,DX
L1:
 POP BP
 _RET
