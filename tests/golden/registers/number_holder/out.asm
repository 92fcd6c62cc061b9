 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 XOR AX,AX
 MOV WORD _a_,AX
;  Memory reference eliminated --> CMP BX,0
 CMP BX,AX ; {TPX}
 MOV WORD _b_,BX
 POP BP
 _RET
