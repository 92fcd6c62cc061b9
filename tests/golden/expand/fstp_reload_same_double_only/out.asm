_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FINC
 FLD1 ; {TPX}
 FADD ; {TPX}
;         Instruction replaced --> _CALL _FSTORED
;         Instruction replaced --> FSTP QWORD [SI] ; {TPX}
 FST QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADD
;         Unnecessary, deleted --> FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FDEC
 FLD1 ; {TPX}
 FSUB ; {TPX}
;         Instruction replaced --> _CALL _FSTOREE
 FSTP DWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADE
 FLD DWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FSTORED
 FSTP QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADE
 FLD DWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FSTOREE
 FSTP DWORD [SI] ; {TPX}
 POP BP
 FWAIT ; {TPX}
 _RET
