 CSEG
main_:
 CALL _inb_
 ADD SP,4
 MOV WORD _x_,AX
 RET
