 DSEG
_a_ DB 1
 ESEG
_e_ DW 0
 DSEG
 DB 0 ; {TPX: Even address alignment}
_w_ DW 0
 ESEG
_g_ DB 1
 DSEG
_x_ DW 0
 ESEG
 DB 0 ; {TPX: Even address alignment}
_f_ DW 0
 CSEG
_CALL EQU CALL
_RET EQU RET
