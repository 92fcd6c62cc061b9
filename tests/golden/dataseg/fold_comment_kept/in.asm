 DSEG
__1 DB 'hello',0
__2 DB 'hello',0
