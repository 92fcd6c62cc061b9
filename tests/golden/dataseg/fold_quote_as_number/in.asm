 DSEG
__1 DB 'it',39,'s',0
__2 DB 39,'s',0
__3 DB 's',0
