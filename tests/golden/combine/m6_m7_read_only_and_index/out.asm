 CSEG
_CALL EQU CALL
_RET EQU RET
h_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD _x_
;        Instructions combined --> PUSH AX
 PUSH WORD _x_ ; {TPX}
 _CALL g_
 ADD SP,2
 MOV BX,WORD [BP+4]
 INC BX
;        Instructions combined --> MOV CX,BX
;        Instructions combined --> CMP CX,5
 CMP BX,5 ; {TPX}
 JZ L1
;         Unnecessary, deleted --> MOV SI,BX
;         Instruction replaced --> MOV AX,WORD [SI+4]
 MOV AX,WORD [BX+4] ; {TPX}
;         Unnecessary, deleted --> MOV SI,BX
;         Instruction replaced --> MOV SI,WORD [SI]
 MOV SI,WORD [BX] ; {TPX}
 MOV WORD _s_,SI
L1:
 MOV AX,WORD _z_
 POP BP
 _RET
