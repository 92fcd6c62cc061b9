 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE _c_
 XOR AH,AH
 AND AX,WORD _m_
 JL L1
 MOV BL,BYTE _c_
 XOR BH,BH
;       Size reduction applied --> AND BX,WORD _m_
 AND BL,BYTE _m_ ; {TPX}
 JZ L1
 MOV AX,WORD [BP+4]
 TEST AX,0C0H
 JLE L1
 TEST WORD _x_,0F0H
 JG L1
;       Size reduction applied --> TEST AX,0C0H
 TEST AL,0C0H ; {TPX}
 JZ L1
;       Size reduction applied --> TEST AX,0F000H
 TEST AH,240 ; {TPX}
 JS L1
L1:
 POP BP
 _RET
