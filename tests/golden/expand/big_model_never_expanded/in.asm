 CSEG
main_:
 CALL _lmove_
 ADD SP,10
 CALL _setmem_
 ADD SP,6
 CALL _showsp_
 MOV WORD _x_,AX
 CALL _showcs_
 MOV WORD _y_,AX
 LRET
