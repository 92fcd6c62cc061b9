__1 DB 'hi',0
__2 DB 'hi',0
 DSEG
__3 DB 'hi',0
 ESEG
__4 DB 'hi',0
 PUBLIC __4
 DSEG
 PUBLIC __5
__5 EQU __3
 CSEG
_CALL EQU CALL
_RET EQU RET
