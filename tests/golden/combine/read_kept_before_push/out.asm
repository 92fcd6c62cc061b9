 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD [BP+4]
;        Instructions combined --> PUSH AX
 PUSH WORD [BP+4] ; {TPX}
 MOV SI,WORD [BP-2]
 INC SP
 INC SP
 PUSH WORD [BP+6]
 MOV AX,SI
 MOV SP,BP
 POP BP
 _RET
