 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 MOV AX,WORD _a_
 MOV WORD _b_,AX
 PUSH AX
;        Instructions combined --> PUSH WORD _port_
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD _port_ ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 POP BX
 MOV WORD _y_,BX
 _RET
