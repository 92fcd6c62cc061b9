 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
 MOV AX,WORD [BP-4]
 MOV CX,5
 MOV DX,OFFSET _buf_
 MOV WORD [SI],0
 MOV AX,WORD [BP-4]
;        Redundant, eliminated --> MOV CX,5
;        Redundant, eliminated --> MOV DX,OFFSET _buf_
;        Redundant, eliminated --> MOV SI,WORD [BP+4]
 PUSH AX
 PUSH CX
 PUSH DX
 PUSH SI
 ADD SP,8
 POP BP
 _RET
