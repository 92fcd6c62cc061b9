 DSEG
__1 DB 'hello',0
__3 DB 'llo',0
__4 DB 0
