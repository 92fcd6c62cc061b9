 CSEG
_CALL EQU LCALL
_RET EQU LRET
main_: PUSH BP
 MOV BP,SP
 MOV ES,@DWORD _p_+2
;        Instructions combined --> MOV BX,@DWORD _p_
;        Instructions combined --> MOV AX,ES:WORD [BX]
 MOV AX,ES:WORD _p_ ; {TPX}
 MOV CX,ES
;        Redundant, eliminated --> MOV CX,@DWORD _p_+2
 MOV WORD _s_,CX
 POP BP
 _RET
