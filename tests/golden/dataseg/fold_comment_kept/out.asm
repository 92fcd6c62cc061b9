 DSEG
__1 DB 'hello',0
;     Duplicate string or real -->__2 DB 'hello',0
__2 EQU __1
 CSEG
_CALL EQU CALL
_RET EQU RET
