 CSEG
_CALL EQU CALL
_RET EQU RET
g_: PUSH BP
 MOV BP,SP
;        Instructions combined --> MOV AX,WORD [BP-4]
;        Instructions combined --> MOV AL,AH
 MOV AL,BYTE [BP-3] ; {TPX}
 MOV BYTE _c_,AL
 MOV AX,WORD _z_
;        Instructions combined --> MOV BX,WORD [BP-6]
;        Instructions combined --> MOV BH,BL
 MOV BH,BYTE [BP-6] ; {TPX}
 MOV BYTE _c_,BH
;        Instructions combined --> MOV BX,WORD [BP+4]
;        Instructions combined --> INC BX
;        Instructions combined --> MOV AX,BX
;         Register substituted --> MOV AX,WORD [BP+4] ; {TPX}
 MOV CX,WORD [BP+4] ; {TPX}
;         Register substituted --> INC AX ; {TPX}
 INC CX ; {TPX}
 MOV DI,5
;         Register substituted --> MOV DS,AX
 MOV DS,CX ; {TPX}
 MOV AX,WORD _w_
 MOV BX,WORD _a_
 MOV CX,7
 MOV WORD _b_,BX
 MOV BX,WORD _z_
 POP BP
 _RET
