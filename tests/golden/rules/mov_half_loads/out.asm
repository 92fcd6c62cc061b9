 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV DX,WORD [BP+4]
 XOR DL,DL
;       Size reduction applied --> MOV DX,256
 MOV DH,1 ; {TPX}
 PUSH DX
 MOV DX,300
 PUSH DX
 MOV DL,BYTE [BP+6]
 XOR DH,DH
;       Size reduction applied --> MOV DX,44
 MOV DL,44 ; {TPX}
 PUSH DX
 MOV SP,BP
 POP BP
 _RET
