 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;        Instructions combined --> PUSH WORD _port_
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD _port_ ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 _RET
