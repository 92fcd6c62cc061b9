 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV AH,7
 MOV AL,BYTE _c_
 CBW
 MOV AH,7
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 2
 MOV SI,WORD _p_
 MOV AX,WORD [SI]
 LODSW
 MOV AX,WORD [SI]
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 3
 _RET
