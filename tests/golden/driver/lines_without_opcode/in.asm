 CSEG
 EVEN
L1_:
 DB 1,2 ; bytes
 mov ax,bx
 JNC L1_
 LOOP L1_
 ASSUME CS:CODE
