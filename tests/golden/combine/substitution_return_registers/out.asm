 CSEG
_CALL EQU CALL
_RET EQU RET
r_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _a_
 ADD WORD _x_,AX
 MOV AX,WORD _b_
 ADD WORD _c_,AX
 MOV DX,WORD _a_
 MOV WORD _t_,DX
 POP BP
 _RET
s_: PUSH BP
 MOV BP,SP
 MOV SI,WORD _a_
 ADD WORD _x_,SI
;         Register substituted --> MOV SI,WORD _b_
 MOV BX,WORD _b_ ; {TPX}
;         Register substituted --> ADD WORD _c_,SI
 ADD WORD _c_,BX ; {TPX}
;  Memory reference eliminated --> MOV DX,WORD _a_
 MOV DX,SI ; {TPX}
 MOV WORD _t_,DX
 POP BP
 _RET
