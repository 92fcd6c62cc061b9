 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 JMP L2
L1:
 MOV WORD _x_,BX
L2:
 MOV WORD _y_,BX
L3:
;  Reg [BX] contents undefined --> MOV WORD _z_,BX
 DEC WORD _n_
 JNZ L1
 POP BP
 _RET
