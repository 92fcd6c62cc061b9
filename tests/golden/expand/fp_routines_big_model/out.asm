_FTEMP DQ 0
 CSEG
_CALL EQU LCALL
_RET EQU LRET
f_: PUSH BP
 MOV BP,SP
 LES SI,DWORD [BP+6]
;         Instruction replaced --> _CALL _FLOADE
 FLD ES:DWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FSTORED
;         Instruction replaced --> FSTP ES:QWORD [SI] ; {TPX}
 FST ES:QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADD
;         Unnecessary, deleted --> FLD ES:QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FSTOREE
 FSTP ES:DWORD [SI] ; {TPX}
 POP BP
 FWAIT ; {TPX}
 _RET
