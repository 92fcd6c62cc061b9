 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
; Wrong number or size of args --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
L1_: ADD SP,2
 _RET
