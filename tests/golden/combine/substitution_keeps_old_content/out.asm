 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV AX,WORD _a_
 ADD BX,AX
;         Register substituted --> MOV AX,WORD _b_
 MOV DI,WORD _b_ ; {TPX}
;         Register substituted --> ADD WORD _c_,AX
 ADD WORD _c_,DI ; {TPX}
;  Memory reference eliminated --> MOV CX,WORD _a_
;         Register substituted --> MOV CX,AX ; {TPX}
;        Redundant, eliminated --> MOV AX,AX ; {TPX}
;         Register substituted --> ADD BX,CX
 ADD BX,AX ; {TPX}
 MOV WORD _t_,BX
 _CALL g_
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV AX,WORD _a_
 ADD BX,AX
 MOV AX,WORD _b_
 ADD WORD _c_,AX
 MOV CX,WORD _d_
 ADD BX,CX
 MOV WORD _t_,BX
 _CALL g_
 POP BP
 _RET
