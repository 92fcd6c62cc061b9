 CSEG
_CALL EQU CALL
_RET EQU RET
foo_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 POP BP
 _RET 2
main_: PUSH BP
 MOV BP,SP
 CMP WORD [BP+4],0
 JZ L1
 MOV CX,WORD [BP+6]
L1:
;  Reg [CX] contents undefined --> MOV AX,CX
 PUSH WORD [BP+6]
L2:
;      Stack clean-up conflict --> _CALL foo_
 ADD SP,6
 POP BP
 _RET
