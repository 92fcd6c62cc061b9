 CSEG
 PUBLIC main_
main_:
 CALL init_
 LCALL far_
 RET
