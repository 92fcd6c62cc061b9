 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 SUB SP,2
 MOV AX,WORD _x_
 MOV DX,WORD [BP-2]
 PUSH DS
 MOV DS,WORD [BP+4]
 MOV CX,WORD _x_
;  Memory reference eliminated --> MOV BX,WORD [BP-2]
 MOV BX,DX ; {TPX}
 POP DS
 MOV AX,WORD _x_
 PUSH AX
 PUSH BX
 PUSH CX
 PUSH DX
;         Unnecessary, deleted --> ADD SP,8
 MOV SP,BP
 POP BP
 _RET
