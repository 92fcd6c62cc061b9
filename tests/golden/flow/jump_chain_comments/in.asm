 CSEG
main_: PUSH BP
 MOV BP,SP
 CMP WORD _x_,0
 JZ L4
 INC WORD _e_
 JMP L1 ; to the end
L4:
 INC WORD _c_
 JMP L5
L1:
; the end is near
 JMP L2
L5:
 INC WORD _d_
L2:
 POP BP
 RET
