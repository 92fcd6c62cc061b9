 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,DS
 MOV ES,AX
 MOV DI,WORD [BP+4]
 MOV AL,BYTE [BP+6]
;         Instruction replaced --> MOV CX,7
 MOV CX,3 ; {TPX}
 CLD
;         Instruction replaced --> REP STOSB
 MOV AH,AL ; {TPX}
 REP STOSW ; {TPX}
 STOSB ; {TPX}
 MOV AX,WORD _q_
 MOV WORD _c_,CX
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV AX,DS
 MOV ES,AX
 MOV SI,WORD [BP+4]
 MOV DI,WORD [BP+6]
;         Instruction replaced --> MOV CX,1
 CLD
;         Instruction replaced --> REP MOVSB
 MOVSB ; {TPX}
;         Instruction replaced --> MOV CX,0
;        Redundant, eliminated --> CLD
;         Instruction replaced --> REP MOVSB
 MOV CX,5
;        Redundant, eliminated --> CLD
 REP MOVSW
;         Instruction replaced --> MOV CX,3
;        Redundant, eliminated --> CLD
;         Instruction replaced --> REP MOVSW
 MOVSW ; {TPX}
 MOVSW ; {TPX}
 MOVSW ; {TPX}
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV CX,2
 MOV SI,WORD [BP+4]
 MOV DI,WORD [BP+6]
;        Instructions combined --> MOV AX,DS
;        Instructions combined --> MOV ES,AX
;        Instructions combined --> CLD
;        Instructions combined --> REP MOVSB
 MOV AX,WORD [SI] ; {TPX}
 MOV WORD [DI],AX ; {TPX}
 MOV AX,WORD _q_
 POP BP
 _RET
