 CSEG
_CALL EQU LCALL
_RET EQU LRET
main_:
;         Instruction replaced --> _CALL _MOVE_
 POP CX ; {TPX}
 POP SI ; {TPX}
 POP DX ; {TPX}
 POP DI ; {TPX}
 POP ES ; {TPX}
 CLD ; {TPX}
 MOV AX,DS ; {TPX}
 MOV DS,DX ; {TPX}
;         Instruction replaced --> REP MOVSB ; {TPX}
 SHR CX,1 ; {TPX}
 JAE _TPX_1 ; {TPX}
 MOVSB ; {TPX}
_TPX_1: ; {TPX}
 REP MOVSW ; {TPX}
 MOV DS,AX ; {TPX}
;         Unnecessary, deleted --> ADD SP,10
 _RET
