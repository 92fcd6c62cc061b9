 CSEG
f_:
 MOV AX,5
 MOV AX,5
 LINE 3
 mov bx,ax
 EVEN
 RET
