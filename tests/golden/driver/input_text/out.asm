  DSEG
_a_ DW 1
 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 PUSH BP
 mov ax,
bx
 _RET
