 CSEG
_CALL EQU CALL
_RET EQU RET
 PUBLIC f_
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD _p_
 MOV AX,WORD [BX]
 MOV DX,WORD _d_
 MOV WORD [BX],DX
;        Redundant, eliminated --> MOV BX,WORD _p_
;  Memory reference eliminated --> MOV AX,WORD [BX]
 MOV AX,DX ; {TPX}
 POP BP
 _RET
