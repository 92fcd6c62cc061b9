 CSEG
f_:
 RET
