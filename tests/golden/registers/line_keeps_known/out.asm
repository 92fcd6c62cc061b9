 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 NEG AX
 MOV AL,BYTE [BP+6]
 MOV DX,WORD [BP+8]
;         Unnecessary, deleted --> LINE 5
 PUSH AX
 PUSH DX
;  Memory reference eliminated --> MOV CX,WORD [BP+8]
;        Instructions combined --> MOV CX,DX ; {TPX}
;        Instructions combined --> PUSH CX
 PUSH DX ; {TPX}
 ADD SP,6
 POP BP
 _RET
