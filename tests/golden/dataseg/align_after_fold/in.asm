 DSEG
__1 DB 'ab',0
__2 DB 'ab',0
_w_ DW 1
