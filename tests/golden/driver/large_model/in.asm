 CSEG
 PUBLIC main_
main_:
 LCALL init_
 CALL near_
 LRET
