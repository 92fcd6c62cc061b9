 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 SUB BX,0
 JL L1_
;        Instruction postponed --> ADD WORD _n_,0
 MOV AX,BX
;         Unnecessary, deleted --> ADD WORD _n_,0 ; {TPX}
L1_:
 POP BP
 _RET
