 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV CX,BX
;        Redundant, eliminated --> MOV SI,BX
;        Redundant, eliminated --> MOV CX,SI
 MOV WORD _s_,CX
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 INC BX
;        Instructions combined --> MOV SI,BX
;        Instructions combined --> MOV CX,SI
;        Instructions combined --> MOV CX,BX ; {TPX}
;        Instructions combined --> MOV WORD _s_,CX
 MOV WORD _s_,BX ; {TPX}
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;   Strength reduction applied --> CMP BX,0
 OR BX,BX ; {TPX}
 JZ L5
 MOV WORD _y_,BX
;        Instructions combined --> MOV SI,BX
;        Instructions combined --> MOV CX,SI
L5: MOV CX,BX ; {TPX}
 MOV WORD _s_,CX
 POP BP
 _RET
k_: PUSH BP
 MOV BP,SP
 MOV AX,DS
 MOV ES,AX
 MOV AX,WORD _q_
 POP BP
 _RET
