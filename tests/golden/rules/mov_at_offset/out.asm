 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;       Instruction simplified --> MOV SI,@DWORD _buf_
 MOV SI,OFFSET _buf_ ; {TPX}
 MOV AX,WORD [SI]
 MOV DX,WORD [SI+2]
 POP BP
 _RET
