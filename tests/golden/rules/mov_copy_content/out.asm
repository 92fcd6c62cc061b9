 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD _n_
 MOV AX,BX
;        Redundant, eliminated --> MOV AX,WORD _n_
 ADD AX,BX
 POP BP
 _RET
