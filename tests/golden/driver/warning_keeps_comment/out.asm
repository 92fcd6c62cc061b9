 CSEG
_CALL EQU CALL
_RET EQU RET
f_:
;  Reg [CX] contents undefined --> PUSH CX ; save the count
 _RET
