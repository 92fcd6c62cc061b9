 CSEG
main_:
 PUSH BP
 POP BP
 RET