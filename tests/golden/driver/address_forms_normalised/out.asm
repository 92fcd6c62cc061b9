 CSEG
_CALL EQU CALL
_RET EQU RET
f_:
 LES BX,ES:DWORD _fp_ ; far
 LES DI,@DWORD _q_ ; address
 LES SI,DWORD [BP+4]
 LEA SI,WORD [BP-6] ; local
;       Instruction simplified --> MOV AX,@DWORD _p_ ; pointer
 MOV AX,OFFSET _p_ ; {TPX}
 PUSH AX
 PUSH SI
 PUSH DI
 PUSH BX
 _RET
