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
 _RET
