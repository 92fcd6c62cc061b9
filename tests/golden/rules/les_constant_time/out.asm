 CSEG
_CALL EQU CALL
_RET EQU RET
g_: PUSH BP
 MOV BP,SP
;         Instruction replaced --> LES BX,@DWORD _buf_
;         Instruction replaced --> PUSH ES
;         Instruction replaced --> PUSH BX
 MOV BX,SEG _buf_ ; {TPX}
 PUSH BX ; {TPX}
 MOV BX,OFFSET _buf_ ; {TPX}
 PUSH BX ; {TPX}
 _CALL h_
 ADD SP,4
;  Memory reference eliminated --> LES BX,@DWORD _buf_
 MOV BX,SEG _buf_ ; {TPX}
 MOV ES,BX ; {TPX}
 MOV BX,OFFSET _buf_ ; {TPX}
 MOV AX,ES:WORD [BX]
 MOV WORD _q_,BX
 POP BP
 _RET
