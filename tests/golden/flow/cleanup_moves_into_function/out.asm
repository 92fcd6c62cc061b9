 CSEG
_CALL EQU CALL
_RET EQU RET
foo_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 ADD AX,WORD [BP+6]
 POP BP
;    Function now cleans stack --> _RET
 _RET 4 ; {TPX}
bar_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
 POP BP
;    Function now cleans stack --> _RET
 _RET 10 ; {TPX}
main_: PUSH BP
 MOV BP,SP
 SUB SP,2
 PUSH WORD _a_
 PUSH WORD _b_
;    Function now cleans stack --> _CALL foo_
;    Function now cleans stack --> ADD SP,4
 _CALL foo_ ; {TPX}
 MOV WORD [BP-2],AX
 PUSH WORD _a_
 _CALL ba_
 ADD SP,2
 PUSH WORD _a_
 _CALL baz_
 ADD SP,2
 PUSH WORD _c_
 PUSH WORD _a_
 _CALL foo_
 MOV SP,BP
 POP BP
 _RET
