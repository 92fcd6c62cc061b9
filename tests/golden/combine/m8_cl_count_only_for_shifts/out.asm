 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE _n_
;         Instruction absorbed --> MOV CL,2
;         Instruction replaced --> XOR AL,CL
 XOR AL,2 ; {TPX}
 MOV BYTE _a_,AL
 MOV AX,WORD _k_
;         Instruction absorbed --> MOV CL,3
;         Instruction replaced --> SUB AL,CL
 SUB AL,3 ; {TPX}
 SBB AH,0
 MOV WORD _b_,AX
 MOV BX,WORD _n_
 MOV CX,2
 AND BL,CL
 MOV BYTE _c_,BL
 MOV AX,WORD _n_
;         Instruction absorbed --> MOV CX,3
;         Instruction replaced --> SHL AX,CL
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 MOV WORD _d_,AX
 POP BP
 _RET
