 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 CMP WORD _x_,0
 JZ L1
 INC WORD _a_
_TPX_1:
 POP BP
_TPX_2:
 MOV AX,1
 _RET
L1:
 INC WORD _b_
;        Redundant, eliminated --> POP BP
;        Redundant, eliminated --> MOV AX,1
;        Redundant, eliminated --> _RET
 JMP _TPX_1
g_: PUSH BP
 MOV BP,SP
L5:
 CMP WORD _x_,1
 JZ L6
 CMP WORD _x_,2
 JNZ L3
 MOV WORD _y_,0
_TPX_3:
 INC WORD _c_
 JMP L5
L3:
 CMP WORD _x_,3
 MOV WORD _y_,0
 JZ L7
;        Redundant, eliminated --> INC WORD _c_
;        Redundant, eliminated --> JMP L5
 JMP _TPX_3
L7:
 MOV WORD _y_,0
L4:
;        Redundant, eliminated --> INC WORD _c_
;        Redundant, eliminated --> JMP L5
 JMP _TPX_3
L8:
 INC WORD _d_
 JMP L5
L6:
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 POP BP
 INC WORD _e_
;        Redundant, eliminated --> MOV AX,1
;        Redundant, eliminated --> _RET
 JMP _TPX_2
