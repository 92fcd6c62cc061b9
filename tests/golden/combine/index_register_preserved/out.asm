 CSEG
_CALL EQU CALL
_RET EQU RET
a_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
 MOV BX,WORD [BP+6]
;     Index register preserved --> ADD SI,BX
;     Index register preserved --> MOV AX,WORD [SI]
 MOV AX,WORD [SI+BX] ; {TPX}
 MOV WORD _s_,AX
 MOV WORD _t_,BX
 _CALL g_
 POP BP
 _RET
b_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
 MOV BX,WORD [BP+6]
;     Index register preserved --> ADD SI,4
;     Index register preserved --> MOV CX,SI
 LEA DI,WORD [SI+4] ; {TPX}
;         Register substituted --> MOV CX,DI ; {TPX}
;        Redundant, eliminated --> MOV DI,DI ; {TPX}
;         Register substituted --> MOV WORD _s_,CX
 MOV WORD _s_,DI ; {TPX}
;  Memory reference eliminated --> MOV DX,WORD [BP+4]
;         Register substituted --> MOV DX,SI ; {TPX}
;        Redundant, eliminated --> MOV SI,SI ; {TPX}
;         Register substituted --> MOV WORD _t_,DX
 MOV WORD _t_,SI ; {TPX}
 MOV WORD _u_,BX
 _CALL g_
 POP BP
 _RET
