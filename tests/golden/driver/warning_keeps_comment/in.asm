 CSEG
f_: ; entry
 PUSH CX ; save the count
 RET ; done
