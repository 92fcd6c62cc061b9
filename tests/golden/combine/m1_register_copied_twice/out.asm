 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV CX,BX
;         Register substituted --> MOV SI,BX
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV CX,SI
;         Register substituted --> MOV CX,BX ; {TPX}
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV WORD _s_,CX
 MOV WORD _s_,BX ; {TPX}
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV BX,WORD [BP+4]
;        Instructions combined --> INC BX
;        Instructions combined --> MOV SI,BX
;        Instructions combined --> MOV SI,WORD [BP+4] ; {TPX}
;        Instructions combined --> INC SI ; {TPX}
;        Instructions combined --> MOV CX,SI
 MOV CX,WORD [BP+4] ; {TPX}
 INC CX ; {TPX}
 MOV WORD _s_,CX
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;   Strength reduction applied --> CMP BX,0
 OR BX,BX ; {TPX}
 JZ L5
 MOV WORD _y_,BX
;         Register substituted --> MOV SI,BX
L5: ; {TPX}
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV CX,SI
;         Register substituted --> MOV CX,BX ; {TPX}
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV WORD _s_,CX
 MOV WORD _s_,BX ; {TPX}
 POP BP
 _RET
k_: PUSH BP
 MOV BP,SP
 MOV AX,DS
 MOV ES,AX
 MOV AX,WORD _q_
 POP BP
 _RET
