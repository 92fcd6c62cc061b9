 DSEG
__1 DB 'ab',0
__2 EQU __1
 DB 0 ; {TPX: Even address alignment}
_w_ DW 1
 CSEG
_CALL EQU CALL
_RET EQU RET
