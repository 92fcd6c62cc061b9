#!/usr/bin/env python3
"""tpx-check on small pairs of files written by hand: what it must accept,
what it must flag, and the files it must refuse.

Usage: check_test.py TPX-CHECK
"""
import os
import subprocess
import sys
import tempfile

HEAD = " DSEG\r\n_n_ DW 0\r\n_t_ RW 8\r\n_a_ DQ 0\r\n_b_ DQ 0\r\n" \
    "_c_ DQ 0\r\n"


def body(lines):
    # the 8087 code's scratch, as tpx adds it at the end of the data
    head = HEAD + ("_FTEMP DQ 0\r\n" if any("_FTEMP" in l for l in lines)
                   else "") + " CSEG\r\n"
    return head + "".join(" %s\r\n" % l if not l.endswith(":") and
                          ":" not in l.split()[0] else "%s\r\n" % l
                          for l in lines)


# A loop over an argument: sums 1..n into _n_, returns the count.
LOOP = ["f_: PUSH BP", "MOV BP,SP", "SUB SP,2", "LINE 1",
        "MOV WORD [BP-2],0", "JMP L2_", "L1_:", "LINE 2",
        "MOV AX,WORD [BP-2]", "ADD WORD _n_,AX", "INC WORD [BP-2]", "L2_:",
        "MOV AX,WORD [BP-2]", "CMP AX,WORD [BP+4]", "JL L1_", "LINE 3",
        "MOV AX,WORD [BP-2]", "MOV SP,BP", "POP BP", "RET"]


def swap(lines, old, new, count=1):
    out, done = [], 0
    for l in lines:
        if l == old and done < count:
            done += 1
            if new is not None:
                out.append(new)
        else:
            out.append(l)
    assert done, old
    return out


def frame(*inner):
    return ["g_: PUSH BP", "MOV BP,SP"] + list(inner) + ["POP BP", "RET"]


# A function whose every run is void after it filled all eight 8087
# registers.
EIGHT_ON_8087 = ["v_: PUSH BP", "MOV BP,SP"] + ["FLD1"] * 8 + [
    "MOV AX,CX", "POP BP", "RET"]


# A function that loads AX on one of its paths only: AX is no result.
MAYBE_AX = ["h_: PUSH BP", "MOV BP,SP", "CMP WORD [BP+4],0", "JZ L9_",
            "MOV AX,1", "L9_:", "POP BP", "RET"]


# A function whose every run is void (it reads CX, which holds nothing at
# the entry) after a store into segment 2000H.
FAR_STORE_THEN_VOID = [
    "v_: PUSH BP", "MOV BP,SP", "MOV AX,2000H", "MOV ES,AX",
    "MOV ES:WORD [0],7", "MOV AX,CX", "POP BP", "RET"]


def far_frame(*inner):
    return ["g_: PUSH BP", "MOV BP,SP"] + list(inner) + ["POP BP", "LRET"]


# Inputs that more than one case pairs with an output.
MOVE_CALL = frame("MOV AX,OFFSET _t_", "PUSH AX", "MOV AX,OFFSET _n_", "PUSH AX",
                  "MOV AX,2", "PUSH AX", "CALL _MOVE_", "ADD SP,6")
FP_ADD_CALLS = frame("MOV SI,OFFSET _a_", "CALL _FLOADD", "MOV SI,OFFSET _b_",
                     "CALL _FLOADD", "CALL _FADD", "MOV SI,OFFSET _c_",
                     "CALL _FSTORED")
FP_COMPARE_CALLS = frame("MOV SI,OFFSET _a_", "CALL _FLOADD", "MOV SI,OFFSET _b_",
                         "CALL _FLOADD", "CALL _FCMP", "JA L1_", "MOV WORD _n_,1",
                         "L1_:")


def compare_expanded(jump):
    return frame("MOV SI,OFFSET _a_", "FLD QWORD [SI]", "MOV SI,OFFSET _b_",
                 "FLD QWORD [SI]", "FCOMPP", "FSTSW WORD _FTEMP", "PUSH AX",
                 "FWAIT", "MOV AH,BYTE _FTEMP[1]", "SAHF", "POP AX", jump,
                 "MOV WORD _n_,1", "L1_:")


