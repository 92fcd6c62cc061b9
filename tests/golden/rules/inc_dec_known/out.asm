 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV CX,7
 DEC CX
;        Redundant, eliminated --> MOV CX,6
 PUSH CX
 MOV AX,9
 INC AX
;        Redundant, eliminated --> MOV AL,10
 PUSH AX
 XOR DX,DX
 DEC DX
;        Redundant, eliminated --> MOV DX,65535
 PUSH DX
 MOV SP,BP
 POP BP
 _RET
