 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _n_
 CMP AX,5
;        Redundant, eliminated --> MOV AX,WORD _n_
 MOV WORD _m_,AX
 POP BP
 _RET
