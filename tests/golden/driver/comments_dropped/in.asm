; data comments stay: data lines are copied as they are
 DSEG
_s_ DB 'a;b',0 ; string
 CSEG
; code comment
 ; indented comment
main_: ; entry
 PUSH BP ; it's the frame
 LINE 12
 db 'x;y' ; hand-written, quoted ";"
 mov ax,';' ; semicolon in quotes
 EVEN ; align
 POP BP
 LINE 13
 RET ; done
