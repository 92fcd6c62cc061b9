 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;   Strength reduction applied --> IMUL WORD [BP-4]
 MUL WORD [BP-4] ; {TPX}
 CWD ; {TPX}
 _CALL _FOO
 POP BP
 _RET
