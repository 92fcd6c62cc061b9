 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 MOV SI,WORD _a_
 PUSH SI
;         Instruction replaced --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 MOV WORD _y_,SI
;        Instructions combined --> MOV DI,WORD _c_
;        Instructions combined --> PUSH DI
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD _c_ ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 MOV DI,WORD _b_
 MOV WORD _y_,DI
 _RET
