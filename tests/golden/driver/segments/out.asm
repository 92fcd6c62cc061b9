; compiled for the small model
 PUBLIC early_
 DSEG
_x_ DW 0
 ESEG
_e_ DB 1
 DSEG
_y_ DW 2
 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC main_
 PUBLIC f_
main_:
 PUSH BP
 MOV BP,SP
 POP BP
 _RET
f_:
 mov ax,bx
 _RET
