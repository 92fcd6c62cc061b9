 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 SUB SP,4
;        Instructions combined --> MOV AX,WORD [BP+4]
;        Instructions combined --> PUSH AX
 PUSH WORD [BP+4] ; {TPX}
 MOV CX,WORD [BP-6]
 INC SP
 INC SP
;        Instructions combined --> MOV AX,WORD [BP+6]
;        Instructions combined --> PUSH AX
 PUSH WORD [BP+6] ; {TPX}
 MOV CX,WORD [BP-6]
 MOV WORD [BP-2],CX
 ADD SP,2
;  Memory reference eliminated --> MOV DX,WORD [BP-2]
;         Register substituted --> MOV DX,CX ; {TPX}
;        Redundant, eliminated --> MOV CX,CX ; {TPX}
;         Register substituted --> PUSH DX
 PUSH CX ; {TPX}
;        Instructions combined --> MOV AX,WORD [BP-4]
;        Instructions combined --> PUSH AX
 PUSH WORD [BP-4] ; {TPX}
;  Memory reference eliminated --> MOV BX,WORD [BP-2]
;         Register substituted --> MOV BX,CX ; {TPX}
;        Redundant, eliminated --> MOV CX,CX ; {TPX}
 _CALL g_
;         Unnecessary, deleted --> ADD SP,4
 MOV SP,BP
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 SUB SP,2
 MOV AX,WORD [BP-2]
 MOV SP,BP
 PUSH WORD [BP+4]
 MOV BX,WORD [BP-2]
 MOV WORD _n_,BX
 MOV SP,BP
 POP BP
 _RET
