 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 INC WORD _n_
;        Instructions combined --> PUSH WORD [BP+4]
 MOV WORD _g_,0
 MOV WORD [BP-2],0
;         Instruction replaced --> _CALL _inb_
;        Instructions combined --> POP DX ; {TPX}
 MOV DX,WORD [BP+4] ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
;  Memory reference eliminated --> PUSH WORD [BP+4]
 PUSH DX ; {TPX}
 MOV WORD [BP+4],0
;         Instruction replaced --> _CALL _inb_
 POP DX ; {TPX}
 IN AL,DX ; {TPX}
 XOR AH,AH ; {TPX}
;         Unnecessary, deleted --> ADD SP,2
 MOV WORD _x_,AX
 MOV SP,BP
 POP BP
 _RET
