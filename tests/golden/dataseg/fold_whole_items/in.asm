 DSEG
__1 DB 'abc',15,0
__2 DB 5,0
__3 DB 15,0
__4 DB 7,0
__5 DB 8,0
__6 DB 'a,b',0
__7 DB 'b',0
