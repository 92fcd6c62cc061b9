_FTEMP DQ 0
 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV SI,WORD [BP+4]
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FNEG
 FCHS ; {TPX}
;         Instruction replaced --> _CALL _FDIV
 FDIV ; {TPX}
;         Instruction replaced --> _CALL _FLOADD
 FLD QWORD [SI] ; {TPX}
;         Instruction replaced --> _CALL _FXCH
 FXCH ST(1) ; {TPX}
;         Instruction replaced --> _CALL _FCLEAR
 FSTP ST(0) ; {TPX}
 MOV AX,WORD [BP+6]
 MOV DX,WORD [BP+8]
;         Instruction replaced --> _CALL _FLOADL
 MOV WORD _FTEMP,AX ; {TPX}
 MOV WORD _FTEMP[2],DX ; {TPX}
 FILD DWORD _FTEMP ; {TPX}
;         Instruction replaced --> _CALL _FIS
 FTST ; {TPX}
 FSTSW WORD _FTEMP ; {TPX}
 PUSH AX ; {TPX}
 FSTP ST(0) ; {TPX}
 MOV AH,BYTE _FTEMP[1] ; {TPX}
 SAHF ; {TPX}
 POP AX ; {TPX}
 JZ L1_
;         Instruction replaced --> _CALL _FNOT
 FTST ; {TPX}
 FSTSW WORD _FTEMP ; {TPX}
 FSTP ST(0) ; {TPX}
 MOV AH,BYTE _FTEMP[1] ; {TPX}
 ROL AX,1 ; {TPX}
 ROL AX,1 ; {TPX}
 AND AX,1 ; {TPX}
L1_: POP BP
 _RET
