#!/usr/bin/env python3
"""tpx-check: does an optimized assembly file compute what its input computed?

Usage: tpx-check IN.ASM OUT.ASM [switch words] [--states N] [--seed S]
                 [--quiet] [--function NAME]

IN.ASM is the compiler's file, OUT.ASM what tpx wrote from it; the switch
words are those tpx was given (+B says the large model; S and an S-word give
the stack clean-up list).  Every function of the input (a label on a PUSH BP
line) is run, in the input and in the output, from the same seeded random
entry states on a real 8086-family emulator (unicorn), after both files have
been translated for a real assembler (nasm) and assembled.  For each function
the report says "equivalent on N states", or shows the first difference: the
entry state, the lines executed before it in both programs, and the output
lines that differ from the input there.  Exit code 0 when every function
matches, 1 when one differs, 2 when a file cannot be handled (the report
names the file, the line and why).

What a caller can observe, and so what is compared:
  * whether the function returns within the step limit, or takes a divide
    fault, or writes into the code;
  * the calls it makes of functions that are not in the file and of run-time
    routines: their order, their names and their argument words (as many as
    the input takes off the stack after that call with ADD SP,n; at a call
    that has none, as many as the other calls of that name take);
  * the port input and output it does;
  * every byte of memory it writes, except its own frame below the entry SP;
  * at the return: AX and DX, with +B also SI and ES (the far result); SP
    and BP, DS and SS; the 8087 stack when the file uses it.

The conventions of the compiler that the optimizer relies on.  They are
judgements about the program, not about the processor, and this list is
the only place where the checker assumes them:
  1. Flags are not handed on: at a function's entry, after a LINE
     directive, after a call and after any instruction that leaves a flag
     undefined (the logic instructions for AF, MUL/IMUL for SF ZF PF AF,
     DIV/IDIV for all, a shift by more than one for OF, ...) the flag has
     no value.  An instruction that reads a flag without a value voids the
     sample when the input does it, and is a miscompile when the output
     does it.  Run-time routines that answer in the flags (_FCMP,
     _FCMPKEEP, _FIS) set CF, ZF, SF, PF and AF; a compare of a NaN
     (unordered) is void, since the expansion's mirrored jump treats it
     otherwise.
  2. Registers are not handed on across statements: no register holds a
     value the input may read at the function's entry, after a LINE
     directive, after leaving a loop (a backward conditional jump not
     taken), and, after a call of a program function, none but AX and DX
     (with +B also SI and ES); after _SWITCH none.  The input reading such
     a register voids the sample, and a return hands back only the result
     registers loaded since, and only those that every path into the
     return loaded (at a label the paths merge; at a compiler label, one
     without a leading "_", values go on but no later jump hands them on;
     a loop head carries nothing); after a call of a function of the file,
     the same holds for the result registers its return hands back.  A call of a run-time routine that the
     checker runs as real code (5.) loads only what that code writes
     (_outb_ leaves SI as it was); any other run-time routine may answer
     in every result register.
  3. After a word IMUL, DX is the sign extension of the product: when the
     product overflowed, the input reading DX voids the sample, and a return
     after it does not hand DX back (the optimizer may write MUL there).
  4. A program function (a name without a leading "_") may change BX, CX,
     SI, DI, ES and the flags; it keeps BP, SP, DS and SS; its answer in AX
     and DX (and SI, ES with +B) and the global word it may store depend
     only on its name, its argument words and the data segment at the call.
  5. A run-time routine whose name begins with "_" and that the checker does
     not know may change every general register; its answer depends on its
     name and argument words.  The routines that switches E, M and 7 expand
     in line are run as real 8086/8087 code that does what the expansion
     does (and _SWITCH jumps through the table that follows its call), so
     an expanded call is compared with the call it replaced.  _HELP_ (the
     call switch H inserts) changes nothing and is not compared.
  6. Constants of the data segment (strings "__n" and reals "_Fn") are
     never written, so folding equal ones together (switch F) is sound;
     every other data label is a variable whose initial bytes are part of
     the program, except _FTEMP, the scratch of the 8087 code, which is not
     compared.  The data part of the output must give every label of the
     input its bytes (a folded constant the same bytes, a variable its own
     bytes that no other label shares).
  7. With switch S, a function of the stack clean-up list takes its
     arguments off the stack itself in the output (RET n), so its callers in
     the output do not.
  8. The stack below the entry SP holds the same seeded bytes in both
     runs (what an uninitialized local reads); the return address a call
     of _HELP_ leaves there is put back.
  9. The direction flag is clear at the function's entry (and the
     routines keep it so).
  10. A word string operation at offset FFFF is void (the 8086 wraps the
     word within the segment, the emulated processor does not).
  11. Shift counts above 31 are void (the 8086 does not mask the count as
     the emulated processor does).
  12. A program does not read its own code as data: the input reading the
     code through ES (a segment that is anything can name it), itself or
     in a routine run as real code, voids the sample; an operand written
     with CS: and the table of _SWITCH read what both programs hold.

Entry states: registers, flags, twelve argument words on the stack and the
bytes of every variable of the data segment, drawn from a seed and the
function's name; argument and variable words are small numbers, pointers
into the data segment or into the arguments, segment values or anything.
Both programs run on the same data layout (the input's), so a pointer means
the same in both; the data part of the output is checked on its own.
"""

import argparse
import difflib
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# The line reader shared with the differential check of the tests: beside
# this file in the source tree, the build tree and where it is installed.
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from tpx_asmline import NUM_RE, number, split_fields, split_operands, \
    strip_comment, unfuse  # noqa: E402

try:
    import unicorn
    from unicorn import x86_const as X
except ImportError:                                   # pragma: no cover
    # A Python of its own (pyenv, a venv) does not see Debian's packages.
    if os.path.exists("/usr/bin/python3") and \
            os.path.realpath(sys.executable) != \
            os.path.realpath("/usr/bin/python3") and \
            not os.environ.get("TPX_CHECK_REEXEC"):
        os.environ["TPX_CHECK_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.stderr.write("tpx-check: the unicorn emulator for Python is missing "
                     "(Debian package python3-unicorn)\n")
    sys.exit(2)


class Unsupported(Exception):
    """A file the checker cannot handle: which file, which line, why."""

    def __init__(self, line, why):
        Exception.__init__(self, why)
        self.line = line
        self.why = why


# ----- layout of the emulated machine -------------------------------------

CODE_SEG = 0xE000          # code and stubs: read and execute only
ZERO_MEMORY = bytes(CODE_SEG * 16)  # the writable memory below the code
DATA_SEG = 0x1000
LARGE_SS = 0x3000
FAR_SEG = 0x5000           # the "other" segment far pointers may name
DATA_BASE = 0x0100         # first data byte (DS:0 stays unused)
ENTRY_SP = 0xF000
DEAD_BELOW = 0x1000        # the callee's own frame: not compared

GENERAL = ["AX", "BX", "CX", "DX", "SI", "DI", "ES"]
HALVES = {"AX": ("AL", "AH"), "BX": ("BL", "BH"), "CX": ("CL", "CH"),
          "DX": ("DL", "DH")}
REG16 = {"AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP", "ES", "DS", "SS",
         "CS"}
REG8 = {"AL": "AX", "AH": "AX", "BL": "BX", "BH": "BX", "CL": "CX",
        "CH": "CX", "DL": "DX", "DH": "DX"}
SIZES = {"BYTE": "byte", "WORD": "word", "DWORD": "dword", "QWORD": "qword",
         "TBYTE": "tword"}
UNIT = {"DB": 1, "DW": 2, "DD": 4, "DQ": 8, "DT": 10, "RB": 1, "RW": 2,
        "RD": 4, "RQ": 8}

UREG = {name: getattr(X, "UC_X86_REG_" + name) for name in
        ["AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP", "ES", "DS", "SS",
         "CS", "IP", "FLAGS"]}

FLAG_BIT = {"C": 0x001, "P": 0x004, "A": 0x010, "Z": 0x040, "S": 0x080,
            "O": 0x800}
ALL_FLAGS = frozenset("CPAZSO")

# Flags each conditional jump reads.
JUMP_READS = {
    "JZ": "Z", "JE": "Z", "JNZ": "Z", "JNE": "Z",
    "JA": "CZ", "JNBE": "CZ", "JBE": "CZ", "JNA": "CZ",
    "JAE": "C", "JNB": "C", "JNC": "C", "JB": "C", "JC": "C", "JNAE": "C",
    "JG": "ZSO", "JNLE": "ZSO", "JLE": "ZSO", "JNG": "ZSO",
    "JGE": "SO", "JNL": "SO", "JL": "SO", "JNGE": "SO",
    "JS": "S", "JNS": "S", "JO": "O", "JNO": "O",
    "JP": "P", "JPE": "P", "JNP": "P", "JPO": "P",
    "LOOPZ": "Z", "LOOPE": "Z", "LOOPNZ": "Z", "LOOPNE": "Z",
    "JCXZ": "", "LOOP": "",
}

FP_NOOPERAND = {           # the classic no-operand forms pop into ST(1)
    "FADD": "0xDE,0xC1", "FMUL": "0xDE,0xC9", "FSUB": "0xDE,0xE9",
    "FSUBR": "0xDE,0xE1", "FDIV": "0xDE,0xF9", "FDIVR": "0xDE,0xF1",
}

FP_NO_WAIT = {"FINIT": "FNINIT", "FSTSW": "FNSTSW", "FSTCW": "FNSTCW"}

# ----- the run-time routines switches E and M expand ----------------------
# Each routine is given by what its in-line expansion does: the POPs take
# the argument words in order; the rest is run as written.  Small model,
# large model (None: the same); a routine a model does not expand is a
# plain run-time routine there.

LIBRARY = {
    "_MOVE_": (["POP CX", "POP SI", "POP DI", "MOV AX,DS", "MOV ES,AX",
                "CLD", "REP MOVSB"],
               ["POP CX", "POP SI", "POP DX", "POP DI", "POP ES", "CLD",
                "MOV AX,DS", "MOV DS,DX", "REP MOVSB", "MOV DS,AX"]),
    "_setmem_": (["POP DI", "POP CX", "MOV AX,DS", "MOV ES,AX", "POP AX",
                  "CLD", "REP STOSB"], False),
    "_showds_": (["MOV AX,DS"], None),
    "_showcs_": (["MOV AX,CS"], None),
    "_showsp_": (["SHOWSP"], False),
    "_inb_": (["POP DX", "IN AL,DX", "XOR AH,AH"], None),
    "_inw_": (["POP DX", "IN AX,DX"], None),
    "_outb_": (["POP AX", "POP DX", "OUT DX,AL"], None),
    "_outw_": (["POP AX", "POP DX", "OUT DX,AX"], None),
    "_peek_": (["POP DI", "POP ES", "MOV AL,ES:BYTE [DI]", "XOR AH,AH"],
               None),
    "_poke_": (["POP AX", "POP DI", "POP ES", "MOV ES:BYTE [DI],AL"], None),
    "_lset_": (["POP DI", "POP ES", "POP AX", "POP CX", "CLD", "REP STOSB"],
               None),
    "_peekw_": (["POP DI", "POP ES", "MOV AX,ES:WORD [DI]"], None),
    "_peekd_": (["POP DI", "POP ES", "MOV AX,ES:WORD [DI]",
                 "MOV DX,ES:WORD [DI+2]"], None),
    "_pokew_": (["POP AX", "POP DI", "POP ES", "MOV ES:WORD [DI],AX"], None),
    "_poked_": (["POP AX", "POP DX", "POP DI", "POP ES",
                 "MOV ES:WORD [DI],AX", "MOV ES:WORD [DI+2],DX"], None),
    "_rotl_": (["POP AX", "POP CX", "ROL AX,CL"], None),
    "_rotr_": (["POP AX", "POP CX", "ROR AX,CL"], None),
}
LIBRARY["_move_"] = LIBRARY["_MOVE_"]
LIBRARY["_lmove_"] = (LIBRARY["_MOVE_"][1], False)

