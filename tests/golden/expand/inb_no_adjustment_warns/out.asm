 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
; Wrong number or size of args --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
 MOV WORD _x_,AX
 _RET
