 DSEG
_c_ DB 1
