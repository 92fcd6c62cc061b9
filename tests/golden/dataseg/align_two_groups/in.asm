 DSEG
_a_ DB 1
 ESEG
_e_ DW 0
 DSEG
_w_ DW 0
 ESEG
_g_ DB 1
 DSEG
_x_ DW 0
 ESEG
_f_ DW 0
