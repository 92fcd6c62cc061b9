 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 SUB SP,6
;        Instructions combined --> MOV SI,OFFSET _x_
;        Instructions combined --> ADD SI,4
;   Strength reduction applied --> LEA SI,WORD _x_[4] ; {TPX}
 MOV SI,OFFSET _x_+4 ; {TPX}
 PUSH SI
 PUSH SI
 MOV SI,SEG _x_
 ADD SI,4
 PUSH SI
;        Instructions combined --> MOV SI,OFFSET _buf_
;        Instructions combined --> MOV AL,BYTE [SI]
 MOV AL,BYTE _buf_ ; {TPX}
 MOV BYTE _c_,AL
;        Instructions combined --> LEA SI,WORD [BP-6]
;        Instructions combined --> MOV AX,WORD [SI]
 MOV AX,WORD [BP-6] ; {TPX}
 MOV WORD _d_,AX
;         Instruction absorbed --> MOV AX,OFFSET _s_
 PUSH WORD _q_
;         Instruction replaced --> MOV WORD [BP-2],AX
 MOV WORD [BP-2],OFFSET _s_ ; {TPX}
 MOV AX,WORD _e_
 MOV SP,BP
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+6]
 MOV CX,WORD [BP+8]
 OR CX,CX
 JZ L2
 INC BX
;        Instructions combined --> MOV AX,OFFSET _tab_
;        Instructions combined --> ADD BX,AX
L2: LEA BX,WORD _tab_[BX] ; {TPX}
 MOV DX,WORD [BX]
 ADD DX,CX
 MOV WORD _t_,DX
 MOV AX,WORD _e_
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;         Instruction absorbed --> SUB BX,3
 SHL BX,1
;      Address offset adjusted --> JMP WORD _sw_[BX]
 JMP WORD _sw_[BX-6] ; {TPX}
L3: MOV AX,WORD _e_
 MOV SP,BP
 POP BP
 _RET
