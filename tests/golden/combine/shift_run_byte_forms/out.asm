 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV BX,WORD _a_
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
 MOV BL,BH ; {TPX}
 XOR BH,BH ; {TPX}
 MOV WORD _r_,BX
;         Unnecessary, deleted --> LINE 2
 MOV BX,WORD _a_
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
;        Instructions combined --> SHR BX,1
 MOV BL,BH ; {TPX}
 XOR BH,BH ; {TPX}
 SHR BX,1
 SHR BX,1
 MOV WORD _r_,BX
;         Unnecessary, deleted --> LINE 3
 MOV AX,WORD _a_
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
;        Instructions combined --> SAR AX,1
 MOV AL,AH ; {TPX}
 CBW ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 4
 MOV AX,WORD _a_
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
;        Instructions combined --> ROR AX,1
 XCHG AH,AL ; {TPX}
 MOV WORD _r_,AX
;         Unnecessary, deleted --> LINE 5
 MOV DX,WORD _a_
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
 MOV DH,DL ; {TPX}
 XOR DL,DL ; {TPX}
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
;        Instructions combined --> SHL DX,1
 MOV CL,3 ; {TPX}
 SHL DX,CL ; {TPX}
 MOV WORD _r_,DX
;         Unnecessary, deleted --> LINE 6
 _RET
