_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;         Instruction replaced --> _CALL _FCMP
 FCOMPP ; {TPX}
 FSTSW WORD _FTEMP ; {TPX}
 PUSH AX ; {TPX}
 FWAIT ; {TPX}
 MOV AH,BYTE _FTEMP[1] ; {TPX}
 SAHF ; {TPX}
 POP AX ; {TPX}
;         Instruction replaced --> JA L1_
 JB L1_ ; {TPX}
 INC AX
L1_: POP BP
 _RET
