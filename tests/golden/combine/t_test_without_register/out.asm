 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD _f_
;        Instructions combined --> AND AX,1234H
;        Instructions combined --> OR AX,AX
 TEST WORD _f_,1234H ; {TPX}
 MOV AX,0
 JZ L1
;         Instruction replaced --> MOV AX,1
 INC AX ; {TPX}
L1:
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+4]
;        Instructions combined --> MOV BX,CX
;        Instructions combined --> AND BX,WORD _m_
;        Instructions combined --> CMP BX,0
 TEST WORD _m_,CX ; {TPX}
 JNZ L2
 MOV WORD _y_,CX
L2:
 MOV BX,WORD _z_
 MOV WORD _w_,BX
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV AX,WORD _f_
 AND AX,WORD _m_
;         Unnecessary, deleted --> OR AX,AX
 JZ L3
 MOV WORD _y_,1
L3:
 POP BP
 _RET
k_: PUSH BP
 MOV BP,SP
 MOV BX,WORD _f_
 AND BX,7
;         Unnecessary, deleted --> OR BX,BX
 JZ L4
 MOV WORD _y_,1
L4:
 MOV WORD _w_,BX
 POP BP
 _RET
