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
 MOV BX,WORD [BP+4]
 INC BX
;         Register substituted --> MOV SI,BX
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV CX,SI
;         Register substituted --> MOV CX,BX ; {TPX}
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> MOV WORD _s_,CX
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
;         Register substituted --> MOV SI,BX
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
