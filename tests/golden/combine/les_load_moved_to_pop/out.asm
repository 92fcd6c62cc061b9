 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;        Instructions combined --> LES BX,DWORD _p_
;        Instructions combined --> PUSH BX
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 LES DX,DWORD _p_ ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 MOV WORD _y_,ES
 MOV BX,WORD _b_
 MOV WORD _y_,BX
 LES BX,DWORD _q_
 PUSH BX
 PUSH DS
;        Instructions combined --> PUSH WORD _r_
;         Instruction replaced --> _CALL _peek_
;        Instructions combined --> POP DI ; {TPX}
 MOV DI,WORD _r_ ; {TPX}
 POP ES ; {TPX}
 MOV AL,ES:BYTE [DI] ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,4
 MOV WORD _x_,AX
 POP CX
 MOV WORD _z_,CX
 _RET