# Floating-point routines on the 8087 stack (switch 7 expands them).  The
# lists are those of the expansions, with the routine's own temporary in
# place of _FTEMP; _FCMP and _FCMPKEEP compare the other way round, since
# the expansion mirrors the jump that follows.
FLOAT = {
    "_FADD": ["FADD"], "_FDEC": ["FLD1", "FSUB"], "_FDIV": ["FDIV"],
    "_FINC": ["FLD1", "FADD"], "_FMUL": ["FMUL"], "_FNEG": ["FCHS"],
    "_FSUB": ["FSUB"], "_FXCH": ["FXCH ST(1)"], "_FCLEAR": ["FSTP ST(0)"],
    "_FLOADD": ["FLD @M QWORD [SI]"], "_FLOADE": ["FLD @M DWORD [SI]"],
    "_FSTORED": ["FSTP @M QWORD [SI]"], "_FSTOREE": ["FSTP @M DWORD [SI]"],
    "_FLOADL": ["MOV WORD @T,AX", "MOV WORD @T[2],DX", "FILD DWORD @T"],
    "_FSTOREL": ["FSTCW WORD @T[4]", "FWAIT", "OR BYTE @T[5],12",
                 "FLDCW WORD @T[4]", "FISTP DWORD @T",
                 "AND BYTE @T[5],243", "FLDCW WORD @T[4]",
                 "MOV AX,WORD @T", "MOV DX,WORD @T[2]"],
    "_FCMP": ["FXCH ST(1)", "FCOMPP", "FSTSW WORD @T", "PUSH AX", "FWAIT",
              "MOV AH,BYTE @T[1]", "SAHF", "POP AX"],
    "_FCMPKEEP": ["FCOM ST(1)", "FSTSW WORD @T", "FSTP ST(1)", "PUSH AX",
                  "FWAIT", "MOV AH,BYTE @T[1]", "SAHF", "POP AX"],
    "_FIS": ["FTST", "FSTSW WORD @T", "PUSH AX", "FSTP ST(0)",
             "MOV AH,BYTE @T[1]", "SAHF", "POP AX"],
    "_FNOT": ["FTST", "FSTSW WORD @T", "FSTP ST(0)", "MOV AH,BYTE @T[1]",
              "ROL AX,1", "ROL AX,1", "AND AX,1"],
    "_FPUSH": ["FPUSH"],
}
FLAG_ROUTINES = {"_FCMP", "_FCMPKEEP", "_FIS"}
MATH = {"floor_": ["FSTCW WORD @T", "FWAIT", "OR BYTE @T[1],4",
                   "FLDCW WORD @T", "FRNDINT", "AND BYTE @T[1],243",
                   "FLDCW WORD @T"],
        "ceil_": ["FSTCW WORD @T", "FWAIT", "OR BYTE @T[1],8",
                  "FLDCW WORD @T", "FRNDINT", "AND BYTE @T[1],243",
                  "FLDCW WORD @T"],
        "fabs_": ["FABS"], "sqrt_": ["FSQRT"],
        "log_": ["FLDLN2", "FXCH", "FYL2X"],
        "log10_": ["FLDLG2", "FXCH", "FYL2X"]}


def mix(*vals):
    h = hashlib.blake2b(digest_size=8)
    for v in vals:
        h.update(repr(v).encode())
        h.update(b"|")
    return int.from_bytes(h.digest(), "little")


# ----- reading the dialect --------------------------------------------------

class Line:
    __slots__ = ("no", "text", "seg", "label", "mnem", "ops", "field")

    def __init__(self, no, text, seg, label, mnem, field):
        self.no = no
        self.text = text
        self.seg = seg
        self.label = label
        if seg == "CSEG":
            mnem, field = unfuse(mnem, field)
        self.mnem = mnem
        self.field = field
        self.ops = split_operands(field)


def read_lines(text):
    """Line records of a file; the segment each line belongs to."""
    lines = []
    seg = None
    if "\x1a" in text:
        text = text[:text.index("\x1a")]     # the end mark
    for no, raw in enumerate(text.replace("\r\n", "\n").split("\n"), 1):
        raw = raw.replace("\t", " ").rstrip("\x1a")
        body = strip_comment(raw).rstrip()
        if not body.strip():
            continue
        label, mnem, field = split_fields(body)
        up = mnem.upper()
        if not label and up in ("CSEG", "DSEG", "ESEG"):
            seg = up
        lines.append(Line(no, raw, seg, label, mnem, field))
    return lines


IDENT_RE = re.compile(r"[A-Za-z_?$@.][A-Za-z0-9_?$@.]*")


class Source:
    """One file: its data lines, code lines, labels and header."""

    def __init__(self, text, name, large):
        self.name = name
        self.large = large
        self.lines = read_lines(text)
        self.code = []
        self.data = []
        self.code_labels = {}          # name -> Line
        self.data_labels = {}          # name -> (Line, unit)
        self.call_macro = None         # what _CALL stands for
        self.ret_macro = None
        for ln in self.lines:
            up = ln.mnem.upper()
            if up in ("CSEG", "DSEG", "ESEG") and not ln.label:
                continue
            if ln.seg == "CSEG":
                if up == "EQU" and ln.label in ("_CALL", "_RET"):
                    if ln.label == "_CALL":
                        self.call_macro = ln.field.strip().upper()
                    else:
                        self.ret_macro = ln.field.strip().upper()
                    continue
                if up in ("PUBLIC", "EXTRN"):
                    continue
                self.code.append(ln)
                if ln.label:
                    self.code_labels[ln.label.rstrip(":")] = ln
            else:
                if up in ("PUBLIC", "EXTRN") or not ln.mnem and \
                        not ln.label:
                    continue
                self.data.append(ln)
                if ln.label:
                    self.data_labels[ln.label.rstrip(":")] = \
                        (ln, UNIT.get(up, 0))
        self.functions = []
        for k, ln in enumerate(self.code):
            if ln.label and ln.mnem.upper() == "PUSH" and \
                    ln.field.strip().upper() == "BP":
                self.functions.append(ln.label.rstrip(":"))

    def function_lines(self, name):
        out = []
        inside = False
        starts = set(self.functions)
        for ln in self.code:
            lab = ln.label.rstrip(":")
            if lab in starts:
                inside = lab == name
            if inside:
                out.append(ln)
        return out


def is_constant_label(name):
    """String and real constants of the compiler: never written."""
    return bool(re.match(r"^(__\d*|_F\d*)$", name))


# ----- translation for the assembler ----------------------------------------

