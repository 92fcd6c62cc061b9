 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 ADD AX,256
 JZ L1_
;       Size reduction applied --> SUB AX,512
 SUB AH,2 ; {TPX}
 MOV WORD _n_,AX
L1_:
 POP BP
 _RET
