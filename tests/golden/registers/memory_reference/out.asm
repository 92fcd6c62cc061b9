 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _n_
;  Memory reference eliminated --> CMP WORD _n_,5
 CMP AX,5 ; {TPX}
;  Memory reference eliminated --> MOV DX,WORD _n_
 MOV DX,AX ; {TPX}
 POP BP
 _RET
