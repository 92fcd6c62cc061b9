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
;         Instruction replaced --> _CALL _FPUSH
 SUB SP,8 ; {TPX}
 PUSH BP ; {TPX}
 MOV BP,SP ; {TPX}
 FSTP QWORD [BP+2] ; {TPX}
 POP BP ; {TPX}
 FWAIT ; {TPX}
 _CALL printf_
 ADD SP,8
 POP BP
 _RET
