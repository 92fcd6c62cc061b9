 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,5
 MOV WORD _x_,AX
 PUSH AX
;        Redundant, eliminated --> MOV AX,WORD _x_
 XOR CX,CX
 MOV WORD _y_,CX
 PUSH CX
;        Redundant, eliminated --> XOR CX,CX
 ADD AX,CX
 MOV SP,BP
 POP BP
 _RET
