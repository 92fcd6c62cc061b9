 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 CMP AX,300
 JA L3
 MOV WORD _y_,0
;        Redundant, eliminated --> MOV AH,BYTE [BP+5]
 CMP AX,256
 JAE L3
;        Redundant, eliminated --> MOV AH,0
 MOV WORD _y_,AX
L3:
 POP BP
 _RET
