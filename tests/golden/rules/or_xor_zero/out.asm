 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;       Instruction simplified --> OR AX,0
 OR AX,AX ; {TPX}
 JZ L1
 MOV CX,WORD [BP+6]
;         Unnecessary, deleted --> XOR CX,0
;         Unnecessary, deleted --> OR WORD _f_,0
 XOR WORD _m_,0
 JNZ L1
 MOV WORD _n_,CX
L1:
 POP BP
 _RET
