 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;         Instruction replaced --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 _RET
