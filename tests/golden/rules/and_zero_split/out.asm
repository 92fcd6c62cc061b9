 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV DX,WORD [BP+8]
;       Size reduction applied --> AND DX,0FFH
;   Strength reduction applied --> AND DH,0 ; {TPX}
;   Strength reduction applied --> MOV DH,0 ; {TPX}
 XOR DH,DH ; {TPX}
 MOV CX,WORD [BP+6]
;       Size reduction applied --> AND CX,0FF0FH
 AND CL,15 ; {TPX}
 MOV AX,WORD [BP+4]
;   Strength reduction applied --> AND AX,0
;   Strength reduction applied --> MOV AX,0 ; {TPX}
 XOR AX,AX ; {TPX}
 MOV WORD _n_,CX
 POP BP
 _RET
