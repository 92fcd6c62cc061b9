 CSEG
_CALL EQU LCALL
_RET EQU LRET
main_:
 _CALL _lmove_
 ADD SP,10
 _CALL _setmem_
 ADD SP,6
 _CALL _showsp_
 MOV WORD _x_,AX
;         Instruction replaced --> _CALL _showcs_
 MOV AX,CS ; {TPX}
 MOV WORD _y_,AX
 _RET
