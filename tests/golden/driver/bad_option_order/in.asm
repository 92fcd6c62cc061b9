 CSEG
main_: ; entry
 PUSH BP
 POP BP
 RET
