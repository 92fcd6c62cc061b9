 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
 _CALL _inb_
 ADD SP,2
 _CALL _FADD
;         Instruction replaced --> _CALL _MOVE_
 POP CX ; {TPX}
 POP SI ; {TPX}
 POP DI ; {TPX}
 MOV AX,DS ; {TPX}
 MOV ES,AX ; {TPX}
 CLD ; {TPX}
 REP MOVSB ; {TPX}
;         Unnecessary, deleted --> ADD SP,6
 _RET
