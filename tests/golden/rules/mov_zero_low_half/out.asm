 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE [BP+4]
 XOR AH,AH
 CMP AL,BYTE [BP+6]
;       Size reduction applied --> MOV AX,0
;  Memory reference eliminated --> MOV AL,0 ; {TPX}
 MOV AL,AH ; {TPX}
 JZ L1
 INC AX
L1:
 POP BP
 _RET
