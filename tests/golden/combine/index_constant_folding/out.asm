 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Instruction absorbed --> MOV SI,-4
;         Instruction absorbed --> ADD SI,BP
;         Register substituted --> MOV SI,BP ; {TPX}
;        Redundant, eliminated --> MOV BP,BP ; {TPX}
;      Address offset adjusted --> MOV AX,WORD [SI]
;         Register substituted --> MOV AX,WORD [SI-4] ; {TPX}
 MOV AX,WORD [BP-4] ; {TPX}
 MOV WORD _a_,AX
;         Unnecessary, deleted --> LINE 3
 MOV BX,WORD _p_
 ADD BX,2
 MOV AX,WORD [BX]
 PUSH BX
 _CALL f_
 ADD SP,2
 MOV DI,WORD _q_
;         Instruction absorbed --> ADD DI,2
 SHL DI,1
;      Address offset adjusted --> MOV AX,WORD [DI]
 MOV AX,WORD [DI+4] ; {TPX}
 MOV WORD _b_,AX
;         Unnecessary, deleted --> LINE 4
;         Instruction absorbed --> MOV BX,258
;         Unnecessary, deleted --> AND BX,255
;         Instruction replaced --> ADD BX,OFFSET _t_
 MOV BX,OFFSET _t_ ; {TPX}
;      Address offset adjusted --> MOV AL,BYTE [BX]
 MOV AL,BYTE [BX+2] ; {TPX}
 MOV BYTE _c_,AL
;         Unnecessary, deleted --> LINE 5
 MOV DI,WORD _s_
 ADD DI,2
 MOV WORD _f_,AX
;         Unnecessary, deleted --> LINE 6
 MOV SI,WORD _u_
 ADD SI,2
 MOV AX,WORD [SI]
 OR AX,AX
 JZ L8_
 MOV WORD _v_,AX
L8_:
 MOV SI,WORD _r_
 ADD SI,6
 MOV AX,WORD [SI]
L7_:
 MOV SP,BP
 POP BP
 _RET
