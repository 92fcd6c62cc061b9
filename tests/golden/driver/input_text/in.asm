
 	DSEG

_a_	DW	1
	 	
	CSEG

main_:
	PUSH	BP
	mov	ax,bx
 	
	RET

	DSEG
_late_ DW 9
