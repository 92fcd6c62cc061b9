 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 XOR AX,AX
 CMP WORD [BP+4],5
;       Size reduction applied --> MOV AX,1
 MOV AL,1 ; {TPX}
 JZ L1
 INC AX
L1:
 POP BP
 _RET
