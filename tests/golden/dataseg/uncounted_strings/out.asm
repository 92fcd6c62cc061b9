 DSEG
__1 DB 'it''s',0
__2 DB 'it''s',0
__3 DB 's',0
__4 DB "ab",0
__5 DB "ab",0
__6 DB 3 DUP(1),0
__7 DB 3 DUP(1),0
_w_ DW 1
 ESEG
_e_ DB 1
 DB 0 ; {TPX: Even address alignment}
_f_ DW 2
 CSEG
_CALL EQU CALL
_RET EQU RET
