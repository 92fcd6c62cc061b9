 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Instruction absorbed --> XOR AX,AX
;         Instruction replaced --> ADD WORD _n_,AX
;         Unnecessary, deleted --> ADD WORD _n_,0 ; {TPX}
 MOV AX,WORD [BP+4]
 MOV WORD _m_,AX
 POP BP
 _RET