# (what, input lines, output lines, switch words, exit code, text the
# report must hold); exit code 2 is a file it cannot handle, and the report
# names the line.
CASES = [
    ("the same file", LOOP, LOOP, [], 0, "f_: equivalent on"),
    ("a JL made JLE", LOOP, swap(LOOP, "JL L1_", "JLE L1_"), [], 1,
     "f_: DIFFERS"),
    ("one INC dropped", LOOP, swap(LOOP, "INC WORD [BP-2]", None), [], 1,
     "f_: DIFFERS"),
    ("a store dropped", LOOP, swap(LOOP, "ADD WORD _n_,AX", None), [], 1,
     "memory"),
    # an undefined flag: the input reading one says nothing; the output
    # reading one is wrong
    ("input reads an undefined flag",
     frame("MOV AX,WORD [BP+4]", "MUL AX", "JZ L1_", "INC AX", "L1_:"),
     frame("MOV AX,WORD [BP+4]", "MUL AX", "INC AX"), [], 0,
     "equivalent on 0 states"),
    ("output reads a flag a shift by CL may leave",
     frame("MOV AX,WORD [BP+4]", "MOV CX,WORD [BP+6]", "SHL AX,CL",
           "OR AX,AX", "JZ L1_", "INC AX", "L1_:"),
     frame("MOV AX,WORD [BP+4]", "MOV CX,WORD [BP+6]", "SHL AX,CL",
           "JZ L1_", "INC AX", "L1_:"), [], 1, "undefined flag"),
    # the register conventions: a value past a LINE is not the input's
    ("a register read past a LINE voids the input",
     frame("MOV BX,WORD [BP+4]", "LINE 2", "MOV AX,BX"),
     frame("MOV AX,WORD [BP+4]"), [], 0, "equivalent on 0 states"),
    ("AX not loaded since the LINE is no result",
     frame("MOV AX,WORD [BP+4]", "MOV WORD _n_,AX", "LINE 2"),
     frame("MOV AX,WORD [BP+4]", "MOV WORD _n_,AX", "XOR AX,AX"), [], 0,
     "g_: equivalent on"),
    # the far result (+B): SI counts at the return only when every path
    # into it loaded SI; a routine run as its own code loads what it writes
    ("SI no result where a path left it as _outb_ did",
     far_frame("PUSH WORD [BP+6]", "PUSH WORD [BP+8]", "CALL _outb_",
               "ADD SP,4", "CMP WORD [BP+10],0", "JZ L1_",
               "MOV AX,WORD [BP+6]", "MOV SI,AX", "MOV WORD _n_,SI",
               "JMP L2_", "L1_:", "MOV AX,1", "L2_:"),
     far_frame("PUSH WORD [BP+6]", "PUSH WORD [BP+8]", "POP AX", "POP DX",
               "OUT DX,AL", "CMP WORD [BP+10],0", "JZ L1_",
               "MOV AX,WORD [BP+6]", "MOV WORD _n_,AX", "JMP L2_", "L1_:",
               "MOV AX,1", "L2_:"), ["+EB"], 0, "g_: equivalent on"),
    ("SI a result where a path took it from a routine's answer",
     far_frame("PUSH WORD [BP+6]", "CALL _lookup", "ADD SP,2",
               "CMP WORD [BP+10],0", "JZ L1_", "MOV AX,WORD [BP+6]",
               "MOV SI,AX", "MOV WORD _n_,SI", "JMP L2_", "L1_:",
               "MOV AX,1", "L2_:"),
     far_frame("PUSH WORD [BP+6]", "CALL _lookup", "ADD SP,2",
               "CMP WORD [BP+10],0", "JZ L1_", "MOV AX,WORD [BP+6]",
               "MOV WORD _n_,AX", "JMP L2_", "L1_:", "MOV AX,1", "L2_:"),
     ["+B"], 1, "SI at the return"),
    ("flags read past a LINE void the input",
     frame("MOV AX,WORD [BP+4]", "ADD AX,WORD [BP+6]", "LINE 2", "JB L1_",
           "INC WORD _n_", "L1_:"),
     frame("MOV AX,WORD [BP+4]", "ADD AX,WORD [BP+6]", "OR AX,AX",
           "JB L1_", "INC WORD _n_", "L1_:"), [], 0,
     "equivalent on 0 states"),
    ("AX after a call of a function that does not hand it back",
     MAYBE_AX + frame("PUSH WORD [BP+4]", "CALL h_", "ADD SP,2",
                      "MOV WORD _n_,AX"),
     swap(MAYBE_AX, "MOV AX,1", None) +
     frame("PUSH WORD [BP+4]", "CALL h_", "ADD SP,2", "MOV WORD _n_,AX"),
     [], 0,
     "g_: equivalent on 0 states"),
    # memory beyond the data and the stack: a far pointer may name any
    # segment; what lies there is compared, and every run starts from the
    # same memory
    ("a store into another segment dropped",
     frame("MOV AX,2000H", "MOV ES,AX", "MOV BX,WORD [BP+4]",
           "MOV ES:WORD [BX],5"),
     frame("MOV AX,2000H", "MOV ES,AX", "MOV BX,WORD [BP+4]"), [], 1,
     "memory"),
    ("what the input's void runs stored elsewhere reaches no other run",
     FAR_STORE_THEN_VOID + frame("MOV AX,2000H", "MOV ES,AX",
                                 "MOV AX,ES:WORD [0]"),
     FAR_STORE_THEN_VOID + frame("MOV AX,2000H", "MOV ES,AX",
                                 "MOV AX,ES:WORD [0]"), [], 0,
     "g_: equivalent on 16 states"),
    ("what the input's void runs left in the 8087 reaches no other run",
     EIGHT_ON_8087 + frame("CALL _FPUSH", "CALL h_", "ADD SP,8"),
     EIGHT_ON_8087 + frame("CALL _FPUSH", "CALL h_", "ADD SP,8"), [], 0,
     "g_: equivalent on 16 states"),
    # the code is what the optimizer changes: the input reading it through
    # a segment that names it says nothing
    ("the input reads its own code",
     frame("MOV AX,0E000H", "MOV ES,AX", "MOV BX,OFFSET g_",
           "MOV AX,ES:WORD [BX+3]"),
     frame("MOV DX,0E000H", "MOV ES,DX", "MOV BX,OFFSET g_",
           "MOV AX,ES:WORD [BX+3]"), [], 0, "equivalent on 0 states"),
    ("the input's _peekw_ reads its own code",
     frame("MOV AX,0E000H", "PUSH AX", "MOV AX,OFFSET g_", "ADD AX,3",
           "PUSH AX", "CALL _peekw_", "ADD SP,4"),
     frame("MOV DX,0E000H", "PUSH DX", "MOV AX,OFFSET g_", "ADD AX,3",
           "PUSH AX", "POP DI", "POP ES", "MOV AX,ES:WORD [DI]"), ["+E"],
     0, "equivalent on 0 states"),
    # calls: names, arguments, the answer
    ("an argument changed",
     frame("PUSH WORD [BP+4]", "CALL h_", "ADD SP,2"),
     frame("PUSH WORD [BP+6]", "CALL h_", "ADD SP,2"), [], 1, "call 1"),
    ("a call's answer kept across a global store",
     frame("CALL h_", "MOV WORD _n_,AX", "MOV AX,WORD _n_"),
     frame("CALL h_", "MOV WORD _n_,AX"), [], 0, "g_: equivalent on"),
    ("a global kept over a call",
     frame("MOV AX,WORD _n_", "CALL h_", "MOV AX,WORD _n_"),
     frame("MOV AX,WORD _n_", "CALL h_"), [], 1, "g_: DIFFERS"),
    ("BX kept over a call",
     frame("MOV BX,WORD [BP+4]", "CALL h_", "MOV BX,WORD [BP+4]",
           "MOV AX,WORD [BX]"),
     frame("MOV BX,WORD [BP+4]", "CALL h_", "MOV AX,WORD [BX]"), [], 1,
     "g_: DIFFERS"),
    # the library routines that E and M expand, against their expansions
    ("_inb_ expanded",
     frame("MOV AX,97", "PUSH AX", "CALL _inb_", "ADD SP,2"),
     frame("MOV AX,97", "PUSH AX", "POP DX", "IN AL,DX", "XOR AH,AH"),
     ["+E"], 0, "g_: equivalent on"),
    ("_inb_ expanded without clearing AH",
     frame("PUSH WORD [BP+4]", "CALL _inb_", "ADD SP,2"),
     frame("PUSH WORD [BP+4]", "POP DX", "IN AL,DX"), ["+E"], 1,
     "AX at the return"),
    ("_outb_ with its arguments swapped",
     frame("PUSH WORD [BP+4]", "PUSH WORD [BP+6]", "CALL _outb_",
           "ADD SP,4"),
     frame("MOV AX,WORD [BP+4]", "MOV DX,WORD [BP+6]", "OUT DX,AL"),
     ["+E"], 1, "port"),
    ("_MOVE_ expanded", MOVE_CALL,
     frame("MOV DI,OFFSET _t_", "MOV SI,OFFSET _n_", "MOV CX,2",
           "MOV AX,DS", "MOV ES,AX", "CLD", "REP MOVSB"),
     ["+M"], 0, "g_: equivalent on"),
    ("_MOVE_ one byte short", MOVE_CALL,
     frame("MOV DI,OFFSET _t_", "MOV SI,OFFSET _n_", "MOV CX,1",
           "MOV AX,DS", "MOV ES,AX", "CLD", "REP MOVSB"),
     ["+M"], 1, "memory"),
    ("_peekw_ expanded",
     frame("PUSH WORD [BP+6]", "PUSH WORD [BP+4]", "CALL _peekw_",
           "ADD SP,4"),
     frame("PUSH WORD [BP+6]", "PUSH WORD [BP+4]", "POP DI", "POP ES",
           "MOV AX,ES:WORD [DI]"),
     ["+E"], 0, "g_: equivalent on"),
    ("_rotl_ expanded as a rotation right",
     frame("PUSH WORD [BP+6]", "PUSH WORD [BP+4]", "CALL _rotl_",
           "ADD SP,4"),
     frame("PUSH WORD [BP+6]", "PUSH WORD [BP+4]", "POP AX", "POP CX",
           "ROR AX,CL"),
     ["+E"], 1, "g_: DIFFERS"),
    # the floating-point routines that switch 7 expands, against 8087 code
    ("loads, an add and a store expanded", FP_ADD_CALLS,
     frame("MOV SI,OFFSET _a_", "FLD QWORD [SI]", "MOV SI,OFFSET _b_",
           "FLD QWORD [SI]", "FADD", "MOV SI,OFFSET _c_",
           "FSTP QWORD [SI]"), ["+7"], 0, "g_: equivalent on"),
    ("an add expanded as a subtraction", FP_ADD_CALLS,
     frame("MOV SI,OFFSET _a_", "FLD QWORD [SI]", "MOV SI,OFFSET _b_",
           "FLD QWORD [SI]", "FSUB", "MOV SI,OFFSET _c_",
           "FSTP QWORD [SI]"), ["+7"], 1, "_c_"),
    ("a compare expanded, its jump mirrored", FP_COMPARE_CALLS,
     compare_expanded("JB L1_"), ["+7", "+T"], 0, "g_: equivalent on"),
    ("a compare expanded, its jump kept", FP_COMPARE_CALLS,
     compare_expanded("JA L1_"), ["+7", "+T"], 1, "g_: DIFFERS"),
    ("a pushed real and sqrt_ become FSQRT",
     frame("MOV SI,OFFSET _a_", "CALL _FLOADD", "CALL _FPUSH",
           "CALL sqrt_", "ADD SP,8", "MOV SI,OFFSET _c_", "CALL _FSTORED"),
     frame("MOV SI,OFFSET _a_", "FLD QWORD [SI]", "FSQRT",
           "MOV SI,OFFSET _c_", "FSTP QWORD [SI]"), ["+7"], 0,
     "g_: equivalent on"),
    # the stack clean-up of switch S
    ("the called function takes its arguments",
     frame("PUSH WORD [BP+4]", "CALL h_", "ADD SP,2"),
     frame("PUSH WORD [BP+4]", "CALL h_"), ["+S", "SLIST"], 0,
     "g_: equivalent on"),
    # files it cannot handle
    ("a jump to nowhere", LOOP, frame("JMP L9_"), [], 2, "line 10"),
    ("an unreadable operand", LOOP, frame("MOV AX,WORD [BP+]"), [], 2,
     "line 10"),
]


def run(tool, work, what, src, out, words):
    a = os.path.join(work, "in.asm")
    b = os.path.join(work, "out.asm")
    with open(a, "w", newline="") as f:
        f.write(src)
    with open(b, "w", newline="") as f:
        f.write(out)
    return subprocess.run([tool, a, b] + words + ["--states", "16"],
                          cwd=work, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def main():
    tool = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "LIST"), "w") as f:
            f.write("h_ 2\n")
        for what, a, b, words, rc, text in CASES:
            p = run(tool, work, what, body(a), body(b), words)
            if p.returncode != rc or text not in p.stdout:
                failed += 1
                print("FAIL %s: exit %d (want %d), report:\n%s" % (
                    what, p.returncode, rc, p.stdout))
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
