; compiled for the small model
 PUBLIC early_
 DSEG
_x_ DW 0
 CSEG
 PUBLIC main_
main_:
 PUSH BP
 MOV BP,SP
 POP BP
 RET
 ESEG
_e_ DB 1
 DSEG
_y_ DW 2
 CSEG
 PUBLIC f_
f_:
 mov ax,bx
 RET
