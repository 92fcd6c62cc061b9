 DSEG
_s_ DB 'été',0
 CSEG
; © ÿ
f_:
 db 0,'€' ; ü
 mov ax,1
 RET
