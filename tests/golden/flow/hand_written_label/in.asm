 CSEG
main_: PUSH BP
 MOV BP,SP
 JMP L1
L9: mov ax,bx
 MOV WORD _x_,1
L1:
 POP BP
 RET
