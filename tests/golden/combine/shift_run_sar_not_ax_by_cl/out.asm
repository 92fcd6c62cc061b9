 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV BX,WORD _a_
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
;        Instructions combined --> SAR BX,1
 MOV CL,8 ; {TPX}
 SAR BX,CL ; {TPX}
 MOV WORD _r_,BX
;         Unnecessary, deleted --> LINE 2
 _RET
