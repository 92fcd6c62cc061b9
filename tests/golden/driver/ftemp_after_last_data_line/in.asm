 CALL early_ ; before any segment: a data line
 PUBLIC first_
 DSEG
_a_ DW 1
 CSEG
 PUBLIC f_
f_:
 PUSH BP
 POP BP
 RET
 ESEG
_e_ DW 2
 PUBLIC late_
