 DSEG
__1 DB 'hello',0
__2 DB 'hello',0
_F1 DW 1,2,3,4
_F2 DW 1,2,3,4
 CSEG
_CALL EQU CALL
_RET EQU RET
