 DSEG
__1 DB 'abc',15,0
__2 DB 5,0
__3 EQU __1+3
__4 DB 7,0
__5 DB 8,0
__6 DB 'a,b',0
__7 EQU __6+2
 CSEG
_CALL EQU CALL
_RET EQU RET
