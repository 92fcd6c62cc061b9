 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV ES,WORD _q_
;         Instruction replaced --> MOV ES,@DWORD _p_+2
 MOV DI,SEG _p_ ; {TPX}
 MOV ES,DI ; {TPX}
;        Instructions combined --> MOV BX,@DWORD _p_
;        Instructions combined --> MOV AX,ES:WORD [BX]
 MOV AX,ES:WORD _p_ ; {TPX}
 MOV CX,WORD _q_
 MOV WORD _s_,AX
 MOV WORD _t_,CX
 _CALL g_
 POP BP
 _RET
