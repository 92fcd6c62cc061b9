 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;         Instruction absorbed --> MOV DX,60H
;         Instruction replaced --> IN AL,DX
 IN AL,60H ; {TPX}
 MOV BYTE _p_,AL
;         Instruction absorbed --> MOV DX,40H
;         Instruction replaced --> OUT DX,AL
 OUT 40H,AL ; {TPX}
 MOV DX,2F8H
 OUT DX,AL
 MOV AX,WORD _n_
;         Instruction absorbed --> MOV CL,3
;         Instruction replaced --> SHL AX,CL
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 SHL AX,1 ; {TPX}
 MOV CL,4
 SHL AX,CL
 MOV WORD _m_,AX
;         Instruction absorbed --> MOV AX,5
;         Instruction replaced --> ADD WORD _n_,AX
 ADD WORD _n_,5 ; {TPX}
 MOV AX,WORD _z_
 POP BP
 _RET
