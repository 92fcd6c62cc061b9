 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE [BP+4]
 XOR AH,AH
;       Size reduction applied --> CMP AX,5
 CMP AL,5 ; {TPX}
 JB L1
 CMP AX,5
 JL L1
 MOV AH,BYTE [BP+5]
 XOR AL,AL
;       Size reduction applied --> CMP AX,512
 CMP AH,2 ; {TPX}
 JA L1
 MOV WORD _n_,AX
L1:
 POP BP
 _RET
