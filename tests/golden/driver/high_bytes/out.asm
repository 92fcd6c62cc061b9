 DSEG
_s_ DB 'été',0
 CSEG
_CALL EQU CALL
_RET EQU RET
; © ÿ
f_:
 db 0,'€'  ; ü
 mov ax,1
 _RET
