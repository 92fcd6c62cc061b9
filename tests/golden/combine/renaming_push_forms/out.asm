 CSEG
_CALL EQU CALL
_RET EQU RET
f_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+6]
 MOV BX,WORD [BP+4]
 MOV WORD _k_,BX
;         Register substituted --> MOV AX,BX
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> ADD AX,CX
 ADD BX,CX ; {TPX}
;         Register substituted --> PUSH AX
 PUSH BX ; {TPX}
 _CALL g_
 ADD SP,2
 POP BP
 _RET
g_: PUSH BP
 MOV BP,SP
 MOV CX,WORD [BP+6]
 MOV BX,WORD [BP+4]
 MOV WORD _k_,BX
 MOV AX,BX
 ADD AX,CX
 PUSH AX
 MOV WORD _m_,BX
 _CALL g_
 ADD SP,2
 POP BP
 _RET
h_: PUSH BP
 MOV BP,SP
 MOV AX,BP
 ADD AX,-6
 PUSH AX
 _CALL g_
 ADD SP,2
 POP BP
 _RET
k_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV WORD _k_,BX
 MOV AX,BX
 MUL AX
 PUSH AX
 _CALL g_
 ADD SP,2
 POP BP
 _RET
m_: PUSH BP
 MOV BP,SP
 MOV BX,WORD [BP+4]
 MOV WORD _k_,BX
;         Register substituted --> MOV SI,BX
;        Redundant, eliminated --> MOV BX,BX ; {TPX}
;         Register substituted --> LEA SI,WORD [SI+4]
 LEA SI,WORD [BX+4] ; {TPX}
 PUSH SI
 _CALL g_
 ADD SP,2
 POP BP
 _RET
