 DSEG
__1 DB 'lo',0
__2 DB 'hello',0
__3 DB 'lo',0
__4 DB 'ab',0
__5 DB 'xb',0
__6 DB 'b',0
