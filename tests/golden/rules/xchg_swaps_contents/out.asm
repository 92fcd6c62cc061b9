 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,1
 MOV BX,WORD _n_
 MOV SI,WORD [BX+2]
 XCHG AX,BX
;        Redundant, eliminated --> MOV AX,WORD _n_
;        Redundant, eliminated --> MOV BX,1
 MOV SI,WORD [BX+2]
 MOV DX,WORD _m_
 XCHG AX,WORD _m_
 MOV DX,WORD _m_
 MOV AX,WORD _n_
 MOV WORD _a_,SI
 MOV WORD _b_,BX
 POP BP
 _RET
