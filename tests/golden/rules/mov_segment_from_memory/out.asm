 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV DS,WORD _seg_
 MOV AX,WORD [BP+4]
 MOV WORD _seg_,AX
;  Memory reference eliminated --> MOV DS,WORD _seg_
 MOV DS,AX ; {TPX}
 POP BP
 _RET
