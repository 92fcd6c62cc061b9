 CSEG
_f_: JMP L1
 MOV AX,1
L1: _RET