class Translator:
    """Writes the nasm text of one program: its code, the stubs of the
    routines it calls, and the data segment it runs on."""

    def __init__(self, src, data_src, large, cleanup, is_output):
        self.src = src
        self.data_src = data_src        # the data the program runs on
        self.large = large
        self.cleanup = cleanup if is_output else {}
        self.is_output = is_output
        self.out = []                   # (nasm text, dialect line or None)
        self.pool = {}                  # "@" constants: name -> index
        self.stubs = {}                 # (name, far) -> stub label
        self.extern_data = set()
        self.code_names = set(src.code_labels)
        self.data_names = set(data_src.data_labels)
        for name in src.data_labels:
            self.data_names.add(name)
        self.call_macro = src.call_macro or ("LCALL" if large else "CALL")
        self.ret_macro = src.ret_macro or ("LRET" if large else "RET")

    # symbols
    def sym(self, name):
        if name in self.code_names or name in self.data_names:
            return "$" + name
        # a name the file does not define: data outside the file
        self.extern_data.add(name)
        return "$" + name

    def seg_of(self, name):
        return CODE_SEG if name in self.code_names else DATA_SEG

    def expr(self, text, line):
        """An address expression: names, numbers, + - *."""
        out = []
        pos = 0
        t = text.strip()
        while pos < len(t):
            ch = t[pos]
            if ch in " +-*()":
                out.append(ch)
                pos += 1
                continue
            m = re.match(r"[0-9][0-9A-Fa-f]*[Hh]?", t[pos:])
            if m:
                out.append(m.group(0))
                pos += m.end()
                continue
            if ch in "'\"":
                end = t.find(ch, pos + 1)
                if end < 0:
                    raise Unsupported(line, "unterminated quote")
                out.append(t[pos:end + 1])
                pos = end + 1
                continue
            m = IDENT_RE.match(t, pos)
            if m:
                word = m.group(0)
                up = word.upper()
                if up in REG16 or up in REG8:
                    out.append(up)
                elif up == "OFFSET":
                    pass
                elif up == "DUP":
                    out.append(" dup ")
                else:
                    out.append(self.sym(word))
                pos = m.end()
                continue
            raise Unsupported(line, "cannot read the expression %r" % text)
        return "".join(out).strip()

    def pool_ref(self, name):
        if name not in self.pool:
            self.pool[name] = len(self.pool)
        return "tpxck_pool%d" % self.pool[name]

    def memory(self, text, line, keep_size=True):
        """A memory operand of the dialect in nasm's form."""
        t = text.strip()
        seg = ""
        m = re.search(r"\b([CDES]S):", t, re.I)
        if m:
            seg = m.group(1).upper() + ":"
            t = (t[:m.start()] + t[m.end():]).strip()
        size = ""
        m = re.match(r"^(BYTE|WORD|DWORD|QWORD|TBYTE)\b\s*(PTR\b)?\s*", t,
                     re.I)
        if m:
            size = SIZES[m.group(1).upper()]
            t = t[m.end():]
        name_part = t
        inside = []
        while "[" in name_part:
            a = name_part.index("[")
            b = name_part.index("]", a)
            inside.append(name_part[a + 1:b])
            name_part = name_part[:a] + name_part[b + 1:]
        parts = []
        if name_part.strip():
            parts.append(self.expr(name_part, line))
            if not size:
                ident = IDENT_RE.match(name_part.strip())
                if ident:
                    info = self.data_src.data_labels.get(ident.group(0))
                    unit = info[1] if info else 0
                    size = {1: "byte", 2: "word", 4: "dword",
                            8: "qword"}.get(unit, "")
        for part in inside:
            e = self.expr(part, line)
            if e:
                parts.append(e)
        addr = "+".join(parts).replace("+-", "-").replace("++", "+")
        if not addr:
            raise Unsupported(line, "an empty address")
        if not keep_size:
            size = ""
        return ("%s [%s%s]" % (size, seg, addr)).strip()

    def operand(self, text, line, mnem):
        t = text.strip()
        up = t.upper()
        if up in REG16 or up in REG8:
            return up
        m = re.match(r"^ST(?:\((\d)\))?$", up)
        if m:
            return "ST" + (m.group(1) or "0")
        if up.startswith("OFFSET "):
            return self.expr(t[7:], line)
        if up.startswith("SEG "):
            name = t[4:].strip()
            self.sym(name)
            return "0x%04X" % self.seg_of(name)
        if t.startswith("@"):
            body = re.sub(r"^@\s*(BYTE|WORD|DWORD|QWORD)?\s*", "", t,
                          flags=re.I).strip()
            second = False
            if body.endswith("+2"):
                body, second = body[:-2].strip(), True
            if "[" in body or not IDENT_RE.fullmatch(body):
                raise Unsupported(line, "an address form %r the checker "
                                  "cannot evaluate" % t)
            self.sym(body)
            ref = self.pool_ref(body)
            # the constant lives in the code, where no store reaches it
            if mnem in ("LES", "LDS"):
                return "[CS:%s]" % ref
            return "word [CS:%s%s]" % (ref, "+2" if second else "")
        if NUM_RE.match(t) or re.match(r"^'.'$", t) or \
                re.match(r"^[-+]?[0-9]", t):
            return self.expr(t, line)
        return self.memory(t, line, mnem not in ("LEA", "LES", "LDS"))

    # stubs
    def stub(self, name, far):
        key = (name, far)
        if key not in self.stubs:
            self.stubs[key] = "tpxck_stub%d" % len(self.stubs)
        return self.stubs[key]

    def call_target(self, op, far, line):
        t = op.strip()
        up = t.upper()
        if IDENT_RE.fullmatch(t) and up not in REG16:
            if t in self.code_names:
                return ("0x%04X:$%s" % (CODE_SEG, t)) if far else "$" + t
            lab = self.stub(t, far)
            return ("0x%04X:%s" % (CODE_SEG, lab)) if far else lab
        if up in REG16:
            if far:
                raise Unsupported(line, "a far call through a register")
            return up
        mem = self.memory(t, line, False)
        return ("far " if far else "word ") + mem

    def instruction(self, ln):
        """The nasm text of one code line (None: it makes no code)."""
        line = ln.no
        mnem = ln.mnem.upper()
        ops = ln.ops
        if mnem == "LINE":
            return None
        if mnem == "_CALL":
            mnem = self.call_macro
        if mnem == "_RET":
            mnem = self.ret_macro
        if mnem in ("CALL", "LCALL"):
            if len(ops) != 1:
                raise Unsupported(line, "a call needs one operand")
            return "call " + self.call_target(ops[0], mnem == "LCALL", line)
        if mnem in ("RET", "LRET"):
            r = "retf" if mnem == "LRET" else "ret"
            if ops:
                return "%s %s" % (r, self.expr(ops[0], line))
            return r
        if mnem in JUMP_READS or mnem == "JMP":
            if len(ops) != 1:
                raise Unsupported(line, "a jump needs one operand")
            t = re.sub(r"^(SHORT|NEAR)\s+", "", ops[0].strip(), flags=re.I)
            if t not in self.code_names:
                if mnem == "JMP" and t.upper() in REG16:
                    return "jmp " + t.upper()
                if mnem == "JMP" and ("[" in t or t.upper().startswith("WORD")):
                    return "jmp word " + self.memory(t, line, False)
                raise Unsupported(line, "a jump to %s, which the file does "
                                  "not define" % t)
            return "%s $%s" % (mnem.lower(), t)
        if mnem in ("DB", "DW", "DD"):
            return "%s %s" % (mnem.lower(), ", ".join(
                self.expr(o, line) for o in ops))
        if mnem in ("FSTSW", "FSTCW", "FINIT", "FCLEX", "FSTENV", "FSAVE"):
            # the assembler's WAIT prefix would make two instructions of one
            mnem = "FN" + mnem[1:]
        if mnem in FP_NOOPERAND and not ops:
            return "db " + FP_NOOPERAND[mnem]
        if mnem in FP_NO_WAIT:
            # One instruction per line: the emulator runs the 8087 in step,
            # so the wait that nasm would put in front changes nothing.
            mnem = FP_NO_WAIT[mnem]
        if mnem in ("FXCH", "FCOM", "FCOMP") and not ops:
            return mnem.lower() + " st1"
        if mnem in ("REP", "REPZ", "REPE", "REPNZ", "REPNE"):
            return "%s %s" % (mnem.lower(), ln.field.strip().lower())
        if mnem == "IMULI":
            mnem = "IMUL"
        if mnem == "ENTER":
            return "enter %s" % ", ".join(self.expr(o, line) for o in ops)
        if mnem in ("PUSH",) and ops and (NUM_RE.match(ops[0].strip()) or
                                         ops[0].upper().startswith("OFFSET")):
            return "push word " + self.operand(ops[0], line, mnem)
        if not re.match(r"^[A-Z][A-Z0-9]*$", mnem):
            raise Unsupported(line, "cannot read the mnemonic %r" % ln.mnem)
        return "%s %s" % (mnem.lower(), ", ".join(
            self.operand(o, line, mnem) for o in ops))

    def data_line(self, ln):
        line = ln.no
        mnem = ln.mnem.upper()
        label = ln.label.rstrip(":")
        lab = ("$%s: " % label) if label else ""
        if mnem == "EQU":
            return "$%s equ %s" % (label, self.expr(ln.field, line))
        if mnem == "EVEN":
            return lab + "align 2, db 0"
        if mnem in ("DB", "DW", "DD", "DQ", "DT"):
            items = []
            for o in ln.ops:
                ou = o.upper()
                if o == "?":
                    items.append("0")
                elif mnem == "DD" and IDENT_RE.fullmatch(o) and \
                        not NUM_RE.match(o):
                    # a far pointer: offset, then segment
                    return "%sdw %s, 0x%04X" % (lab, self.sym(o),
                                                 self.seg_of(o))
                elif ou.startswith("OFFSET "):
                    items.append(self.expr(o[7:], line))
                else:
                    items.append(self.expr(o, line))
            return "%s%s %s" % (lab, mnem.lower(), ", ".join(items))
        if mnem in ("RB", "RW", "RD", "RQ"):
            n = number(ln.field) * UNIT[mnem]
            return "%stimes %d db 0" % (lab, n)
        if not mnem and label:
            return lab.rstrip()
        # an instruction outside the code segment: its bytes
        return lab + self.instruction(ln)


    def translate_code(self):
        """The code lines in nasm's form: [(text, dialect line or None)]."""
        code = []
        for ln in self.src.code:
            if ln.label:
                code.append(("$%s:" % ln.label.rstrip(":"), None))
            if not ln.mnem:
                continue
            if ln.mnem.upper() == "LINE":
                code.append(("tpxck_line%d:" % ln.no, ln.no))
                continue
            if ln.mnem.upper() == "EVEN":
                code.append(("tpxck_even%d: align 2, nop" % ln.no, ln.no))
                continue
            code.append(("tpxck_l%d: %s" % (ln.no, self.instruction(ln)),
                         ln.no))
        self.code_text = code
        for ln in self.data_src.data:
            self.data_line(ln)          # the names data lines use
        self.stub_text = self.stub_bodies()

    # ----- stubs ------------------------------------------------------------
    def stub_line(self, text):
        text = text.replace("@T", "tpxck_ftemp")
        text = text.replace("@M ", "ES:" if self.large else "")
        parts = text.split(None, 1)
        ln = Line(0, " " + text, "CSEG", "", parts[0],
                  parts[1] if len(parts) > 1 else "")
        return self.instruction(ln)

    def stub_kind(self, name):
        if name == "_HELP_":
            return "help"
        if name == "_SWITCH":
            return "switch"
        if name in LIBRARY:
            small, big = LIBRARY[name]
            body = small if not self.large else (small if big is None else
                                                 big)
            if body:
                return "library"
        if name in FLOAT:
            return "float"
        if name in MATH:
            return "math"
        return "python"

    def stub_bodies(self):
        self.data_names.add("tpxck_ftemp")
        out = []
        self.stub_kinds = {}
        for (name, far), lab in sorted(self.stubs.items(),
                                       key=lambda kv: kv[1]):
            kind = self.stub_kind(name)
            self.stub_kinds[lab] = (name, far, kind)
            a = 6 if far else 4
            ret = "retf" if far else "ret"
            n = self.cleanup.get(name)
            if n:
                ret += " %d" % n
            out.append("%s:" % lab)
            if kind in ("help", "python"):
                out.append(" " + ret)
            elif kind == "switch":
                out += [" pop bx"] + ([" pop cx"] if far else []) + [
                    " mov cx,[cs:bx]", " add bx,2",
                    ".l: jcxz .d", " cmp ax,[cs:bx]", " je .h",
                    " add bx,4", " dec cx", " jmp .l",
                    ".h: jmp word [cs:bx+2]", ".d: jmp word [cs:bx]"]
            elif kind == "library":
                small, big = LIBRARY[name]
                body = small if not self.large else (small if big is None
                                                     else big)
                if body == ["SHOWSP"]:
                    out += [" mov ax,sp", " add ax,%d" % (a - 2), " " + ret]
                    continue
                out += [" push bp", " mov bp,sp"]
                k = 0
                for text in body:
                    if text.startswith("POP "):
                        out.append(" mov %s,[bp+%d]" % (text[4:], a + k))
                        k += 2
                    else:
                        out.append(" " + self.stub_line(text))
                out += [" pop bp", " " + ret]
            elif kind == "float":
                body = FLOAT[name]
                if body == ["FPUSH"]:
                    if far:
                        out += [" push bp", " mov bp,sp", " sub sp,8",
                                " push ax", " mov ax,[bp+2]",
                                " mov [bp-6],ax", " mov ax,[bp+4]",
                                " mov [bp-4],ax", " mov ax,[bp]",
                                " mov [bp-8],ax", " pop ax",
                                " fstp qword [bp-2]", " pop bp", " retf"]
                    else:
                        out += [" push bp", " mov bp,sp", " sub sp,8",
                                " push ax", " mov ax,[bp+2]",
                                " mov [bp-6],ax", " mov ax,[bp]",
                                " mov [bp-8],ax", " pop ax",
                                " fstp qword [bp-4]", " pop bp", " ret"]
                    continue
                out += [" " + self.stub_line(t) for t in body]
                out.append(" " + ret)
            elif kind == "math":
                out += [" push bp", " mov bp,sp",
                        " fld qword [bp+%d]" % a]
                out += [" " + self.stub_line(t) for t in MATH[name]]
                out += [" pop bp", " " + ret]
        return out

    def program(self, externs, extras):
        """The whole nasm text and, per nasm line, its dialect line."""
        # the return address the function is given: the same in both
        # programs, at the start of the code
        out = [("bits 16", None),
               ("section code vstart=0 align=16", None),
               ("tpxck_trap: hlt", None)]
        out += self.code_text
        out.append(("tpxck_stubs:", None))
        out += [(t, None) for t in self.stub_text]
        for name, k in sorted(self.pool.items(), key=lambda kv: kv[1]):
            out.append(("tpxck_pool%d: dw $%s, 0x%04X" % (
                k, name, self.seg_of(name)), None))
        out.append(("tpxck_stubs_end:", None))
        out.append(("section data follows=code vstart=0x%X align=16" %
                    DATA_BASE, None))
        for ln in self.data_src.data:
            out.append((self.data_line(ln), ln.no))
        out.append(("tpxck_extern:", None))
        for name in externs:
            out.append(("$%s: times 16 db 0" % name, None))
        out.append(("tpxck_vars_end:", None))
        for ln in extras:
            out.append((self.data_line(ln), ln.no))
        out.append(("align 2, db 0", None))
        out.append(("tpxck_scratch:", None))
        out.append(("tpxck_ftemp: times 16 db 0", None))
        out.append(("tpxck_data_end:", None))
        return out


