 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE [BP+4]
 XOR AH,AH
;       Size reduction applied --> AND AX,WORD _m_
 AND AL,BYTE _m_ ; {TPX}
 MOV WORD _n_,AX
 MOV AH,BYTE [BP+5]
 XOR AL,AL
;       Size reduction applied --> AND AX,WORD [BP+6]
 AND AH,BYTE [BP+7] ; {TPX}
 MOV WORD _n_,AX
 POP BP
 _RET
