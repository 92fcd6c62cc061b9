 CSEG
f_:
 LES BX,ES:WORD _fp_ ; far
 LES DI,@WORD _q_ ; address
 LES SI,BYTE [BP+4]
 LEA SI,BYTE [BP-6] ; local
 MOV AX,@WORD _p_ ; pointer
 PUSH AX
 PUSH SI
 PUSH DI
 PUSH BX
 RET
