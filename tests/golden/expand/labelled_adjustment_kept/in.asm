 CSEG
main_:
 CALL _inb_
L1_: ADD SP,2
 RET
