 CSEG
main_:
 CALL _inb_
 ADD SP,2
 MOV WORD _x_,AX
 RET
