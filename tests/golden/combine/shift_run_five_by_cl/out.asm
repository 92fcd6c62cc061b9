 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AX,WORD _a_
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
 MOV CL,5 ; {TPX}
 SHL AX,CL ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 _RET
