 DSEG
 PUBLIC _count_
_count_ DW 0
 CSEG
 PUBLIC main_
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 LINE 3
 MOV AX,0
 MOV WORD [BP-2],AX
 MOV AX,WORD _count_
 CMP AX,0
 JZ L1_
 MOV AX,WORD _count_
 ADD AX,1
 MOV WORD _count_,AX
L1_:
 MOV AX,WORD [BP-2]
 MOV SP,BP
 POP BP
 RET
