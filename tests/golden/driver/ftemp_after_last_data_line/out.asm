 CALL early_ ; before any segment: a data line
 PUBLIC first_
 DSEG
_a_ DW 1
 ESEG
_e_ DW 2
 PUBLIC late_
_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_:
 PUSH BP
 POP BP
 _RET
