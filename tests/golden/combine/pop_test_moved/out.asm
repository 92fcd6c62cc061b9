 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 PUSH WORD [BP+6]
 _CALL g_
 MOV BX,WORD _b_
 INC BX
;        Instructions combined --> POP CX
;        Instructions combined --> MOV AX,BX
;        Instructions combined --> MOV BX,CX
;        Instructions combined --> OR AX,AX
 OR BX,BX ; {TPX}
 POP BX ; {TPX}
 JZ L1
 MOV WORD _y_,BX
L1:
 MOV AX,WORD _z_
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 PUSH WORD [BP+6]
 _CALL g_
 MOV BX,WORD _b_
 INC BX
 POP CX
 MOV AX,BX
 MOV BX,CX
;   Strength reduction applied --> CMP AX,0
 OR AX,AX ; {TPX}
 JZ L2
 MOV WORD _y_,AX
L2:
 MOV AX,WORD _z_
 POP BP
 _RET
