 CSEG
 PUBLIC f_ ; entry point
  CSEG
f_:
 RET
 CSEGMENT
 DSEGX
 PUBLIC g_ ; in data
