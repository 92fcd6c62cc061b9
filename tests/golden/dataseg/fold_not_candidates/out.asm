 DSEG
_a_ DB 'hi',0
_b_ DB 'hi',0
__1x DB 'hi',0
__1_ DB 'hi',0
_FTEMP DQ 0
_F1 DQ 0
_F2 DQ 0
_F1_ DW 1
_F2_ DW 1
__5 DB 'hi',0 
__6 DB 'hi',0
__7 EQU __6
 CSEG
_CALL EQU CALL
_RET EQU RET
