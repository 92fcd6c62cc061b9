 CSEG
_CALL EQU CALL
_RET EQU RET
main_: PUSH BP
 MOV BP,SP
 MOV AX,WORD [BP+4]
;       Size reduction applied --> TEST AX,256
 TEST AH,1 ; {TPX}
 JZ L1
;       Size reduction applied --> TEST WORD _f_,4
 TEST BYTE _f_,4 ; {TPX}
 JNZ L1
 INC AX
L1:
 POP BP
 _RET
