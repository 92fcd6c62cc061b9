 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD _i_
;        Instructions combined --> MOV DX,WORD _j_
;        Instructions combined --> SHL AX,1
;        Instructions combined --> MOV BX,AX
 MOV BX,WORD _i_ ; {TPX}
 MOV DX,WORD _j_ ; {TPX}
 SHL BX,1 ; {TPX}
 MOV AX,WORD [BX]
 MOV WORD _k_,DX
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD [BP+4]
;        Instructions combined --> MOV CX,WORD _j_
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,CL
;        Instructions combined --> MOV DI,AX
 MOV DI,WORD [BP+4] ; {TPX}
 MOV CX,WORD _j_ ; {TPX}
 SHL DI,1 ; {TPX}
 SHL DI,CL ; {TPX}
 MOV AX,WORD [DI]
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _i_
 MOV BX,WORD _j_
 SHL AX,1
;        Instructions combined --> MOV BX,AX
;        Instructions combined --> MOV WORD _k_,BX
 MOV WORD _k_,AX ; {TPX}
 POP BP
 _RET
