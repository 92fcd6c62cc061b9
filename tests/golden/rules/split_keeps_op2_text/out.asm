 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;       Size reduction applied --> OR BX,0FH
 OR BL,0FH ; {TPX}
 MOV AX,WORD [BP+6]
;       Size reduction applied --> TEST AX,0CH
 TEST AL,0CH ; {TPX}
 JZ L1
 XOR AH,AH
;       Size reduction applied --> CMP AX,0AH
 CMP AL,0AH ; {TPX}
 JB L1
;       Size reduction applied --> MOV AX,0FH
 MOV AL,0FH ; {TPX}
;       Size reduction applied --> ADD AX,0300H
 ADD AH,3 ; {TPX}
 MOV WORD _n_,AX
 MOV WORD _m_,BX
L1:
 POP BP
 _RET
