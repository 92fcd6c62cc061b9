 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 INC WORD _n_
;         Instruction replaced --> LES BX,DWORD _p_
;         Instruction replaced --> PUSH ES
;         Instruction replaced --> PUSH BX
;        Instructions combined --> MOV BX,WORD _p_[2] ; {TPX}
;        Instructions combined --> PUSH BX ; {TPX}
 PUSH WORD _p_[2] ; {TPX}
;        Instructions combined --> MOV BX,WORD _p_ ; {TPX}
;        Instructions combined --> PUSH BX ; {TPX}
 PUSH WORD _p_ ; {TPX}
 _CALL f_
 ADD SP,4
;         Instruction replaced --> LES BX,DWORD [BP+4]
;         Instruction replaced --> PUSH ES
;         Instruction replaced --> PUSH BX
;        Instructions combined --> MOV BX,WORD [BP+6] ; {TPX}
;        Instructions combined --> PUSH BX ; {TPX}
 PUSH WORD [BP+6] ; {TPX}
;        Instructions combined --> MOV BX,WORD [BP+4] ; {TPX}
;        Instructions combined --> PUSH BX ; {TPX}
 PUSH WORD [BP+4] ; {TPX}
 _CALL g_
 ADD SP,4
 LES BX,DWORD _q_
 PUSH ES
 PUSH BX
 MOV AX,ES:WORD [BX]
 _CALL h_
 ADD SP,4
 MOV BX,WORD _s_
 MOV WORD _t_,BX
 INC WORD _n_
 LES BX,DWORD [BX]
 PUSH ES
 PUSH BX
 _CALL k_
;         Unnecessary, deleted --> ADD SP,4
 MOV SP,BP
 POP BP
 _RET
