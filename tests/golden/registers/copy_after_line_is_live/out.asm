 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 SUB SP,2
 MOV DX,WORD [BP+4]
 MOV WORD [BP-2],DX
;         Unnecessary, deleted --> LINE 9
 MOV BX,WORD _g_
;  Memory reference eliminated --> MOV CX,WORD [BP-2]
 MOV CX,DX ; {TPX}
 ROL BX,1
 ROL BX,1
 ROL BX,1
 ROL BX,1
 ROL BX,1
 MOV DX,BX
 MOV WORD _n_,CX
 MOV WORD _h_,DX
 MOV SP,BP
 POP BP
 _RET
