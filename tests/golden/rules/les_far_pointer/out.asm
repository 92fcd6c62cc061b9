 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 LES BX,DWORD _p_
 MOV AX,ES:WORD [BX]
;        Redundant, eliminated --> LES BX,DWORD _p_
 MOV DX,ES:WORD [BX+2]
 INC BX
;       Instruction simplified --> LES BX,DWORD _p_
 MOV BX,WORD _p_ ; {TPX}
 ADD DX,ES:WORD [BX+4]
 MOV ES,WORD [BP+6]
;       Instruction simplified --> LES BX,DWORD _p_
 MOV ES,WORD _p_[2] ; {TPX}
 ADD AX,ES:WORD [BX+6]
 MOV WORD _s_,AX
 MOV WORD _t_,DX
 LES DI,DWORD [BP+8]
;  Memory reference eliminated --> PUSH WORD [BP+10]
 PUSH ES ; {TPX}
;  Memory reference eliminated --> PUSH WORD [BP+8]
 PUSH DI ; {TPX}
 _CALL g_
 ADD SP,4
 POP BP
 _RET
