 CSEG
_CALL EQU CALL
_RET EQU RET
k_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _a_
 ADD WORD _x_,AX
;         Register substituted --> MOV AX,WORD _b_
 MOV BX,WORD _b_ ; {TPX}
;         Register substituted --> ADD WORD _c_,AX
 ADD WORD _c_,BX ; {TPX}
;  Memory reference eliminated --> MOV DX,WORD _a_
;         Register substituted --> MOV DX,AX ; {TPX}
;        Redundant, eliminated --> MOV AX,AX ; {TPX}
;         Register substituted --> MOV WORD _t_,DX
 MOV WORD _t_,AX ; {TPX}
 _CALL g_
 POP BP
 _RET
m_: PUSH BP
 MOV BP,SP
 MOV DX,WORD _b_
 ADD WORD _e_,DX
 MOV AX,WORD _a_
 ADD WORD _x_,AX
;  Memory reference eliminated --> MOV AX,WORD _b_
;         Register substituted --> MOV AX,DX ; {TPX}
;        Redundant, eliminated --> MOV DX,DX ; {TPX}
;         Register substituted --> ADD WORD _c_,AX
 ADD WORD _c_,DX ; {TPX}
;  Memory reference eliminated --> MOV CX,WORD _a_
;         Register substituted --> MOV CX,AX ; {TPX}
;        Redundant, eliminated --> MOV AX,AX ; {TPX}
;         Register substituted --> MOV WORD _t_,CX
 MOV WORD _t_,AX ; {TPX}
 _CALL g_
 POP BP
 _RET
