 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV WORD _x_,DS
 MOV AX,DS
 MOV ES,AX
;        Redundant, eliminated --> MOV BX,DS
;        Redundant, eliminated --> MOV ES,BX
 MOV CX,WORD [BP+4]
 MOV WORD _x_,CX
;  Memory reference eliminated --> MOV DS,WORD _x_
 MOV DS,CX ; {TPX}
 POP BP
 _RET
