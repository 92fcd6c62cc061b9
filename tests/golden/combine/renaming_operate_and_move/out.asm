 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+4]
;        Instructions combined --> MOV AX,WORD _a_
;        Instructions combined --> ADD AX,CX
;        Instructions combined --> MOV CX,AX
 ADD CX,WORD _a_ ; {TPX}
 MOV WORD _c_,CX
;        Instructions combined --> MOV AX,WORD _a_
;        Instructions combined --> INC AX
;        Instructions combined --> MOV WORD _a_,AX
 INC WORD _a_ ; {TPX}
;        Instructions combined --> MOV AX,WORD _a_
;        Instructions combined --> SUB AX,WORD _b_
;        Instructions combined --> MOV WORD _a_,AX
 MOV AX,WORD _b_ ; {TPX}
 SUB WORD _a_,AX ; {TPX}
;         Register substituted --> MOV AX,WORD _a_
 MOV BX,WORD _a_ ; {TPX}
;         Register substituted --> ADD AX,WORD _b_
;  Memory reference eliminated --> ADD BX,WORD _b_ ; {TPX}
 ADD BX,AX ; {TPX}
;         Register substituted --> MOV WORD _d_,AX
 MOV WORD _d_,BX ; {TPX}
 MOV AX,WORD _e_
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 CMP BX,7
 MOV AX,5
 SBB AX,BX
 MOV BX,AX
 MOV WORD _c_,BX
;        Instructions combined --> MOV AX,5
;        Instructions combined --> SUB AX,BX
;        Instructions combined --> MOV BX,AX
 SUB BX,5 ; {TPX}
 NEG BX ; {TPX}
 MOV WORD _c_,BX
 MOV AX,WORD _e_
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;        Instructions combined --> MOV AX,WORD _a_
;        Instructions combined --> MOV CX,WORD [BP+6]
;        Instructions combined --> MOV DX,AX
 MOV CX,WORD [BP+6] ; {TPX}
 MOV DX,WORD _a_ ; {TPX}
 MOV WORD _c_,CX
 MOV WORD _d_,DX
;        Instructions combined --> MOV AX,WORD [BX]
;        Instructions combined --> MOV BL,5
;        Instructions combined --> MOV DX,AX
 MOV DX,WORD [BX] ; {TPX}
 MOV BL,5 ; {TPX}
 MOV WORD _d_,DX
 MOV WORD _c_,BX
 MOV AX,WORD [BX]
 MOV BX,WORD _p_
 MOV BX,AX
 MOV WORD _c_,BX
 MOV AX,WORD _a_
 XCHG AX,BX
;        Instructions combined --> MOV BX,AX
;        Instructions combined --> MOV WORD _c_,BX
 MOV WORD _c_,AX ; {TPX}
 MOV AX,WORD _e_
 POP BP
 _RET
