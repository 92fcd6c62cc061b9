 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP AX,5
L1: JNZ L3
;        Redundant, eliminated --> MOV AX,5
 MOV WORD _y_,AX
L3:
 POP BP
 _RET
