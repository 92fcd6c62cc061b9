 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
;        Instructions combined --> MOV BX,WORD [SI+2]
;        Instructions combined --> MOV SI,BX
 MOV SI,WORD [SI+2] ; {TPX}
 MOV SI,WORD [SI+2]
 MOV BX,WORD [BP+6]
 MOV BL,BYTE [BX+1]
 MOV BL,BYTE [BX+1]
 MOV WORD _k_,SI
 MOV WORD _m_,BX
 POP BP
 _RET
