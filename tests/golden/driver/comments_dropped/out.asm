; data comments stay: data lines are copied as they are
 DSEG
_s_ DB 'a;b',0 ; string
 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 PUSH BP
 db 'x;y' 
 mov ax,';' 
 EVEN
 POP BP
 _RET
