 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 _CALL foo_
 MOV WORD _y_,AX
;  Reg [BX] contents undefined --> MOV WORD _z_,BX
 _CALL _bar
 MOV WORD _y_,BX
 _CALL foo_
;  Reg [BX] contents undefined --> _CALL WORD [BX]
 POP BP
 _RET
