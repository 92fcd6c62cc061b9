 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;       Size reduction applied --> SUB WORD _n_,768
 SUB BYTE _n_[1],3 ; {TPX}
 MOV AX,WORD [BP+4]
 ADD AX,256
 JZ L1
 INC AX
L1:
 POP BP
 _RET
