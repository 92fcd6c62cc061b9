 CSEG
_CALL EQU CALL
_RET EQU RET
;first
f_: ;glued comment
 PUSH BP ;no blank before
 POP BP ;  two blanks
L2_: ; label and comment
 _RET
