 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AL,BYTE [BP+4]
;       Instruction simplified --> AND AL,255
 OR AL,AL ; {TPX}
 JZ L1
;        Instructions combined --> MOV CX,WORD [BP+6]
 MOV DX,WORD [BP+8]
;         Unnecessary, deleted --> AND AL,255
;        Instructions combined --> MOV BX,CX
 MOV BX,WORD [BP+6] ; {TPX}
 ADD BX,DX
 MOV AX,5
;         Unnecessary, deleted --> AND AX,255
 ADD AX,BX
 MOV WORD _n_,AX
L1:
 POP BP
 _RET
