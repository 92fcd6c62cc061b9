 CSEG
_CALL EQU LCALL
_RET EQU LRET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD _g_
 CMP WORD [BP+6],0
 JZ L1
 JL L2
L1:
L2:
;  Memory reference eliminated --> MOV CX,WORD _g_
 MOV CX,SI ; {TPX}
 SAR CX,1
L3:
 POP BP
 _RET
