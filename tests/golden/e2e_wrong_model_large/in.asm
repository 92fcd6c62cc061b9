 CSEG
main_:
 LRET
