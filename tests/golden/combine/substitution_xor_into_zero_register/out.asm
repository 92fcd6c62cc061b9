 CSEG
_CALL EQU CALL
_RET EQU RET
x_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _a_
 ADD WORD _x_,AX
 XOR CX,CX
 MOV WORD _z_,CX
;         Register substituted --> XOR AX,AX
;        Redundant, eliminated --> XOR CX,CX ; {TPX}
;         Register substituted --> MOV WORD _c_,AX
 MOV WORD _c_,CX ; {TPX}
;  Memory reference eliminated --> MOV DX,WORD _a_
;         Register substituted --> MOV DX,AX ; {TPX}
;        Redundant, eliminated --> MOV AX,AX ; {TPX}
;         Register substituted --> MOV WORD _t_,DX
 MOV WORD _t_,AX ; {TPX}
 MOV WORD _q_,CX
 _CALL g_
 POP BP
 _RET
