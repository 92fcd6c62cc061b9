; data comments stay: data lines are copied as they are
 DSEG
_s_ DB 'a;b',0 ; string
 CSEG
_CALL EQU CALL
_RET EQU RET
; code comment
; indented comment
main_: ; entry
 PUSH BP ; it's the frame
;         Unnecessary, deleted --> LINE 12
 db 'x;y'  ; hand-written, quoted ";"
 mov ax,';'  ; semicolon in quotes
 EVEN ; align
 POP BP
;         Unnecessary, deleted --> LINE 13
 _RET ; done
