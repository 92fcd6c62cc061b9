 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AL,BYTE _c_
 XOR AH,AH
;         Unnecessary, deleted --> SHL AX,1
;         Unnecessary, deleted --> SHR AX,1
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 MOV AX,WORD _a_
 SHL AX,1
 SHR AX,1
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 3
 _RET
