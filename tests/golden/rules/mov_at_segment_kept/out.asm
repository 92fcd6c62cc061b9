 CSEG
_CALL EQU LCALL
_RET EQU LRET
main_: PUSH BP
 MOV BP,SP
 MOV ES,@DWORD _p_+2
;       Instruction simplified --> MOV BX,@DWORD _p_
 MOV BX,OFFSET _p_ ; {TPX}
 MOV AX,ES:WORD [BX]
 MOV CX,ES
;        Redundant, eliminated --> MOV CX,@DWORD _p_+2
 MOV WORD _s_,CX
 POP BP
 _RET
