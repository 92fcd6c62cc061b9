 CSEG
main_:
 CALL _inb_
 MOV WORD _x_,AX
 RET