def assemble(nasm_lines, workdir, tag, src_name):
    """Assembles with nasm; gives (image, symbols {name: (section, off)})."""
    base = os.path.join(workdir, tag)
    with open(base + ".nasm", "w") as f:
        f.write("[map symbols %s.map]\n" % base)
        for text, _ in nasm_lines:
            f.write(text + "\n")
    p = subprocess.run(["nasm", "-f", "bin", "-o", base + ".bin",
                        base + ".nasm"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        for msg in p.stderr.splitlines():
            m = re.match(r".*?:(\d+): (?:error|fatal): (.*)", msg)
            if m:
                k = int(m.group(1)) - 2      # the map line comes first
                no = nasm_lines[k][1] if 0 <= k < len(nasm_lines) else None
                raise Unsupported(no, "the assembler says: " + m.group(2))
        raise Unsupported(None, "the assembler failed: " + p.stderr.strip())
    with open(base + ".bin", "rb") as f:
        image = f.read()
    symbols = {}
    section = None
    real = {}
    with open(base + ".map") as f:
        for row in f:
            m = re.match(r"^---- Section (\w+)", row)
            if m:
                section = m.group(1)
                continue
            m = re.match(r"^\s+([0-9A-F]+)\s+([0-9A-F]+)\s+(\S+)$", row)
            if m and section:
                r, v, name = int(m.group(1), 16), int(m.group(2), 16), \
                    m.group(3)
                symbols[name] = (section, v)
                symbols["$" + name] = (section, v)
                real.setdefault(section, r - v)
    code_len = symbols["tpxck_stubs_end"][1]
    data_file = real.get("data")
    if data_file is None:
        data_file = len(image)
    data_start = data_file + DATA_BASE if "data" in real else len(image)
    return image[:code_len], image[data_start:], symbols


# ----- what one instruction means to the checker -----------------------------

class Info:
    """The judgement data of one instruction line: flags it reads and how
    it leaves them; registers it reads and writes (for the input's
    register conventions)."""

    __slots__ = ("no", "mnem", "ops", "reads", "writes", "fread", "effect",
                 "bits", "call", "far", "target", "line_before", "text",
                 "next_off", "cleans", "indirect", "wordstring",
                 "es_operand")

    def __init__(self):
        self.reads = set()
        self.writes = set()
        self.fread = ""
        self.effect = "none"
        self.bits = 16
        self.call = None
        self.far = False
        self.target = None
        self.line_before = False
        self.cleans = None
        self.indirect = False
        self.wordstring = False
        self.es_operand = None      # an operand addressed through ES


def regs_of(op):
    """Registers an operand names: (as a register, in its address)."""
    up = op.upper().strip()
    if up in REG16 or up in REG8:
        return up, set()
    inner = set()
    for m in re.finditer(r"\b(BX|SI|DI|BP)\b", up):
        inner.add(m.group(1))
    m = re.search(r"\b(ES):", up)
    if m:
        inner.add("ES")
    return None, inner


def halves(reg):
    if reg in HALVES:
        return set(HALVES[reg])
    if reg in REG8:
        return {reg}
    if reg in ("SI", "DI", "ES"):
        return {reg}
    return set()


DEST_ONLY = {"MOV", "LEA", "LES", "LDS", "POP", "IN"}
ARITH = {"ADD", "ADC", "SUB", "SBB", "CMP", "NEG"}
LOGIC = {"AND", "OR", "XOR", "TEST"}
SHIFTS = {"SHL", "SAL", "SHR", "SAR"}
ROTATES = {"ROL", "ROR", "RCL", "RCR"}


def byte_operand(op):
    up = op.upper().strip()
    return up in REG8 or up.startswith("BYTE") or \
        bool(re.match(r"^[CDES]S:\s*BYTE", up))


def make_info(ln, src, call_macro, ret_macro):
    i = Info()
    i.no = ln.no
    i.text = ln.text.strip()
    m = ln.mnem.upper()
    if m == "_CALL":
        m = call_macro
    if m == "_RET":
        m = ret_macro
    if m == "IMULI":
        m = "IMUL"
    ops = ln.ops
    i.mnem = m
    i.ops = ops
    for op in ops:
        if re.match(r"^\s*ES:", op, re.I):
            i.es_operand = op
    if re.match(r"^(CMPS|SCAS)[BW]$", m) or \
            m == "REP" and ops and re.match(r"^\s*(CMPS|SCAS)", ops[0], re.I):
        i.es_operand = "ES:BYTE [DI]"
    i.wordstring = bool(re.match(r"^(MOVS|STOS|LODS|CMPS|SCAS)W$",
                                 (ln.field.strip().upper()
                                  if m.startswith("REP") else m)))
    if ops and any(byte_operand(o) for o in ops[:2]):
        i.bits = 8
    if m in ("CALL", "LCALL"):
        i.call = ops[0].strip() if ops else ""
        i.far = m == "LCALL"
        i.effect = "call"
        i.indirect = not IDENT_RE.fullmatch(i.call) or \
            i.call.upper() in REG16
        return i
    if m in ("RET", "LRET"):
        i.effect = "ret"
        return i
    if m in JUMP_READS:
        i.fread = JUMP_READS[m]
        i.target = re.sub(r"^(SHORT|NEAR)\s+", "", ops[0].strip(),
                          flags=re.I) if ops else None
        if m in ("JCXZ", "LOOP", "LOOPZ", "LOOPE", "LOOPNZ", "LOOPNE"):
            i.reads.add("CX")
            if m != "JCXZ":
                i.writes.add("CX")
        return i
    if m == "JMP":
        t = re.sub(r"^(SHORT|NEAR)\s+", "", ops[0].strip(),
                   flags=re.I) if ops else ""
        i.indirect = not IDENT_RE.fullmatch(t) or t.upper() in REG16
        return i
    # registers read and written
    self_op = m in ("XOR", "SUB") and len(ops) == 2 and \
        ops[0].strip().upper() == ops[1].strip().upper() and \
        regs_of(ops[0])[0] is not None
    for k, op in enumerate(ops[:3]):
        reg, inner = regs_of(op)
        if self_op:
            i.writes.add(reg)
            continue
        i.reads |= inner
        if reg:
            if k == 0 and m in DEST_ONLY:
                i.writes.add(reg)
            else:
                i.reads.add(reg)
                if k == 0 and m not in ("CMP", "TEST", "PUSH", "OUT"):
                    i.writes.add(reg)
            if m == "XCHG":
                i.writes.add(reg)
    if m in ("LES", "LDS"):
        i.writes.add("ES" if m == "LES" else "DS")
    if m in ("MUL", "IMUL", "DIV", "IDIV") and len(ops) == 1:
        i.reads.add("AL" if i.bits == 8 and m in ("MUL", "IMUL") else "AX")
        if m in ("DIV", "IDIV") and i.bits == 16:
            i.reads.add("DX")
        i.writes.add("AX")
        if i.bits == 16:
            i.writes.add("DX")
    if m == "IMUL" and len(ops) == 3:
        reg = ops[0].strip().upper()
        i.reads.discard(reg)
        i.writes.add(reg)
    if m == "CWD":
        i.reads.add("AX")
        i.writes.add("DX")
    if m == "CBW":
        i.reads.add("AL")
        i.writes.add("AX")
    if m == "SAHF":
        i.reads.add("AH")
    if m == "LAHF":
        i.writes.add("AH")
    if m in ("REP", "REPZ", "REPE", "REPNZ", "REPNE"):
        s = ln.field.strip().upper()
        i.reads |= {"CX", "DI", "ES"}
        i.writes |= {"CX", "DI"}
        if s.startswith("MOVS") or s.startswith("CMPS"):
            i.reads.add("SI")
            i.writes.add("SI")
        elif s.startswith("STOS") or s.startswith("SCAS"):
            i.reads.add("AL" if s.endswith("B") else "AX")
        elif s.startswith("LODS"):
            i.reads.add("SI")
        if s.startswith("CMPS") or s.startswith("SCAS"):
            i.effect = "repcmp"
            i.fread = ""
        return i
    if m in ("MOVSB", "MOVSW", "CMPSB", "CMPSW"):
        i.reads |= {"SI", "DI", "ES"}
        i.writes |= {"SI", "DI"}
    if m in ("STOSB", "STOSW", "SCASB", "SCASW"):
        i.reads |= {"DI", "ES", "AL" if m.endswith("B") else "AX"}
        i.writes.add("DI")
    if m in ("LODSB", "LODSW"):
        i.reads.add("SI")
        i.writes |= {"SI", "AL" if m.endswith("B") else "AX"}
    if m == "XLAT":
        i.reads |= {"AL", "BX"}
        i.writes.add("AL")
    if m == "IN":
        i.writes.discard("DX")
    # flags
    if m in ARITH:
        i.effect = "all"
        if m in ("ADC", "SBB"):
            i.fread = "C"
    elif m in ("INC", "DEC"):
        i.effect = "incdec"
    elif m in LOGIC:
        i.effect = "logic"
    elif m in ("MUL", "IMUL"):
        i.effect = "mul"
    elif m in ("DIV", "IDIV"):
        i.effect = "undef"
    elif m in SHIFTS or m in ROTATES:
        i.effect = "shift"
        if m in ("RCL", "RCR"):
            i.fread = "C"
    elif m in ("CMPSB", "CMPSW", "SCASB", "SCASW"):
        i.effect = "all"
    elif m == "SAHF":
        i.effect = "sahf"
    elif m in ("CLC", "STC"):
        i.effect = "carry"
    elif m == "CMC":
        i.effect = "carry"
        i.fread = "C"
    elif m == "POPF":
        i.effect = "defall"
    elif m == "PUSHF":
        i.fread = "CPAZSO"
    elif m == "LAHF":
        i.fread = "CPAZS"
    elif m in ("INT", "INTO", "IRET", "HLT"):
        i.effect = "undef"
    elif m in ("DB", "DW"):
        i.effect = "bytes"
    elif m in ("MOV", "LEA", "LES", "LDS", "PUSH", "POP", "XCHG", "NOT",
               "CBW", "CWD", "NOP", "IN", "OUT", "XLAT", "CLD", "STD",
               "CLI", "STI", "MOVSB", "MOVSW", "STOSB", "STOSW", "LODSB",
               "LODSW", "ENTER", "LEAVE", "WAIT", "FWAIT", "LINE") or \
            m.startswith("F"):
        i.effect = "none"
    else:
        i.effect = "undef"
    return i


def routine_writes(name, large):
    """The registers a run-time routine that the checker runs as real code
    writes (None for one it does not know, which may answer in any).  A
    routine's code hands back only what it loads: _outb_ leaves SI as it
    was, so SI after it is no result of the routine's."""
    if name in LIBRARY:
        small, big = LIBRARY[name]
        body = small if not large else (small if big is None else big)
        if body:
            written = set()
            for text in body:
                if text == "SHOWSP":
                    text = "MOV AX,SP"
                parts = text.split(None, 1)
                ln = Line(0, text, "CSEG", "", parts[0],
                          parts[1] if len(parts) > 1 else "")
                written |= set(make_info(ln, None, "CALL", "RET").writes)
            return written
    if name in FLOAT:
        return {"AX", "DX"} if name in ("_FSTOREL", "_FNOT") else set()
    return None


def return_registers(src, large):
    """For each return of the input (by line number): the result registers
    (AX, DX, and with +B SI and ES) that every path reaching it loaded.  At
    a label that jumps reach the paths merge; at a compiler label (no
    leading "_") the values go on but no later jump hands them on; a loop
    head carries nothing; a LINE ends every value."""
    halves2 = {"AX": ("AL", "AH"), "DX": ("DL", "DH")}
    every = {"AL", "AH", "DL", "DH", "SI", "ES"}
    entries = set(src.functions)
    code = [ln for ln in src.code]
    index = {}
    for k, ln in enumerate(code):
        if ln.label:
            index[ln.label.rstrip(":")] = k
    jumped = set()
    for ln in code:
        m = ln.mnem.upper()
        if (m in JUMP_READS or m == "JMP") and ln.ops:
            jumped.add(re.sub(r"^(SHORT|NEAR)\s+", "", ln.ops[0].strip(),
                              flags=re.I))
    defined, snaps, reachable, result = set(), {}, True, {}
    barrier = set()

    def note(target, state):
        state = state - barrier
        if target in snaps:
            snaps[target] &= state
        else:
            snaps[target] = set(state)

    def load(reg):
        for h in halves2.get(reg, (reg,)):
            barrier.discard(h)
        if reg in halves2:
            defined.update(halves2[reg])
        elif reg in every:
            defined.add(reg)

    for k, ln in enumerate(code):
        name = ln.label.rstrip(":")
        if name in entries:
            defined, snaps, reachable = set(), {}, True
            barrier = set()
        elif name:
            came = [snaps.pop(name)] if name in snaps else []
            if came:
                merged = came[0]
                defined = (defined & merged) if reachable else set(merged)
                barrier &= defined
                if not name.startswith("_"):
                    barrier = set(defined)
            elif not reachable or name in jumped:
                defined = set()
            reachable = True
        if not reachable or not ln.mnem:
            continue
        m = ln.mnem.upper()
        ops = [o.strip().upper() for o in ln.ops]
        if m == "_CALL":
            m = "CALL"
        if m in ("_RET", "LRET"):
            m = "RET"
        if m == "LINE":
            defined = set()
        elif m in ("MOV", "LEA", "LES", "POP") and ops:
            load(ops[0])
            if m == "LES":
                load("ES")
        elif m in ("XOR", "SUB") and len(ops) == 2 and ops[0] == ops[1]:
            load(ops[0])
        elif m in ("MUL", "IMUL", "DIV", "IDIV") and len(ops) == 1:
            load("AX")
            if not byte_operand(ops[0]):
                load("DX")
        elif m == "CWD":
            load("DX")
        elif m == "CBW":
            load("AX")
        elif m in ("CALL", "LCALL"):
            target = ops[0] if ops else ""
            if target == "_SWITCH":
                j = k + 1
                labels = []
                while j < len(code) and code[j].mnem.upper() == "DW":
                    labels += [o.strip() for o in code[j].ops
                               if IDENT_RE.fullmatch(o.strip()) and
                               not NUM_RE.match(o.strip())]
                    j += 1
                for lab in labels:
                    note(lab, set())
                defined = set()
                reachable = False
            elif target.startswith("_"):
                written = routine_writes(ln.ops[0].strip(), large)
                if written is None:
                    defined = set(every)
                else:
                    for r in written:
                        load(r)
            else:
                defined = {"AL", "AH", "DL", "DH"}
                if large:
                    defined |= {"SI", "ES"}
        elif m in JUMP_READS or m == "JMP":
            t = re.sub(r"^(SHORT|NEAR)\s+", "", ln.ops[0].strip(),
                       flags=re.I) if ln.ops else ""
            if index.get(t, -1) > k:
                note(t, defined)
            elif m != "JMP":
                defined = set()
            if m == "JMP":
                reachable = False
        elif m == "RET":
            regs = {r for r in ("SI", "ES") if r in defined}
            regs |= {w for w, hs in halves2.items()
                     if all(h in defined for h in hs)}
            result[ln.no] = regs
            reachable = False
    return result


# ----- running a program -----------------------------------------------------

class Stop(Exception):
    pass


class Program:
    """One assembled program on one emulator instance."""

    def __init__(self, src, tr, image, data, symbols, is_output, large,
                 cleanup):
        self.src = src
        self.tr = tr
        self.is_output = is_output
        self.large = large
        self.cleanup = cleanup if is_output else {}
        self.symbols = symbols
        self.code = image
        self.data = data
        self.sym = {n: v for n, (s, v) in symbols.items()}
        self.trap = self.sym["tpxck_trap"]
        self.vars_end = self.sym["tpxck_vars_end"]
        self.scratch = self.sym["tpxck_scratch"]
        self.data_end = self.sym["tpxck_data_end"]
        self.mask_hi = self.data_end + 16     # set for both by the check
        self.stub_lo = self.sym["tpxck_stubs"]
        self.stub_hi = self.sym["tpxck_stubs_end"]
        self.stub_at = {}
        for lab, (name, far, kind) in tr.stub_kinds.items():
            self.stub_at[self.sym[lab]] = (name, far, kind)
        self.info = {}
        self.line_offs = set()
        by_no = {ln.no: ln for ln in src.code}
        self.even_offs = set()
        for name, v in self.sym.items():
            m = re.match(r"^tpxck_line(\d+)$", name)
            if m:
                self.line_offs.add(v)
            if name.startswith("tpxck_even"):
                self.even_offs.add(v)
        for name, v in self.sym.items():
            m = re.match(r"^tpxck_l(\d+)$", name)
            if m:
                ln = by_no[int(m.group(1))]
                inf = make_info(ln, src, tr.call_macro, tr.ret_macro)
                inf.line_before = v in self.line_offs
                if inf.target is not None:
                    inf.target = self.sym.get("$" + inf.target,
                                              self.sym.get(inf.target))
                self.info[v] = inf
        offs = sorted(self.info)
        for k, off in enumerate(offs):
            nxt = offs[k + 1] if k + 1 < len(offs) else self.trap
            self.info[off].next_off = nxt
        # the words of data the stubs of program functions may store
        self.word_vars = []
        for name, (ln, unit) in tr.data_src.data_labels.items():
            if unit == 2 and not is_constant_label(name) and \
                    ("$" + name) in self.sym:
                self.word_vars.append(self.sym["$" + name])
        self.word_vars.sort()
        self.returns = return_registers(src, large) if not is_output else {}
        self.uses_fpu = any(i.mnem.startswith("F") and i.mnem != "FWAIT"
                            for i in self.info.values()) or \
            any(k in ("float", "math") for _, _, k in self.stub_at.values())
        self.uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        uc = self.uc
        uc.mem_map(0, 0xE0000, unicorn.UC_PROT_READ | unicorn.UC_PROT_WRITE)
        uc.mem_map(0xE0000, 0x20000, unicorn.UC_PROT_READ |
                   unicorn.UC_PROT_EXEC)
        uc.mem_write(CODE_SEG * 16, bytes(image))
        base = CODE_SEG * 16
        uc.hook_add(unicorn.UC_HOOK_CODE, self.on_code, begin=base,
                    end=base + 0xFFFF)
        # (no memory-write hook: with one, the emulator computes the carry
        # of a shift of memory by CL wrongly; memory is compared by
        # segments instead)
        uc.hook_add(unicorn.UC_HOOK_INTR, self.on_intr)
        uc.hook_add(unicorn.UC_HOOK_INSN, self.on_in, None, 1, 0,
                    X.UC_X86_INS_IN)
        uc.hook_add(unicorn.UC_HOOK_INSN, self.on_out, None, 1, 0,
                    X.UC_X86_INS_OUT)

    def offset_of(self, name):
        return self.sym.get("$" + name)

    # ----- hooks ---------------------------------------------------------
    def on_intr(self, uc, intno, user):
        self.stop = ("fault", "divide" if intno == 0 else "interrupt %d" %
                     intno)
        uc.emu_stop()

    def on_in(self, uc, port, size, user):
        n = self.port_reads.get(port, 0)
        self.port_reads[port] = n + 1
        v = mix(self.seed, "in", port, n) & (0xFF if size == 1 else 0xFFFF)
        self.events.append(("in", port, size, v, len(self.trace)))
        return v

    def on_out(self, uc, port, size, value, user):
        self.events.append(("out", port, size, value, len(self.trace)))

    def reg(self, name):
        return self.uc.reg_read(UREG[name])

    def set_reg(self, name, v):
        self.uc.reg_write(UREG[name], v & 0xFFFF)

    def void(self, why):
        self.stop = ("void", why) if not self.is_output else \
            ("miscompile", why)
        self.uc.emu_stop()
        raise Stop()

    def reads_code(self, operand, reg):
        """Whether the operand, addressed through ES with the registers
        `reg` gives, lies in the code: DS and SS name the data and the
        stack, but ES may hold a segment that is anything, and the code
        there is what the optimizer changes."""
        text = operand.strip()
        k = text.upper().find("ES:")
        text = text[k + 3:].lstrip() if k >= 0 else text
        size = 2
        for word, n in (("BYTE", 1), ("QWORD", 8), ("DWORD", 4),
                        ("TBYTE", 10), ("WORD", 2)):
            if text.upper().startswith(word + " "):
                size = n
                text = text[len(word):]
                break
        off = 0
        for sign, term in re.findall(r"([+-]?)\s*([^+\-\[\]\s]+)",
                                     text.replace("[", "+").replace("]", "")):
            if term.upper() in ("BX", "SI", "DI", "BP"):
                v = reg(term.upper())
            elif NUM_RE.match(term):
                v = number(term)
            else:
                v = self.sym.get("$" + term)
                if v is None:
                    return False
            off += -v if sign == "-" else v
        lo = reg("ES") * 16 + (off & 0xFFFF)
        return lo + size > CODE_SEG * 16 and lo < 0x100000

    def stub_reads_code(self, body, sp, rs):
        """The same for the lines of a routine's expansion, its POPs
        taking the argument words in order."""
        regs = {}
        k = 0
        for text in body:
            if text.startswith("POP "):
                regs[text[4:]] = self.read_word(self.reg("SS"),
                                                sp + rs + 2 * k)
                k += 1
            elif "ES:" in text or "@M" in text:
                op = text.replace("@M ", "ES:").split(None, 1)[1]
                op = [o for o in op.split(",") if "ES:" in o][0]
                if self.reads_code(op, lambda r: regs.get(r, self.reg(r))):
                    return True
        return False

    def on_code(self, uc, address, size, user):
        if self.stop:
            return
        try:
            self.step(address - CODE_SEG * 16)
        except Stop:
            pass

    def step(self, off):
        self.steps += 1
        if self.steps > self.cap:
            self.stop = ("cap",)
            self.uc.emu_stop()
            raise Stop()
        if self.help_fix:
            # the return address of _HELP_ is not left below the stack
            self.uc.mem_write(*self.help_fix)
            self.help_fix = None
        # what the previous instruction left
        if self.pending:
            kind, val = self.pending
            self.pending = None
            if kind == "imul":
                of = bool(self.reg("FLAGS") & FLAG_BIT["O"])
                self.dx_imul = True
                self.dx_overflow = of
            elif kind == "jcc" and off == val:
                # a backward jump not taken: out of a loop
                self.stale_all()
        if off == self.trap:
            return
        inf = self.info.get(off)
        if inf is None:
            if off in self.stub_at:
                self.enter_stub(off)
                return
            if self.stub_lo <= off < self.stub_hi or off in self.even_offs:
                return
            self.stop = ("wild", "jumped to %04X, no instruction of the "
                         "file" % off)
            self.uc.emu_stop()
            raise Stop()
        self.trace.append(inf.no)
        if inf.wordstring and (self.reg("DI") == 0xFFFF or
                               self.reg("SI") == 0xFFFF):
            # a word at offset FFFF: the 8086 wraps it within the segment,
            # the emulated processor does not
            self.stop = ("void", "a word string operation at offset FFFF")
            self.uc.emu_stop()
            raise Stop()
        if inf.es_operand and self.reads_code(inf.es_operand, self.reg):
            self.void("line %d reads the code as data" % inf.no)
        if inf.indirect and not self.is_output:
            # code addresses differ between the two programs: a jump or
            # call through a register or memory means nothing to compare
            self.void("an indirect jump or call (line %d)" % inf.no)
        if inf.line_before:
            # a statement hands on neither registers nor flags
            self.stale_all()
            self.undef = set(ALL_FLAGS)
        # flags read
        if inf.fread:
            bad = [f for f in inf.fread if f in self.undef]
            if bad and inf.effect == "shift" and self.count(inf) == 0:
                bad = []
            if bad:
                self.void("%s reads the undefined flag %s (line %d)" % (
                    inf.mnem, "".join(sorted(bad)) + "F", inf.no))
        # registers read (the input's conventions)
        if not self.is_output:
            for r in inf.reads:
                for h in halves(r):
                    if h in self.stale:
                        self.void("line %d reads %s, which holds no value "
                                  "there" % (inf.no, r))
                if r in ("DX", "DL", "DH") and self.dx_overflow:
                    self.void("line %d reads DX after an IMUL that "
                              "overflowed" % inf.no)
            for r in inf.writes:
                self.stale -= halves(r)
                if r == "DX":
                    self.dx_imul = self.dx_overflow = False
        self.flag_effect(inf)
        if inf.effect == "call":
            self.undef = set(ALL_FLAGS)
            if inf.call in self.tr.code_names:
                # into a function of the file: it starts afresh
                self.stale_all()
                self.depth += 1
        elif inf.effect == "ret" and self.depth == 0:
            self.ret_line = inf.no
            if self.read_word(self.reg("SS"), self.reg("SP")) != self.trap:
                self.void("line %d returns to an address that is not the "
                          "caller's" % inf.no)
        elif inf.effect == "ret" and self.depth > 0:
            # back from a function of the file: AX and DX hold what it
            # left there, no other register holds a value
            self.depth -= 1
            self.undef = set(ALL_FLAGS)
            if not self.is_output:
                self.stale |= {"BL", "BH", "CL", "CH", "DI"}
                if not self.large:
                    self.stale |= {"SI", "ES"}
                # nor those of its results that this return does not hand
                # back (not loaded on every path into it)
                loaded = self.returns.get(inf.no)
                if loaded is not None:
                    for r in ("AX", "DX", "SI", "ES"):
                        if r not in loaded:
                            self.stale |= halves(r)
                if self.dx_imul:
                    self.stale |= halves("DX")
        if inf.target is not None and inf.mnem in JUMP_READS and \
                inf.target < off:
            self.pending = ("jcc", inf.next_off)
        if inf.mnem == "IMUL" and len(inf.ops) == 1 and inf.bits == 16 \
                and not self.is_output:
            self.pending = ("imul", None)

    def stale_all(self):
        if not self.is_output:
            for r in GENERAL:
                self.stale |= halves(r)

    def count(self, inf):
        if len(inf.ops) < 2:
            return 1
        c = inf.ops[1].strip().upper()
        if c == "CL":
            return self.reg("CX") & 0xFF
        try:
            return number(c)
        except ValueError:
            return 1

    def flag_effect(self, inf):
        e = inf.effect
        u = self.undef
        if e == "all" or e == "defall":
            u.clear()
        elif e == "incdec":
            u -= set("PAZSO")
        elif e == "logic":
            u -= set("CPZSO")
            u.add("A")
        elif e == "mul":
            u -= set("CO")
            u |= set("PAZS")
        elif e == "undef":
            u |= ALL_FLAGS
        elif e == "sahf":
            u -= set("CPAZS")
        elif e == "carry":
            u.discard("C")
        elif e == "repcmp":
            if self.reg("CX"):
                u.clear()
        elif e == "shift":
            n = self.count(inf)
            if n > 31:
                self.void("a shift count of %d (line %d)" % (n, inf.no))
            if n == 0:
                return
            bits = inf.bits
            if inf.mnem in SHIFTS:
                u -= set("CPZS")
                u.add("A")
                if n >= bits and inf.mnem != "SAR":
                    u.add("C")
            else:
                u.discard("C")
            if n == 1:
                u.discard("O")
            else:
                u.add("O")
        elif e == "bytes":
            self.bytes_effect(inf)

    def bytes_effect(self, inf):
        """80186 instructions written as data bytes."""
        off = None
        for o, i in self.info.items():
            if i is inf:
                off = o
                break
        code = self.code
        k = off
        if k < len(code) and code[k] == 0x26:
            k += 1
        op = code[k] if k < len(code) else 0
        if op in (0xC0, 0xC1):
            modrm = code[k + 1]
            mod, rm = modrm >> 6, modrm & 7
            disp = {0: 2 if rm == 6 else 0, 1: 1, 2: 2, 3: 0}[mod]
            n = code[k + 2 + disp]
            group = (modrm >> 3) & 7
            bits = 8 if op == 0xC0 else 16
            if group in (2, 3) and n and "C" in self.undef:
                self.void("RCL/RCR reads the undefined flag CF")
            if n == 0:
                return
            if group in (4, 5, 7, 6):
                self.undef -= set("CPZS")
                self.undef.add("A")
                if n >= bits and group != 7:
                    self.undef.add("C")
            else:
                self.undef.discard("C")
            if n == 1:
                self.undef.discard("O")
            else:
                self.undef.add("O")
        elif op in (0x69, 0x6B):
            self.undef -= set("CO")
            self.undef |= set("PAZS")
        elif op in (0x68, 0x6A, 0xC8, 0xC9):
            pass
        else:
            self.undef |= ALL_FLAGS

    # ----- stubs -----------------------------------------------------------
    def enter_stub(self, off):
        name, far, kind = self.stub_at[off]
        if kind == "help":
            a = self.reg("SS") * 16 + self.reg("SP")
            seg = self.reg("SS")
            img = self.images.get(seg)
            if img is not None:
                k = a - seg * 16
                self.help_fix = (a, bytes(img[k:k + (4 if far else 2)]))
            return
        self.undef = set(ALL_FLAGS)
        if kind in ("library", "float"):
            body = FLOAT.get(name) if kind == "float" else (
                LIBRARY[name][1] if self.large and LIBRARY[name][1]
                else LIBRARY[name][0])
            # (the 8087 code addresses through ES in the large model only)
            if (self.large or kind == "library") and self.stub_reads_code(
                    body, self.reg("SP"), 4 if far else 2):
                self.void("%s reads the code as data" % name)
        if kind in ("library", "float", "math"):
            if name in FLAG_ROUTINES:
                self.undef = {"O"}
            if name in FLAG_ROUTINES or name == "_FNOT":
                if any(self.fp_nan(k) for k in range(2 if name in (
                        "_FCMP", "_FCMPKEEP") else 1)):
                    self.stop = ("void", "a compare of a NaN (unordered)")
                    self.uc.emu_stop()
                    raise Stop()
            if not self.is_output:
                if kind == "library":
                    for text in (LIBRARY[name][1] if self.large and
                                 LIBRARY[name][1] else LIBRARY[name][0]):
                        if text == "SHOWSP":
                            text = "MOV AX,SP"
                        parts = text.split(None, 1)
                        ln = Line(0, text, "CSEG", "", parts[0],
                                  parts[1] if len(parts) > 1 else "")
                        for r in make_info(ln, None, "CALL", "RET").writes:
                            self.stale -= halves(r)
                if name in ("_FSTOREL", "_FNOT"):
                    self.stale -= halves("AX") | halves("DX")
            return
        if kind == "switch":
            self.stale_all()
            return
        # a program function or a run-time routine the checker does not know
        sp = self.reg("SP")
        ss = self.reg("SS")
        rs = 4 if far else 2
        ret_ip = self.read_word(ss, sp)
        k = len(self.calls)
        nbytes = None
        regs = {}
        if self.is_output:
            if k < len(self.input_calls) and self.input_calls[k][0] == name:
                nbytes = self.input_calls[k][1]
                regs_in = self.input_calls[k][3]
                regs = {r: self.reg(r) for r in regs_in}
        else:
            nxt = self.info.get(ret_ip)
            if nxt and nxt.mnem == "ADD" and len(nxt.ops) == 2 and \
                    nxt.ops[0].strip().upper() == "SP":
                try:
                    nbytes = number(nxt.ops[1])
                except ValueError:
                    nbytes = None
            if name.startswith("_"):
                regs = {r: self.reg(r) for r in
                        ("AX", "BX", "CX", "DX", "SI", "DI")
                        if not (halves(r) & self.stale) and
                        not (r == "DX" and self.dx_overflow)}
        if nbytes is None:
            nbytes = self.argbytes.get(name, 0)
        args = tuple(self.read_word(ss, sp + rs + 2 * j)
                     for j in range(max(nbytes, 0) // 2))
        ds = DATA_SEG * 16
        data = bytes(self.uc.mem_read(ds + DATA_BASE,
                                      self.vars_end - DATA_BASE))
        self.calls.append((name, nbytes, args, regs, len(self.trace), data))
        if name.startswith("_"):
            h = mix("routine", name, args, sorted(regs.items()))
        else:
            h = mix("function", name, args, self.globals_digest())
        segs = [DATA_SEG, self.reg("SS"), FAR_SEG]
        for j, r in enumerate(["AX", "DX", "BX", "CX", "SI", "DI"]):
            self.set_reg(r, mix(h, j) & 0xFFFF)
        self.set_reg("ES", segs[mix(h, "es") % 3])
        self.set_reg("FLAGS", (self.reg("FLAGS") & ~0x8D5) |
                     (mix(h, "f") & 0x8D5))
        if not name.startswith("_") and self.word_vars:
            w = self.word_vars[mix(h, "w") % len(self.word_vars)]
            self.uc.mem_write(DATA_SEG * 16 + w,
                              (mix(h, "v") & 0xFFFF).to_bytes(2, "little"))
        if not self.is_output:
            if name.startswith("_"):
                self.stale.clear()
            else:
                self.stale |= {"BL", "BH", "CL", "CH", "SI", "DI", "ES"}
                self.stale -= {"AL", "AH", "DL", "DH"}
                if self.large:
                    self.stale -= {"SI", "ES"}
                self.dx_imul = self.dx_overflow = False

    def fp_nan(self, k):
        top = (self.uc.reg_read(X.UC_X86_REG_FPSW) >> 11) & 7
        mant, exp = self.uc.reg_read(X.UC_X86_REG_FP0 + ((top + k) & 7))
        return (exp & 0x7FFF) == 0x7FFF and (mant & ((1 << 63) - 1)) != 0

    def read_word(self, seg, off):
        a = seg * 16 + (off & 0xFFFF)
        return int.from_bytes(self.uc.mem_read(a, 2), "little")

    def globals_digest(self):
        a = DATA_SEG * 16 + DATA_BASE
        return hashlib.blake2b(bytes(self.uc.mem_read(
            a, self.vars_end - DATA_BASE)), digest_size=8).hexdigest()

    # ----- one run -----------------------------------------------------------
    def run(self, entry, state, cap, input_calls=(), argbytes=None):
        uc = self.uc
        self.seed = state["seed"]
        self.cap = cap
        self.stop = None
        self.steps = 0
        self.trace = []
        self.calls = []
        self.events = []
        self.port_reads = {}
        self.pending = None
        self.ret_line = None
        self.depth = 0
        self.input_calls = input_calls
        self.argbytes = argbytes or {}
        self.undef = set(ALL_FLAGS)
        self.stale = set()
        self.stale_all()
        self.dx_imul = self.dx_overflow = False
        self.help_fix = None
        # memory: the segments a function can reach, from the entry state
        ss = state["regs"]["SS"]
        images = {DATA_SEG: bytearray(0x10000), ss: bytearray(0x10000),
                  FAR_SEG: bytearray(0x10000)}
        d = images[DATA_SEG]
        d[DATA_BASE:DATA_BASE + len(self.data)] = self.data
        for off, chunk in state["data"]:
            d[off:off + len(chunk)] = chunk
        stack = bytearray(state["stack"])
        stack[0:2] = self.trap.to_bytes(2, "little")
        st = images[ss]
        st[ENTRY_SP - DEAD_BELOW:ENTRY_SP] = state["dead"]
        st[ENTRY_SP:ENTRY_SP + len(stack)] = stack
        self.images = images
        # every run starts from the same memory: what an earlier run wrote
        # outside these segments (through a pointer that is anything) must
        # neither reach this one nor differ between the two programs
        uc.mem_write(0, ZERO_MEMORY)
        for seg, img in images.items():
            uc.mem_write(seg * 16, bytes(img))
        self.set_reg("CS", CODE_SEG)
        for r, v in state["regs"].items():
            self.set_reg(r, v)
        self.set_reg("FLAGS", state["flags"])
        if self.uses_fpu:
            uc.reg_write(X.UC_X86_REG_FPCW, 0x037F)
            uc.reg_write(X.UC_X86_REG_FPSW, 0)
            uc.reg_write(X.UC_X86_REG_FPTAG, 0xFFFF)
            # the emulator reads an empty register as it was left, not as
            # empty: an earlier run's values must not reach this one
            for k in range(8):
                uc.reg_write(X.UC_X86_REG_FP0 + k, (0, 0))
        start = self.offset_of(entry)
        try:
            uc.emu_start(CODE_SEG * 16 + start, CODE_SEG * 16 + self.trap,
                         0, cap * 4 + 10000)
        except unicorn.UcError as e:
            if not self.stop:
                self.stop = ("fault", str(e))
        ip = self.reg("IP")
        if self.stop:
            return self.stop
        if ip != self.trap:
            return ("cap",)
        return ("ret", self.end_state(state))

    def end_state(self, state):
        regs = {r: self.reg(r) for r in ("AX", "DX", "SP", "BP", "DS",
                                          "SS")}
        if self.large:
            regs["SI"] = self.reg("SI")
            regs["ES"] = self.reg("ES")
        ignore = set()
        if not self.is_output:
            for r in ("AX", "DX", "SI", "ES"):
                if halves(r) & self.stale:
                    ignore.add(r)
            if self.dx_imul:
                ignore.add("DX")
            loaded = self.returns.get(self.ret_line)
            if loaded is not None:
                ignore |= {r for r in ("AX", "DX", "SI", "ES")
                           if r not in loaded}
        ss = state["regs"]["SS"]
        mem = {}
        for seg in self.images:
            img = bytearray(self.uc.mem_read(seg * 16, 0x10000))
            if seg == ss:
                # the frame below the entry SP, and the return address,
                # which differs between the two programs
                img[ENTRY_SP - DEAD_BELOW:ENTRY_SP + 2] = \
                    bytes(DEAD_BELOW + 2)
            if seg == DATA_SEG:
                # the scratch of the run-time routines and of the 8087 code
                img[self.vars_end:self.mask_hi] = \
                    bytes(self.mask_hi - self.vars_end)
                ft = self.sym.get("$_FTEMP")
                if ft is not None:
                    img[ft:ft + 8] = bytes(8)
            mem[seg] = bytes(img)
        # the rest of the writable memory, where a far pointer whose
        # segment is anything may store: every 64 KB the segments above
        # leave
        for seg in range(0, CODE_SEG, 0x1000):
            if seg not in self.images:
                mem[seg] = bytes(self.uc.mem_read(seg * 16, 0x10000))
        fpu = None
        if self.uses_fpu:
            sw = self.uc.reg_read(X.UC_X86_REG_FPSW)
            tag = self.uc.reg_read(X.UC_X86_REG_FPTAG)
            top = (sw >> 11) & 7
            vals = []
            for k in range(8):
                phys = (top + k) & 7
                if (tag >> (2 * phys)) & 3 != 3:
                    vals.append((k, self.uc.reg_read(X.UC_X86_REG_FP0 +
                                                     phys)))
            fpu = (top, tuple(vals))
        return {"regs": regs, "ignore": ignore, "mem": mem, "fpu": fpu,
                "calls": [c[:3] for c in self.calls],
                "call_regs": [c[3] for c in self.calls],
                "call_at": [c[4] for c in self.calls],
                "call_data": [c[5] for c in self.calls],
                "events": [e[:4] for e in self.events]}


# ----- entry states ------------------------------------------------------------

def entry_state(seed, prog, large, var_ranges):
    rnd = random.Random(seed)
    ss = LARGE_SS if large else DATA_SEG
    rs = 4 if large else 2
    pointers = [lo for lo, hi in var_ranges] or [DATA_BASE]

    def word():
        r = rnd.random()
        if r < 0.1:
            return 0
        if r < 0.35:
            return rnd.randrange(1, 24)
        if r < 0.5:
            return (-rnd.randrange(1, 24)) & 0xFFFF
        if r < 0.75:
            return rnd.choice(pointers) + 2 * rnd.randrange(0, 3)
        if r < 0.85:
            return ENTRY_SP + rs + 2 * rnd.randrange(0, 8)
        if r < 0.92:
            return rnd.choice([DATA_SEG, ss, FAR_SEG])
        return rnd.randrange(0x10000)

    regs = {r: word() for r in ("AX", "BX", "CX", "DX", "SI", "DI", "BP")}
    regs.update({"DS": DATA_SEG, "SS": ss, "SP": ENTRY_SP,
                 "ES": rnd.choice([DATA_SEG, ss, FAR_SEG])})
    flags = (rnd.randrange(0x10000) & 0x8D5) | 0x2
    ret = prog.trap.to_bytes(2, "little")
    if large:
        ret += CODE_SEG.to_bytes(2, "little")
    stack = ret + b"".join(word().to_bytes(2, "little") for _ in range(12))
    data = []
    for lo, hi in var_ranges:
        chunk = bytearray()
        while len(chunk) < hi - lo:
            chunk += word().to_bytes(2, "little") if rnd.random() < 0.7 \
                else bytes([rnd.randrange(256), rnd.randrange(256)])
        data.append((lo, bytes(chunk[:hi - lo])))
    dead = rnd.getrandbits(8 * DEAD_BELOW).to_bytes(DEAD_BELOW, "little")
    return {"seed": seed, "regs": regs, "flags": flags, "stack": stack,
            "data": data, "dead": dead}


def variable_ranges(prog, src):
    """[lo, hi) offsets of the data the entry state draws: every variable
    label of the input up to the next label, and the data outside the
    file."""
    labs = sorted((prog.sym["$" + n], n) for n in src.data_labels
                  if ("$" + n) in prog.sym)
    out = []
    for k, (off, name) in enumerate(labs):
        nxt = labs[k + 1][0] if k + 1 < len(labs) else \
            prog.sym["tpxck_extern"]
        if src.data_labels[name][0].mnem.upper() == "EQU":
            continue
        if not is_constant_label(name) and nxt > off and name != "_FTEMP":
            out.append((off, nxt))
    if prog.sym["tpxck_vars_end"] > prog.sym["tpxck_extern"]:
        out.append((prog.sym["tpxck_extern"], prog.sym["tpxck_vars_end"]))
    return out


# ----- comparing -------------------------------------------------------------

def first_difference(a, b, sp_extra):
    """What differs between the outcome of the input and of the output:
    (text, trace position in the input, in the output) or None."""
    if b[0] == "miscompile":
        return ("the output " + b[1], None, None)
    if a[0] != b[0] or (a[0] == "fault" and a[1] != b[1]):
        return ("the input %s, the output %s" % (describe(a), describe(b)),
                None, None)
    if a[0] != "ret":
        return None
    sa, sb = a[1], b[1]
    ca, cb = sa["calls"], sb["calls"]
    for k in range(max(len(ca), len(cb))):
        x = ca[k] if k < len(ca) else None
        y = cb[k] if k < len(cb) else None
        if x is None or y is None or x[0] != y[0] or \
                y[2][:len(x[2])] != x[2]:
            return ("call %d: the input %s, the output %s" % (
                k + 1, call_text(x), call_text(y)),
                sa["call_at"][k] if x else None,
                sb["call_at"][k] if y else None)
        da, db = sa["call_data"][k], sb["call_data"][k]
        if da != db and not x[0].startswith("_"):
            j = next(i for i in range(min(len(da), len(db)))
                     if da[i] != db[i])
            addr = DATA_SEG * 16 + DATA_BASE + j
            return ("call %d of %s: the data it sees differ at %05X (%s): "
                    "the input %02X, the output %02X" % (
                        k + 1, x[0], addr, sa["where"](addr), da[j], db[j]),
                    sa["call_at"][k], sb["call_at"][k])
        regs = sa["call_regs"][k]
        for r, v in regs.items():
            w = sb["call_regs"][k].get(r)
            if w is not None and w != v:
                return ("call %d of %s: %s is %04X in the input, %04X in "
                        "the output" % (k + 1, x[0], r, v, w),
                        sa["call_at"][k], sb["call_at"][k])
    if sa["events"] != sb["events"]:
        return ("port input and output: the input %s, the output %s" % (
            sa["events"], sb["events"]), None, None)
    for r, v in sa["regs"].items():
        if r in sa["ignore"]:
            continue
        w = sb["regs"][r]
        if r == "SP":
            w = (w - sp_extra) & 0xFFFF
        if v != w:
            return ("%s at the return: the input %04X, the output %04X%s" %
                    (r, v, sb["regs"][r], " (less %d)" % sp_extra
                     if r == "SP" and sp_extra else ""), None, None)
    ma, mb = sa["mem"], sb["mem"]
    for seg in sorted(ma):
        x, y = ma[seg], mb.get(seg)
        if x == y or y is None:
            continue
        k = next(i for i in range(len(x)) if x[i] != y[i])
        addr = seg * 16 + k
        return ("memory %05X (%s): the input leaves %02X, the output "
                "%02X" % (addr, sa["where"](addr), x[k], y[k]), None, None)
    if sa["fpu"] != sb["fpu"]:
        return ("the 8087 stack at the return: the input %s, the output "
                "%s" % (sa["fpu"], sb["fpu"]), None, None)
    return None


def call_text(c):
    if c is None:
        return "makes no call"
    return "calls %s(%s)" % (c[0], ", ".join("%04X" % w for w in c[2]))


def describe(o):
    if o[0] == "ret":
        return "returns"
    if o[0] == "cap":
        return "does not return within the step limit"
    if o[0] == "fault":
        return "faults (%s)" % o[1]
    return " ".join(str(x) for x in o[1:]) or o[0]


# ----- the data part ---------------------------------------------------------

def data_image(src, workdir, tag):
    """The data part of a file assembled alone: (bytes, {label: offset})."""
    tr = Translator(src, src, src.large, {}, False)
    lines = [("bits 16", None), ("section data vstart=0x%X" % DATA_BASE,
                                 None)]
    body = [(tr.data_line(ln), ln.no) for ln in src.data]
    defined = set(src.data_labels)
    for name in sorted(tr.extern_data - defined):
        lines.append(("$%s equ 0" % name, None))
    for lab in sorted(tr.stubs.values()):
        lines.append(("%s equ 0" % lab, None))
    lines += body
    lines.append(("tpxck_stubs_end:", None))
    base = os.path.join(workdir, tag)
    with open(base + ".nasm", "w") as f:
        f.write("[map symbols %s.map]\n" % base)
        for text, _ in lines:
            f.write(text + "\n")
    p = subprocess.run(["nasm", "-f", "bin", "-o", base + ".bin",
                        base + ".nasm"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if p.returncode:
        for msg in p.stderr.splitlines():
            m = re.match(r".*?:(\d+): (?:error|fatal): (.*)", msg)
            if m:
                k = int(m.group(1)) - 2
                raise Unsupported(lines[k][1] if 0 <= k < len(lines) else
                                  None, "the assembler says: " + m.group(2))
        raise Unsupported(None, p.stderr.strip())
    with open(base + ".bin", "rb") as f:
        image = f.read()
    offs = {}
    with open(base + ".map") as f:
        for row in f:
            m = re.match(r"^\s+([0-9A-F]+)\s+([0-9A-F]+)\s+\$?(\S+)$", row)
            if m:
                offs[m.group(3)] = int(m.group(2), 16)
    return image, offs


def check_data(src_in, src_out, workdir):
    """Every data label of the input has its bytes in the output; a
    variable has them to itself.  Gives a list of problems."""
    img_in, off_in = data_image(src_in, workdir, "din")
    img_out, off_out = data_image(src_out, workdir, "dout")
    labs = sorted((off_in[n], n) for n in src_in.data_labels if n in off_in)
    size = {}
    for k, (off, name) in enumerate(labs):
        nxt = labs[k + 1][0] if k + 1 < len(labs) else \
            DATA_BASE + len(img_in)
        size[name] = nxt - off
    problems = []
    regions = []
    for off, name in labs:
        if name not in off_out:
            problems.append("the data label %s is missing in the output" %
                            name)
            continue
        o = off_out[name]
        n = size[name]
        want = img_in[off - DATA_BASE:off - DATA_BASE + n]
        got = img_out[o - DATA_BASE:o - DATA_BASE + n]
        if want != got:
            problems.append("the data label %s: the input defines %s, the "
                            "output %s" % (name, want.hex(), got.hex()))
        regions.append((o, o + n, name))
    for lo, hi, name in regions:
        if is_constant_label(name) or hi == lo:
            continue
        for lo2, hi2, other in regions:
            if other != name and lo2 < hi and lo < hi2 and hi2 > lo2:
                problems.append("the variable %s shares its bytes with %s "
                                "in the output" % (name, other))
                break
    return problems


# ----- the check of one pair of files ------------------------------------------

def read_switches(words):
    on = set("IO")
    listfile = None
    for w in words:
        if w[:1] in "{}":
            continue
        u = w.upper()
        if u[:1] in "+-":
            sense = True
            for ch in u:
                if ch == "+":
                    sense = True
                elif ch == "-":
                    sense = False
                elif sense:
                    on.add(ch)
                else:
                    on.discard(ch)
        elif u.startswith("S"):
            listfile = w[1:]
    return on, listfile


def read_cleanup(listfile):
    table = {}
    for name in (listfile.upper(), listfile):
        if os.path.exists(name):
            with open(name, encoding="latin-1") as f:
                for row in f:
                    parts = row.split()
                    if len(parts) >= 2:
                        try:
                            table[parts[0]] = number(parts[1])
                        except ValueError:
                            pass
            break
    return table


class DataPart:
    def __init__(self, data, labels, large):
        self.data = data
        self.data_labels = labels
        self.large = large


class Check:
    def __init__(self, in_text, out_text, words, states=24, seed=1,
                 in_name="input", out_name="output", workdir=None):
        self.switches, listfile = read_switches(words)
        self.large = "B" in self.switches
        self.cleanup = read_cleanup(listfile) if "S" in self.switches and \
            listfile else {}
        self.states = states
        self.seed = seed
        self.names = (in_name, out_name)
        self.workdir = workdir
        self.in_text, self.out_text = in_text, out_text
        self.voids = {}
        self.cap = 6000

    def build(self):
        large = self.large
        try:
            self.src_in = Source(self.in_text, self.names[0], large)
        except Unsupported as e:
            raise FileProblem(self.names[0], e)
        try:
            self.src_out = Source(self.out_text, self.names[1], large)
        except Unsupported as e:
            raise FileProblem(self.names[1], e)
        si, so = self.src_in, self.src_out
        extras = [ln for ln in so.data if ln.label and
                  ln.label.rstrip(":") not in si.data_labels]
        labels = dict(si.data_labels)
        for ln in extras:
            labels[ln.label.rstrip(":")] = (ln, UNIT.get(ln.mnem.upper(), 0))
        merged = DataPart(si.data, labels, large)
        self.tr_in = Translator(si, si, large, {}, False)
        self.tr_out = Translator(so, merged, large, self.cleanup, True)
        for tr, name in ((self.tr_in, self.names[0]),
                         (self.tr_out, self.names[1])):
            try:
                tr.translate_code()
            except Unsupported as e:
                raise FileProblem(name, e)
        defined = set(labels) | set(si.code_labels) | set(so.code_labels) \
            | {"tpxck_ftemp"}
        externs = sorted((self.tr_in.extern_data | self.tr_out.extern_data)
                         - defined)
        progs = []
        for tr, src, extra, is_out, name in (
                (self.tr_in, si, [], False, self.names[0]),
                (self.tr_out, so, extras, True, self.names[1])):
            text = tr.program(externs, extra)
            try:
                image, data, symbols = assemble(
                    text, self.workdir, "out" if is_out else "in", name)
                if is_out:
                    self.data_problems = check_data(si, so, self.workdir)
            except Unsupported as e:
                raise FileProblem(name, e)
            progs.append(Program(src, tr, image, data, symbols, is_out,
                                 large, self.cleanup))
        self.p_in, self.p_out = progs
        # the scratch past the variables: masked alike in both programs
        hi = max(p.data_end for p in progs) + 16
        for p in progs:
            p.mask_hi = hi
        # FINIT at main_ makes the output use the 8087 where the input may
        # not: both stacks are then compared (an unused one is empty).
        fpu = self.p_in.uses_fpu or self.p_out.uses_fpu
        self.p_in.uses_fpu = self.p_out.uses_fpu = fpu
        self.var_ranges = variable_ranges(self.p_in, si)
        # argument bytes of each called name, from the input's call sites
        self.argbytes = {}
        code = si.code
        for k, ln in enumerate(code):
            m = ln.mnem.upper()
            if m in ("CALL", "LCALL", "_CALL") and ln.ops:
                n = None
                if k + 1 < len(code):
                    nx = code[k + 1]
                    if nx.mnem.upper() == "ADD" and len(nx.ops) == 2 and \
                            nx.ops[0].upper() == "SP":
                        try:
                            n = number(nx.ops[1])
                        except ValueError:
                            n = None
                if n is not None:
                    name = ln.ops[0].strip()
                    self.argbytes[name] = min(self.argbytes.get(name, n), n)

    def where(self, addr):
        ds = DATA_SEG * 16
        best = None
        for name in self.src_in.data_labels:
            off = self.p_in.sym.get("$" + name)
            if off is not None and off <= addr - ds and \
                    (best is None or off > best[0]):
                best = (off, name)
        if best and addr - ds < self.p_in.vars_end:
            d = addr - ds - best[0]
            return best[1] + ("+%d" % d if d else "")
        ss = (LARGE_SS if self.large else DATA_SEG) * 16
        if ss + ENTRY_SP <= addr < ss + ENTRY_SP + 0x100:
            return "the stack at entry SP+%d" % (addr - ss - ENTRY_SP)
        return "linear %05X" % addr

    def function(self, name):
        """(compared, void, difference or None)."""
        if name not in self.src_out.code_labels or \
                self.p_out.offset_of(name) is None:
            return 0, 0, {"text": "the function is missing in the output"}
        compared = void = 0
        sp_extra = self.cleanup.get(name, 0)
        for k in range(self.states):
            seed = mix(self.seed, name, k)
            st = entry_state(seed, self.p_in, self.large, self.var_ranges)
            a = self.p_in.run(name, st, self.cap, (), self.argbytes)
            if a[0] in ("void", "cap", "wild") or \
                    (a[0] == "fault" and a[1] != "divide"):
                void += 1
                why = a[1] if len(a) > 1 else a[0]
                why = re.sub(r"\(line \d+\)|line \d+ ", "", why)
                self.voids[why] = self.voids.get(why, 0) + 1
                continue
            calls_in = list(zip([c[0] for c in self.p_in.calls],
                                [c[1] for c in self.p_in.calls],
                                [c[2] for c in self.p_in.calls],
                                [c[3] for c in self.p_in.calls]))
            trace_in = list(self.p_in.trace)
            cap = 2 * self.p_in.steps + 2000
            b = self.p_out.run(name, st, cap, calls_in, self.argbytes)
            trace_out = list(self.p_out.trace)
            if b[0] == "void":
                # the output met what the emulator cannot judge
                void += 1
                self.voids[b[1]] = self.voids.get(b[1], 0) + 1
                continue
            compared += 1
            for o in (a, b):
                if o[0] == "ret":
                    o[1]["where"] = self.where
            d = first_difference(a, b, sp_extra)
            if d:
                return compared, void, {
                    "text": d[0], "state": st, "index": k,
                    "trace_in": trace_in[:d[1]] if d[1] is not None
                    else trace_in,
                    "trace_out": trace_out[:d[2]] if d[2] is not None
                    else trace_out}
        return compared, void, None


class FileProblem(Exception):
    def __init__(self, name, err):
        Exception.__init__(self, err.why)
        self.name = name
        self.err = err

    def text(self):
        where = (" line %d" % self.err.line) if self.err.line else ""
        return "%s%s: %s" % (self.name, where, self.err.why)


# ----- the report ----------------------------------------------------------------

def norm(text):
    t = re.sub(r"\s+", " ", strip_comment(text)).strip()
    t = re.sub(r"^_CALL\b", "CALL", t)
    t = re.sub(r"^_RET\b", "RET", t)
    return t


def report_difference(ck, name, d, out):
    w = out.write
    w("%s: DIFFERS%s\n" % (name, (" on state %d" % (d["index"] + 1))
                           if "state" in d else ""))
    w("  %s\n" % d["text"])
    if "state" not in d:
        return
    st = d["state"]
    r = st["regs"]
    w("  entry state (seed %d): %s flags=%04X\n" % (
        st["seed"] & 0xFFFFFFFF, " ".join(
            "%s=%04X" % (k, r[k]) for k in ("AX", "BX", "CX", "DX", "SI",
                                           "DI", "BP", "ES")),
        st["flags"]))
    rs = 4 if ck.large else 2
    words = [int.from_bytes(st["stack"][k:k + 2], "little")
             for k in range(rs, len(st["stack"]), 2)]
    w("    arguments [SP+%d]...: %s\n" % (rs, " ".join("%04X" % x
                                                     for x in words)))
    lines_in = {ln.no: ln for ln in ck.src_in.code}
    lines_out = {ln.no: ln for ln in ck.src_out.code}
    for what, trace, lines in (("input", d["trace_in"], lines_in),
                               ("output", d["trace_out"], lines_out)):
        w("  the %s ran (last lines of %d):\n" % (what, len(trace)))
        for no in trace[-10:]:
            w("    %5d  %s\n" % (no, lines[no].text.strip()))
    fi = [ln for ln in ck.src_in.function_lines(name)
          if ln.mnem and ln.mnem.upper() != "LINE"]
    fo = [ln for ln in ck.src_out.function_lines(name)
          if ln.mnem and ln.mnem.upper() != "LINE"]
    near_in = set(d["trace_in"][-10:])
    near_out = set(d["trace_out"][-10:])
    sm = difflib.SequenceMatcher(None, [norm(ln.text) for ln in fi],
                                 [norm(ln.text) for ln in fo],
                                 autojunk=False)
    hunks = [op for op in sm.get_opcodes() if op[0] != "equal"]
    close = [op for op in hunks
             if any(fi[k].no in near_in for k in range(op[1], op[2])) or
             any(fo[k].no in near_out for k in range(op[3], op[4]))]
    shown = close or hunks
    w("  output lines that differ from the input%s:\n" %
      (" there" if close else " in this function"))
    for tag, i1, i2, j1, j2 in shown[:6]:
        for k in range(i1, i2):
            w("    - %5d  %s\n" % (fi[k].no, fi[k].text.strip()))
        for k in range(j1, j2):
            w("    + %5d  %s\n" % (fo[k].no, fo[k].text.strip()))
        w("    --\n")


def check_files(in_path, out_path, words, states=24, seed=1, quiet=False,
                only=None, out=sys.stdout):
    """Runs the check and writes the report; gives the exit code."""
    try:
        with open(in_path, "rb") as f:
            in_text = f.read().decode("latin-1")
        with open(out_path, "rb") as f:
            out_text = f.read().decode("latin-1")
    except OSError as e:
        out.write("tpx-check: %s\n" % e)
        return 2
    work = tempfile.mkdtemp(prefix="tpxcheck")
    try:
        ck = Check(in_text, out_text, words, states, seed, in_path,
                   out_path, work)
        try:
            ck.build()
        except FileProblem as e:
            out.write("tpx-check: cannot handle %s\n" % e.text())
            return 2
        bad = 0
        for p in ck.data_problems:
            out.write("data: %s\n" % p)
            bad += 1
        names = [only] if only else ck.src_in.functions
        total = voids = 0
        for name in names:
            compared, void, d = ck.function(name)
            total += compared
            voids += void
            if d:
                bad += 1
                report_difference(ck, name, d, out)
            elif not quiet:
                out.write("%s: equivalent on %d states%s\n" % (
                    name, compared, (" (%d void)" % void) if void else ""))
        out.write("%d functions, %d states compared%s: %s\n" % (
            len(names), total, (", %d void" % voids) if voids else "",
            "%d difference%s" % (bad, "" if bad == 1 else "s")
            if bad else "no difference"))
        return 1 if bad else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    ap = argparse.ArgumentParser(
        prog="tpx-check", description=__doc__.split("\n")[0],
        epilog=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("input")
    ap.add_argument("output")
    ap.add_argument("words", nargs="*", help="the switch words tpx was given")
    ap.add_argument("--states", type=int, default=24,
                    help="entry states per function (default 24)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--function", help="check this function only")
    ap.add_argument("--quiet", action="store_true",
                    help="report differences and the total only")
    # switch words begin with "-" too: keep them from the option parser
    opts, pos = [], []
    k = 0
    while k < len(argv):
        a = argv[k]
        if a.startswith("--"):
            opts.append(a)
            if a in ("--states", "--seed", "--function") and \
                    k + 1 < len(argv):
                opts.append(argv[k + 1])
                k += 1
        elif a in ("-h",):
            opts.append(a)
        else:
            pos.append(a)
        k += 1
    args = ap.parse_args(opts + ["--"] + pos[:2])
    words = pos[2:]
    return check_files(args.input, args.output, words, args.states,
                       args.seed, args.quiet, args.function)


if __name__ == "__main__":
    sys.exit(main())
