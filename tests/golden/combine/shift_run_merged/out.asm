 CSEG
_CALL EQU CALL
_RET EQU RET
;        Instructions combined --> PUSH BP
;        Instructions combined --> MOV BP,SP
f_: ; {TPX}
 DB 200,0,0,0 ;  ENTER 0,0
 MOV AX,WORD [BP+4]
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
;        Instructions combined --> SHL AX,1
 DB 193,224
 DB 3 ;  SHL AX,3
 MOV BX,WORD [BP+6]
 SAR BX,1
 SAR BX,1
 MOV CX,WORD [BP+8]
 CMP CX,5
 JZ L1
 SHR CX,1
 SHR CX,1
L1: SHR CX,1
 SHR CX,1
 SHR CX,1
 MOV WORD _a_,AX
 MOV WORD _b_,BX
 MOV WORD _c_,CX
 POP BP
 _RET
