 CSEG
main_:
 PUSH WORD _port_
 CALL _inb_
 ADD SP,2
 MOV WORD _x_,AX
 RET
