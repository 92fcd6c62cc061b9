 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AH,BYTE [BP+5]
 XOR AL,AL
;       Size reduction applied --> CMP AX,0
;  Memory reference eliminated --> CMP AH,0 ; {TPX}
 CMP AH,AL ; {TPX}
 JL L1
 MOV WORD _n_,AX
L1:
 POP BP
 _RET
