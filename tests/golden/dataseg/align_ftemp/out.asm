 DSEG
_c_ DB 1
 DB 0 ; {TPX: Even address alignment}
_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
