 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;         Register substituted --> MOV AX,WORD _i_
;         Register substituted --> SHL AX,1
;         Register substituted --> SHL AX,1
;         Unnecessary, deleted --> MOV BX,AX
 MOV BX,WORD _i_ ; {TPX}
 SHL BX,1 ; {TPX}
 SHL BX,1 ; {TPX}
 MOV CX,WORD _t_[BX]
 MOV AX,WORD _u_
 MOV WORD _v_,CX
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
 MOV DI,WORD [BP+6]
 MOV CX,WORD [BP+8]
 MOV ES,WORD [BP+10]
 MOV AX,WORD _i_
 REP MOVSB
 MOV DX,AX
 MOV AX,WORD _u_
 MOV WORD _v_,DX
 POP BP
 _RET
