 CSEG
main_:
 CALL _peekd_
 ADD SP,4
 MOV WORD _x_,AX
 MOV WORD _y_,DX
 CALL _poked_
 ADD SP,8
 RET
