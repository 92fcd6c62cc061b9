 CSEG
main_:
 CALL _showds_
 MOV WORD _x_,AX
 RET
