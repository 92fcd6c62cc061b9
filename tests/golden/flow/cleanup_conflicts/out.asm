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
 PUSH WORD _x_
;      Stack clean-up conflict --> _CALL foo_
 ADD SP,6
 PUSH WORD _x_
;      Stack clean-up conflict --> _CALL foo_
 ADD SP,2
 JB L1
 PUSH AX
;      Stack clean-up conflict --> _CALL foo_
L1:
 POP BP
 _RET
