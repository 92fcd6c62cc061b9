 DSEG
_a_ DW 1
 ESEG
_b_ DW 2
