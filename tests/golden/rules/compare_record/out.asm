 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 MOV BX,WORD _k_
 CMP AX,BX
 JNZ L1
;        Redundant, eliminated --> MOV AX,WORD _k_
 AND AX,WORD [BP+6]
 JNZ L1
;        Redundant, eliminated --> MOV AX,0
 MOV CX,WORD [BP+8]
 OR CX,CX
 JNZ L1
;        Redundant, eliminated --> MOV CX,0
 MOV WORD _n_,CX
L1:
 POP BP
 _RET
