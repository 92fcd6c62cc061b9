 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 MOV AX,WORD _n_
 MOV DX,5
;         Instruction absorbed --> MOV BX,OFFSET _b_
 MOV SI,OFFSET _a_
;         Instruction replaced --> MOV DI,BX
 MOV DI,OFFSET _b_ ; {TPX}
 MOV CX,10
 CLD
 REP MOVSB
 MOV AX,WORD _n_
;        Redundant, eliminated --> MOV DX,5
 MOV BX,OFFSET _b_
;       Size reduction applied --> MOV CX,10
 MOV CL,10 ; {TPX}
 MOV SI,OFFSET _a_
 MOVSB
 MOV SI,OFFSET _a_
 MOV DI,BX
 STOSW
;         Register substituted --> MOV DI,BX
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
 MOV WORD _m_,AX
 MOV WORD _m_,DX
 _RET
