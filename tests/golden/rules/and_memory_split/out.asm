 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
;       Size reduction applied --> AND WORD [BP-4],0FF00H
;   Strength reduction applied --> AND BYTE [BP-4],0 ; {TPX}
 MOV BYTE [BP-4],0 ; {TPX}
;       Size reduction applied --> AND WORD _m_,0FFH
;   Strength reduction applied --> AND BYTE _m_[1],0 ; {TPX}
 MOV BYTE _m_[1],0 ; {TPX}
 POP BP
 _RET
