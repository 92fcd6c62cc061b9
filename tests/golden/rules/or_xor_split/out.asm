 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
;       Size reduction applied --> OR BX,1024
 OR BH,4 ; {TPX}
;       Size reduction applied --> XOR BX,12
 XOR BL,12 ; {TPX}
 MOV AX,BX
;       Size reduction applied --> OR WORD _f_,8
 OR BYTE _f_,8 ; {TPX}
;       Size reduction applied --> XOR WORD _m_,512
 XOR BYTE _m_[1],2 ; {TPX}
 POP BP
 _RET
