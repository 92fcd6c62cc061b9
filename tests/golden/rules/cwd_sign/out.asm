 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,3
 CWD
 MOV WORD _l_,AX
 MOV WORD _l_[2],DX
;        Redundant, eliminated --> XOR DX,DX
 MOV AX,-3
 CWD
 MOV WORD _l_,AX
 MOV WORD _l_[2],DX
 XOR DX,DX
 POP BP
 _RET
