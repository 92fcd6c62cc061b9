 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 PUSH BP
 MOV BP,SP
 SUB SP,4
;         Instruction replaced --> _CALL _outb_
 POP AX ; {TPX}
 POP DX ; {TPX}
 OUT DX,AL ; {TPX}
 MOV SP,BP
 POP BP
 _RET
