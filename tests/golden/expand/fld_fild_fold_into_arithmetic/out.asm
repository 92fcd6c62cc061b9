 DSEG
_i_ DW 3
_l_ DW 5,0
_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADD
;         Unnecessary, deleted --> FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FMUL
;         Instruction replaced --> FMUL ; {TPX}
 FMUL QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADE
;         Unnecessary, deleted --> FLD DWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FSUB
;         Instruction replaced --> FSUB ; {TPX}
 FSUB DWORD [SI] ; {TPX}
;         Unnecessary, deleted --> FILD WORD _i_
;         Instruction replaced --> FADD
 FIADD WORD _i_ ; {TPX}
;         Unnecessary, deleted --> FILD DWORD _l_
;         Instruction replaced --> FDIV
 FIDIV DWORD _l_ ; {TPX}
;         Instruction replaced --> _CALL _FSTORED
 FSTP QWORD [SI] ; {TPX}
 POP BP
 FWAIT ; {TPX}
 _RET
