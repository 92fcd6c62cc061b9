 CSEG
_CALL EQU LCALL
_RET EQU LRET
main_:
;        Instruction postponed --> MOV WORD _g_,0
 MOV AX,SS
 MOV WORD _g_,0 ; {TPX}
 MOV DS,AX
 MOV WORD _h_,1
 _RET
