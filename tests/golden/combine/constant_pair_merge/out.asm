 CSEG
_CALL EQU CALL
_RET EQU RET
main_:
;        Instructions combined --> MOV AL,5
;        Instructions combined --> MOV AH,1
;        Instructions combined --> MOV AX,261 ; {TPX}
;        Instructions combined --> MOV WORD _a_,AX
 MOV WORD _a_,261 ; {TPX}
;        Instructions combined --> MOV AX,5
;        Instructions combined --> MOV AL,7
;        Instructions combined --> MOV AX,7 ; {TPX}
;        Instructions combined --> MOV WORD _a_,AX
 MOV WORD _a_,7 ; {TPX}
;        Instructions combined --> MOV AH,300
;        Instructions combined --> MOV AL,2
 MOV AX,11266 ; {TPX}
 MOV WORD _a_,AX
 MOV AL,5
;        Instructions combined --> MOV AL,7
;        Instructions combined --> MOV BYTE _b_,AL
 MOV BYTE _b_,7 ; {TPX}
 MOV AL,6
;        Instructions combined --> MOV BL,7
;        Instructions combined --> MOV BYTE _b_,BL
 MOV BYTE _b_,7 ; {TPX}
;        Instructions combined --> MOV CL,3
;        Instructions combined --> MOV AL,8
;        Instructions combined --> MOV AH,CL
 MOV AL,8 ; {TPX}
 MOV AH,3 ; {TPX}
 MOV WORD _a_,AX
 _RET
