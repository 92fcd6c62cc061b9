_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FPUSH
;         Instruction replaced --> _CALL floor_
;         Unnecessary, deleted --> ADD SP,8
 FSTCW,WORD _FTEMP  ; {TPX}
 FWAIT ; {TPX}
 OR,BYTE _FTEMP[1],4  ; {TPX}
 FLDCW,WORD _FTEMP  ; {TPX}
 FRNDINT ; {TPX}
 AND,BYTE _FTEMP[1],243  ; {TPX}
 FLDCW,WORD _FTEMP  ; {TPX}
;         Instruction replaced --> _CALL _FPUSH
;         Instruction replaced --> _CALL ceil_
;         Unnecessary, deleted --> ADD SP,8
 FSTCW,WORD _FTEMP  ; {TPX}
 FWAIT ; {TPX}
 OR,BYTE _FTEMP[1],8  ; {TPX}
 FLDCW,WORD _FTEMP  ; {TPX}
 FRNDINT ; {TPX}
 AND,BYTE _FTEMP[1],243  ; {TPX}
 FLDCW,WORD _FTEMP  ; {TPX}
;         Instruction replaced --> _CALL _FPUSH
;         Instruction replaced --> _CALL log_
;         Unnecessary, deleted --> ADD SP,8
 FLDLN2 ; {TPX}
 FXCH ; {TPX}
 FYL2X ; {TPX}
;         Instruction replaced --> _CALL _FPUSH
;         Instruction replaced --> _CALL log10_
;         Unnecessary, deleted --> ADD SP,8
 FLDLG2 ; {TPX}
 FXCH ; {TPX}
 FYL2X ; {TPX}
 POP BP
 _RET
