__1 DB 'hi',0
__2 DB 'hi',0
 DSEG
__3 DB 'hi',0
 ESEG
__4 DB 'hi',0
 PUBLIC __4
 DSEG
 PUBLIC __5
__5 DB 'hi',0
