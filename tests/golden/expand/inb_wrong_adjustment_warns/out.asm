 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
; Wrong number or size of args --> _CALL _inb_
 POP DX
 IN AL,DX
 XOR AH,AH
 ADD SP,4
 MOV WORD _x_,AX
 _RET
