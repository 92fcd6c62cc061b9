 DSEG
__1 DB 'lo',0
__2 DB 'hello',0
__3 EQU __2+3
__4 DB 'ab',0
__5 DB 'xb',0
__6 EQU __5+1
 CSEG
_CALL EQU CALL
_RET EQU RET
