 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 MOV SI,WORD [BP+4]
 MOV CX,WORD [BP+6]
 MOV WORD [SI],0
;        Instructions combined --> MOV AX,1
;        Instructions combined --> MOV WORD _m_,AX
 MOV WORD _m_,1 ; {TPX}
 INC WORD _n_
 ADD CX,2
 JNZ L1_
 MOV WORD _m_,CX
L1_:
;        Instruction postponed --> INC WORD _n_
 ADD CX,2
 INC WORD _n_ ; {TPX}
 MOV WORD _m_,CX
;        Instruction postponed --> MOV WORD [BP-2],0
 MOV AX,3
 MOV WORD [BP-2],0 ; {TPX}
 MOV DX,2
 MOV SP,BP
 POP BP
 _RET
