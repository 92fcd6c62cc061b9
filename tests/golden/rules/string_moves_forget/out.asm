 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
 MOV DI,WORD [BP+6]
 MOV AX,WORD _n_
 MOV BX,5
 MOV CX,2
 REP MOVSB
;       Size reduction applied --> MOV CX,2
 MOV CL,2 ; {TPX}
 MOV SI,WORD [BP+4]
 MOV DX,WORD _n_
;        Redundant, eliminated --> MOV BX,5
 STOSB
 MOV DI,WORD [BP+6]
 MOV AX,WORD _n_
 POP BP
 _RET
