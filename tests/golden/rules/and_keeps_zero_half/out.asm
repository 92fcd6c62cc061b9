 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+6]
 MOV AH,BYTE [BP+5]
 XOR AL,AL
 AND AX,BX
;        Redundant, eliminated --> MOV AL,0
 MOV AH,BYTE [BP+5]
 MOV WORD _n_,AX
 MOV CL,BYTE [BP+4]
 XOR CH,CH
 AND CX,BX
;        Redundant, eliminated --> MOV CH,0
 MOV WORD _m_,CX
 POP BP
 _RET
