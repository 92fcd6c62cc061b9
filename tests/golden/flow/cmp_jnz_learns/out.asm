 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP AX,5
 JNZ L3
;        Redundant, eliminated --> MOV AX,5
;        Instructions combined --> MOV AH,0
;        Instructions combined --> MOV AL,5
;        Redundant, eliminated --> MOV AX,5 ; {TPX}
 MOV WORD _y_,AX
L3:
 POP BP
 _RET
