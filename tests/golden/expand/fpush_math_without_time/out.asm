_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
;         Instruction replaced --> _CALL _FPUSH
;         Instruction replaced --> _CALL sqrt_
;         Unnecessary, deleted --> ADD SP,8
 FSQRT ; {TPX}
 _CALL _FPUSH
 _CALL floor_
 ADD SP,8
 _CALL _FPUSH
 _CALL printf_
 ADD SP,8
 _CALL _FPUSH
 _CALL fabs_
 MOV SP,BP
 POP BP
 _RET
