 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,DS
 MOV ES,AX
 MOV SI,WORD [BP+4]
 MOV DI,WORD [BP+6]
 CLD
 MOVSW
;        Redundant, eliminated --> CLD
 MOVSW
 MOV CX,WORD [BP+8]
 OR CX,CX
 JZ L1
 MOVSW
L1: CLD
 MOVSW
;        Redundant, eliminated --> CLD
 STD
 CLD
 MOVSW
 _CALL g_
 CLD
 POP BP
 _RET
