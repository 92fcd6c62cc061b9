 DSEG
_x_ DW 0
 CSEG
 PUBLIC main_
main_:
 PUSH BP
 MOV BP,SP
 LINE 3
 MOV AX,0 ; zero
 MOV WORD _x_,AX
 POP BP
 RET
