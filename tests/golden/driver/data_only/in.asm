 DSEG
_a_ DW 1
_b_ DB 'text',0
 ESEG
_c_ DW 3
