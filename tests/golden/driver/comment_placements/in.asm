 CSEG
;first
f_:;glued comment
 PUSH BP;no blank before
 POP BP ;  two blanks
L2_: ; label and comment
 RET
