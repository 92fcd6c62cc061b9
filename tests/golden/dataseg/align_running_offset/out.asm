 DSEG
_c_ DB 1
 DW 5
 DB 0 ; {TPX: Even address alignment}
_w_ DW 5
_d_ DB 1
_b_ RB 3
_v_ DW 5
_e_ DB 'abc',0
_f_ DB 'a',0
_g_ DB 1
 DB 0 ; {TPX: Even address alignment}
_r_ RB 4
 RB 1
 DB 0 ; {TPX: Even address alignment}
_t_ EQU 5
_z_ DB 10,13,0
; a comment line is never aligned
 RW 3
 DB 0 ; {TPX: Even address alignment}
_y_
 CSEG
_CALL EQU CALL
_RET EQU RET
