 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP AX,5
 JNZ L3
;        Redundant, eliminated --> MOV AX,5
;        Redundant, eliminated --> MOV AH,0
;        Redundant, eliminated --> MOV AL,5
 MOV WORD _y_,AX
L3:
 POP BP
 _RET
