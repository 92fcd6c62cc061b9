 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV ES,WORD _s_
 MOV DX,WORD [BP+4]
 ADD DX,WORD _s_
;  Memory reference eliminated --> PUSH WORD _s_
 PUSH ES ; {TPX}
;  Memory reference eliminated --> MOV AX,WORD _s_
 MOV AX,ES ; {TPX}
 PUSH AX
 PUSH DX
 ADD SP,6
 POP BP
 _RET
