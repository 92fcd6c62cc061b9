 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;         Instruction replaced --> MOV AX,5
;         Instruction replaced --> ADD AX,BX
 ADD BX,5 ; {TPX}
 MOV AX,BX ; {TPX}
 MOV BX,WORD _z_
 MOV WORD _s_,AX
 MOV AX,00FFH
;       Size reduction applied --> AND AX,WORD _m_
 AND AL,BYTE _m_ ; {TPX}
 MOV WORD _s_,AX
;         Instruction replaced --> MOV AX,1234H
;         Instruction replaced --> AND AX,WORD _m_
 MOV AX,WORD _m_ ; {TPX}
 AND AX,1234H ; {TPX}
 MOV WORD _s_,AX
 MOV AX,WORD _w_
 POP BP
 _RET
