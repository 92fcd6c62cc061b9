 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV SI,WORD [BP+6]
 LEA AX,WORD [BX+SI+2]
 PUSH AX
;        Redundant, eliminated --> LEA AX,WORD [BX+SI+2]
 PUSH AX
;   Strength reduction applied --> LEA DI,WORD _buf_
 MOV DI,OFFSET _buf_ ; {TPX}
 PUSH DI
;   Strength reduction applied --> LEA DI,WORD [BX]
 MOV DI,BX ; {TPX}
 PUSH DI
;   Strength reduction applied --> LEA BX,WORD [BX+6]
 ADD BX,6 ; {TPX}
 PUSH BX
;   Strength reduction applied --> LEA SI,WORD _t_[SI+2]
 ADD SI,OFFSET _t_+2 ; {TPX}
 PUSH SI
 CMP WORD [BP+8],SI
 LEA SI,WORD [SI-4]
 JZ L1
 PUSH SI
L1: MOV WORD _a_,DI
 MOV WORD _b_,BX
 MOV SP,BP
 POP BP
 _RET
