 CSEG
_CALL EQU CALL
_RET EQU RET
main_: MOV CX,WORD _a_
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
;        Instructions combined --> SHL CX,1
 MOV CH,CL ; {TPX}
 XOR CL,CL ; {TPX}
 SHL CX,1
 SHL CX,1
 MOV WORD _r_,CX
;         Unnecessary, deleted --> LINE 2
 MOV CX,WORD _a_
 SHR CX,1
 SHR CX,1
 SHR CX,1
 SHR CX,1
 SHR CX,1
 MOV WORD _r_,CX
;         Unnecessary, deleted --> LINE 3
 _RET
