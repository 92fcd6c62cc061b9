 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;         Unnecessary, deleted --> ADD WORD _x_,0
;         Instruction replaced --> ADC WORD _x_[2],1
;   Strength reduction applied --> ADD WORD _x_[2],1 ; {TPX}
 INC WORD _x_[2] ; {TPX}
;         Unnecessary, deleted --> SUB WORD _y_,0
;         Instruction replaced --> SBB WORD _y_[2],1
;   Strength reduction applied --> SUB WORD _y_[2],1 ; {TPX}
 DEC WORD _y_[2] ; {TPX}
 POP BP
 _RET
