 DSEGX
 PUBLIC g_ ; in data
 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_ ; entry point
 CSEG
f_:
 _RET
 CSEGMENT
