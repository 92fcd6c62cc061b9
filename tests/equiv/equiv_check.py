#!/usr/bin/env python3
"""Differential check: what tpx writes must compute what it was given.

Generates compiler-style functions (through tools/gen_asm.py and through a
small generator of its own for straight-line and branching code without
calls), runs tpx on them, and runs each function of the input and of the
output in a small 8086 interpreter from the same random start: arguments on
the stack, global memory, registers.  At the return the two runs must agree
on AX and DX (with +B also SI and ES, which carry a far result), SP, BP, the
8087 stand-in state and all memory except the dead locals below the entry SP.

What the interpreter assumes, the same for both programs:
  * A call of a program function does not push a return address; its effect
    is a pseudo-random function of its name, its argument words (their count
    is taken from the ADD SP,n after the call in the input) and global
    memory: it sets AX, DX (and SI, ES), clobbers BX CX SI DI ES, leaves the
    flags undefined and stores one global word.
  * With +S the checker lists, in a stack clean-up file, the functions
    whose every call in the input is followed by the same ADD SP,n: in the
    output such a function removes its arguments itself.  A call of it
    then takes the n bytes off the stack, its own returns (_RET n) do too,
    and its end state is compared with SP n bytes higher than the input's;
    so the function and its callers are checked together.
  * Run-time routines whose names begin with "_" get small models of their
    own (_SWITCH jumps through its table, the floating-point routines work
    on a hidden accumulator); they clobber the general registers they do
    not return.  The routines that tpx writes in line (block moves, memory
    fill, port and far memory access, rotations) are modelled as their
    in-line code computes them: they keep every register that code does
    not write, and a register that it writes but does not hand back is left
    behind like those of a LINE (the caller does not read it).
  * Port input is a fixed function of the sample, the port and the size;
    every port access is logged, and the two logs must agree.
  * A flag that an instruction leaves undefined reads as an error: in the
    input that makes the sample void, in the output it is a miscompile.
  * Loops are bounded by a step cap; a sample whose input hits the cap is
    void.
  * The compiler's conventions that the optimizer relies on are kept: no
    register value or flag is carried past a LINE directive, and no
    register value out of a loop (the input may not read one there, and a
    return does not hand it back); a return hands back AX and DX only when
    every path loaded them since the last statement boundary (the
    optimizer's barrier at compiler labels);
    after a word IMUL, DX is the sign extension of the int product (read
    after an overflow the sample is void, and a return does not hand it
    back, since the optimizer may write MUL there).

A difference is reduced by deleting lines of the failing function while the
difference stays, and printed with the input, the output and both end
states.  Python 3 standard library only.

Usage: equiv_check.py --tpx PATH [--count N] [--seed S] [--samples K]
                      [--switches W1,W2,...] [--keep DIR] [--quiet]
"""

import argparse
import io
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "check"))
import gen_asm  # noqa: E402
from tpx_asmline import NUM_RE, number, split_fields, split_operands, \
    strip_comment, unfuse  # noqa: E402


class Void(Exception):
    """The sample says nothing (unsupported line, undefined flag read...)."""


class Fault(Exception):
    """A divide fault: both programs must take it."""


class Cap(Exception):
    """The step cap was reached."""


def crc(text):
    return zlib.crc32(text.encode("latin-1"))


def mix(*vals):
    h = 0x9E3779B9
    for v in vals:
        h = ((h ^ (v & 0xFFFFFFFF)) * 0x01000193) & 0xFFFFFFFF
        h ^= h >> 15
        h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
        h ^= h >> 12
    return h


# ----- registers ------------------------------------------------------------

REG16 = ["AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP", "ES", "DS", "SS",
         "CS"]
REG8 = {"AL": ("AX", 0), "AH": ("AX", 8), "BL": ("BX", 0), "BH": ("BX", 8),
        "CL": ("CX", 0), "CH": ("CX", 8), "DL": ("DX", 0), "DH": ("DX", 8)}
GENERAL = ["AX", "BX", "CX", "DX", "SI", "DI", "ES"]
STRING_OPS = ("MOVSB", "MOVSW", "STOSB", "STOSW")

JUMPS = {
    "JZ": lambda f: f("Z"), "JE": lambda f: f("Z"),
    "JNZ": lambda f: not f("Z"), "JNE": lambda f: not f("Z"),
    "JA": lambda f: not f("C") and not f("Z"),
    "JNBE": lambda f: not f("C") and not f("Z"),
    "JAE": lambda f: not f("C"), "JNB": lambda f: not f("C"),
    "JNC": lambda f: not f("C"),
    "JB": lambda f: f("C"), "JC": lambda f: f("C"),
    "JNAE": lambda f: f("C"),
    "JBE": lambda f: f("C") or f("Z"), "JNA": lambda f: f("C") or f("Z"),
    "JG": lambda f: not f("Z") and f("S") == f("O"),
    "JNLE": lambda f: not f("Z") and f("S") == f("O"),
    "JGE": lambda f: f("S") == f("O"), "JNL": lambda f: f("S") == f("O"),
    "JL": lambda f: f("S") != f("O"), "JNGE": lambda f: f("S") != f("O"),
    "JLE": lambda f: f("Z") or f("S") != f("O"),
    "JNG": lambda f: f("Z") or f("S") != f("O"),
    "JS": lambda f: f("S"), "JNS": lambda f: not f("S"),
    "JO": lambda f: f("O"), "JNO": lambda f: not f("O"),
}

# ----- program text -----------------------------------------------------------

TOKEN_RE = re.compile(r"\s*(\[|\]|\+|-|\*|[A-Za-z_@$?.][A-Za-z0-9_@$?.]*|"
                      r"[0-9][0-9A-Fa-f]*[Hh]?|'[^']*')")
SIZES = {"BYTE": 1, "WORD": 2, "DWORD": 4, "QWORD": 8, "TBYTE": 10}


def split_line(text):
    """(label, mnemonic, operand field) of a code line."""
    label, mnem, field = split_fields(strip_comment(text))
    return (label,) + unfuse(mnem, field)


class Data:
    """The data segment of the input: symbol offsets, sizes, initial bytes."""

    BASE = 0x0100

    def __init__(self):
        self.symbols = {}      # name -> (offset, unit size)
        self.words = []        # offsets of DW globals (targets of call stores)
        self.end = self.BASE

    def add_line(self, label, mnem, field):
        unit = {"DB": 1, "DW": 2, "DD": 4, "DQ": 8, "RB": 1, "RW": 2,
                "RD": 4, "RQ": 8}.get(mnem)
        if mnem == "EVEN":
            self.end += self.end & 1
            return
        if unit is None:
            return
        if label:
            name = label.rstrip(":")
            self.symbols[name] = (self.end, unit)
            if mnem == "DW" and "," not in field:
                self.words.append(self.end)
        if mnem.startswith("R"):
            try:
                n = number(field)
            except ValueError:
                n = 1
            self.end += n * unit
            return
        n = 0
        for item in split_operands(field):
            if item.startswith("'") and item.endswith("'") and len(item) > 1:
                n += max(len(item) - 2, 0)
            else:
                n += 1
        self.end += n * unit


class Operand:
    __slots__ = ("kind", "size", "name", "shift", "value", "seg", "regs",
                 "disp", "text")
    # kind: 'r16' 'r8' 'imm' 'mem' 'label'

    def __init__(self, kind, text):
        self.kind = kind
        self.text = text
        self.size = 0
        self.name = None
        self.shift = 0
        self.value = 0
        self.seg = None
        self.regs = ()
        self.disp = 0


def parse_operand(text, data, symbol_value):
    t = text.strip()
    if t in REG16:
        o = Operand("r16", t)
        o.size = 2
        o.name = t
        return o
    if t in REG8:
        o = Operand("r8", t)
        o.size = 1
        o.name, o.shift = REG8[t]
        return o
    if NUM_RE.match(t):
        o = Operand("imm", t)
        o.value = number(t)
        return o
    if len(t) == 3 and t[0] == "'" and t[2] == "'":
        o = Operand("imm", t)
        o.value = ord(t[1])
        return o
    up = t.upper()
    for kw in ("OFFSET ", "SEG "):
        if up.startswith(kw):
            rest = t[len(kw):].strip()
            o = Operand("imm", t)
            if kw == "SEG ":
                o.value = symbol_value("SEG")
            else:
                o.value = address_expr(rest, data, symbol_value)[1]
            return o
    if t.startswith("@"):
        # @DWORD x is the far address of x: its offset word, and at +2 its
        # segment word
        o = Operand("imm", t)
        m = re.match(r"^@(?:BYTE|WORD|DWORD|QWORD)?\s*([A-Za-z_$?.@][\w$?.@]*)"
                     r"(?:\+(\d+))?$", t)
        if m and m.group(2) == "2":
            o.value = symbol_value("SEG")
        elif m and not m.group(2):
            o.value = address_expr(m.group(1), data, symbol_value)[1]
            # LES r,@DWORD x loads the segment word too
            o.seg = symbol_value("SEG")
        else:
            o.value = crc(t) & 0xFFFF
        return o
    # memory
    o = Operand("mem", t)
    rest = t
    m = re.match(r"^([ECSD]S):", rest)
    if m:
        o.seg = m.group(1)
        rest = rest[3:]
    m = re.match(r"^(BYTE|WORD|DWORD|QWORD|TBYTE)\s+(?:PTR\s+)?", rest)
    if m:
        o.size = SIZES[m.group(1)]
        rest = rest[m.end():]
    m = re.match(r"^([ECSD]S):", rest)
    if m:
        o.seg = m.group(1)
        rest = rest[3:]
    regs, disp, unit = address_expr(rest, data, symbol_value)
    o.regs = tuple(regs)
    o.disp = disp
    if not o.size:
        o.size = unit or 0
    if o.seg is None:
        o.seg = "SS" if "BP" in o.regs else "DS"
    return o


def address_expr(text, data, symbol_value):
    """(registers, displacement, unit of the first symbol) of an address."""
    regs, disp, unit = [], 0, None
    sign = 1
    pos = 0
    text = text.strip()
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise Void("address " + text)
        tok = m.group(1)
        pos = m.end()
        if tok in ("[", "]"):
            if tok == "[":
                sign = 1
            continue
        if tok == "+":
            sign = 1
            continue
        if tok == "-":
            sign = -1
            continue
        if tok in ("BX", "BP", "SI", "DI"):
            regs.append(tok)
        elif tok[0].isdigit():
            disp += sign * number(tok)
        elif tok.startswith("'"):
            disp += sign * (ord(tok[1]) if len(tok) > 2 else 0)
        elif tok in data.symbols:
            off, u = data.symbols[tok]
            disp += sign * off
            if unit is None:
                unit = u
        else:
            disp += sign * symbol_value(tok)
        sign = 1
    return regs, disp, unit


class Instr:
    __slots__ = ("mnem", "ops", "line", "text", "table", "extra")

    def __init__(self, mnem, ops, line, text):
        self.mnem = mnem
        self.ops = ops
        self.line = line
        self.text = text
        self.table = None
        self.extra = None


class Program:
    """The code of one assembly file: instructions and label positions."""

    def __init__(self, text, data=None, large=False):
        self.large = large
        self.data = data or Data()
        own_data = data is None
        self.code = []
        self.labels = {}
        self.entries = []          # function entry names in order
        self.argbytes = {}         # call name -> bytes of arguments
        self.unknown_symbols = {}
        seg = None
        pending_label = []
        raw = text.replace("\r\n", "\n").split("\n")
        for no, line in enumerate(raw, 1):
            if not line.strip() or line.startswith(";"):
                continue
            stripped = line.strip()
            if stripped in ("CSEG", "DSEG", "ESEG"):
                seg = stripped
                continue
            label, mnem, field = split_line(line)
            if seg != "CSEG":
                if own_data:
                    self.data.add_line(label, mnem, field)
                continue
            if mnem in ("PUBLIC", "EXTRN", "EQU") or \
                    (field.startswith("EQU") and mnem):
                continue
            if mnem == "EQU" or field.split()[:1] == ["EQU"]:
                continue
            if label:
                name = label.rstrip(":")
                self.labels[name] = len(self.code)
                if not re.match(r"^(L\d+_|_TPX_\d+|_TPX\d*)$", name):
                    self.entries.append(name)
            if not mnem:
                continue
            ops = split_operands(field)
            self.code.append(Instr(mnem, ops, no, line))
        self.decode()
        self.returns = self.return_registers()

    def symbol_value(self, name):
        if name == "SEG":
            return 0x1000
        return self.unknown_symbols.setdefault(name, crc(name) & 0x7FFE)

    def decode(self):
        code = self.code
        for k, ins in enumerate(code):
            m = ins.mnem
            if m in ("CALL", "LCALL"):
                m = ins.mnem = "_CALL"
            if m in ("RET", "LRET"):
                m = ins.mnem = "_RET"
            if m == "_CALL":
                name = ins.ops[0] if ins.ops else ""
                ins.extra = name
                if name == "_SWITCH":
                    ins.table = self.switch_table(k)
                continue
            if m in JUMPS or m == "JMP" or m in ("JCXZ", "LOOP"):
                target = ins.ops[0].replace("SHORT ", "").strip()
                ins.extra = target
                continue
            if m in ("DW", "DB"):
                continue
            dec = []
            for op in ins.ops:
                try:
                    dec.append(parse_operand(op, self.data, self.symbol_value))
                except Void:
                    dec.append(None)
            ins.extra = dec

    def switch_table(self, k):
        code = self.code
        j = k + 1
        if j >= len(code) or code[j].mnem != "DW":
            return None
        try:
            n = number(code[j].ops[0])
        except (ValueError, IndexError):
            return None
        cases = []
        for i in range(n):
            ins = code[j + 1 + i]
            cases.append((number(ins.ops[0]) & 0xFFFF, ins.ops[1]))
        default = code[j + 1 + n].ops[0]
        return cases, default

    def targets_ok(self):
        """Every jump and switch table names a label of the program."""
        for ins in self.code:
            if ins.mnem in JUMPS or ins.mnem == "JMP":
                if ins.extra not in self.labels:
                    return False
            if ins.mnem == "_CALL" and ins.extra == "_SWITCH":
                if ins.table is None:
                    return False
                cases, default = ins.table
                if any(l not in self.labels for _, l in cases) or \
                        default not in self.labels:
                    return False
        return True

    def return_registers(self):
        """For each return: which of AX, DX, SI and ES are loaded on every
        path that reaches it.  A register that some path leaves undefined
        (the case bodies of a switch of which one loads AX and one does
        not) hands back no value that the caller may use."""
        halves = {"AX": ("AL", "AH"), "DX": ("DL", "DH")}
        every = {"AL", "AH", "DL", "DH", "SI", "ES"}
        at = {}
        for name, idx in self.labels.items():
            at.setdefault(idx, []).append(name)
        jumped = set()          # labels that some jump or switch names
        for ins in self.code:
            if ins.mnem in JUMPS or ins.mnem == "JMP":
                jumped.add(ins.extra)
            elif ins.table:
                jumped.update(lab for _, lab in ins.table[0])
                jumped.add(ins.table[1])
        def halves_of(regs):
            out = set()
            for reg in regs:
                out.update(halves.get(reg, (reg,)) if reg in halves else
                           ((reg,) if reg in every else ()))
            return out

        defined, snaps, reachable, result = set(), {}, True, {}
        barrier = set()

        def note(target, state):
            state = state - barrier
            if target in snaps:
                snaps[target] &= state
            else:
                snaps[target] = set(state)

        def load(reg):
            for h in halves.get(reg, (reg,)):
                barrier.discard(h)
            defined.update(halves.get(reg, (reg,)) if reg in halves else
                           ((reg,) if reg in every else ()))
            if reg in ("AL", "AH", "DL", "DH"):
                defined.add(reg)

        for k, ins in enumerate(self.code):
            names = at.get(k, [])
            if any(n in self.entries for n in names):
                defined, snaps, reachable = set(), {}, True
                barrier = set()
            elif names:
                # The optimizer's view of a label: the paths into it merge;
                # at a compiler label (no leading "_") that jumps reach the
                # values go on but no later jump hands them on (a barrier);
                # a loop head carries nothing; a label that nothing jumps
                # to lets the values fall through (the exit of a function
                # without an early return).
                came = [snaps.pop(n) for n in names if n in snaps]
                if came:
                    merged = set.intersection(*came)
                    defined = (defined & merged) if reachable else merged
                    barrier &= defined
                    if any(not n.startswith("_") for n in names):
                        barrier = set(defined)
                elif not reachable or any(n in jumped for n in names):
                    defined = set()
                reachable = True
            if not reachable:
                continue
            m = ins.mnem
            ops = ins.ops
            if m == "LINE":
                defined = set()
            elif m in ("MOV", "LEA", "LES", "POP") and ops:
                load(ops[0])
                if m == "LES":
                    load("ES")
            elif m in ("XOR", "SUB") and len(ops) == 2 and ops[0] == ops[1]:
                load(ops[0])
            elif m in ("MUL", "IMUL", "DIV", "IDIV"):
                load("AX")
                if not (ops and (ops[0] in REG8 or ops[0].startswith("BYTE"))):
                    load("DX")
            elif m == "CWD":
                load("DX")
            elif m == "CBW":
                load("AX")
            elif m == "_CALL":
                name = ins.extra
                if name == "_SWITCH":
                    if ins.table:
                        for _, lab in ins.table[0]:
                            note(lab, set())
                        note(ins.table[1], set())
                    defined = set()
                    reachable = False
                elif name in LIBRARY:
                    # A routine written in line hands back its result and
                    # leaves the registers its code does not write.
                    written = LIBRARY[name][1].split()
                    back = OwnGen.LIBRARY_ARGS.get(name, ("", ""))[1].split()
                    defined = (defined - halves_of(written)) | halves_of(back)
                elif name.startswith("_"):
                    defined = set(every)
                else:
                    defined = {"AL", "AH", "DL", "DH"}
                    if self.large:
                        defined |= {"SI", "ES"}
            elif m in JUMPS or m == "JMP":
                if self.labels.get(ins.extra, -1) > k:
                    note(ins.extra, defined)
                elif m != "JMP":
                    defined = set()     # out of a loop
                if m == "JMP":
                    reachable = False
            elif m == "_RET":
                regs = {r for r in ("SI", "ES") if r in defined}
                regs |= {w for w, hs in halves.items()
                         if all(h in defined for h in hs)}
                result[k] = regs
                reachable = False
        return result

    def note_argbytes(self):
        """From the input: the bytes a call's ADD SP,n takes off the stack."""
        seen = {}
        for k, ins in enumerate(self.code):
            if ins.mnem != "_CALL":
                continue
            n = 0
            nxt = self.code[k + 1] if k + 1 < len(self.code) else None
            if nxt and nxt.mnem == "ADD" and nxt.ops[:1] == ["SP"] and \
                    NUM_RE.match(nxt.ops[1]):
                n = number(nxt.ops[1])
            name = ins.extra
            seen[name] = min(seen.get(name, n), n)
        return seen


# ----- machine ------------------------------------------------------------------

# The routines that tpx may write in line: the words of arguments that the
# caller pushes and the registers that their in-line code writes (for the
# block moves, in the small model; the big model adds DX).
LIBRARY = {
    "_MOVE_": (3, "CX SI DI AX ES"), "_move_": (3, "CX SI DI AX ES"),
    "_lmove_": (5, "CX SI DX DI ES AX"), "_setmem_": (3, "DI CX AX ES"),
    "_lset_": (4, "DI ES AX CX"), "_showds_": (0, "AX"),
    "_showcs_": (0, "AX"), "_showsp_": (0, "AX"), "_inb_": (1, "DX AX"),
    "_inw_": (1, "DX AX"), "_outb_": (2, "AX DX"), "_outw_": (2, "AX DX"),
    "_peek_": (2, "DI ES AX"), "_peekw_": (2, "DI ES AX"),
    "_peekd_": (2, "DI ES AX DX"), "_poke_": (3, "AX DI ES"),
    "_pokew_": (3, "AX DI ES"), "_poked_": (4, "AX DX DI ES"),
    "_rotl_": (2, "AX CX"), "_rotr_": (2, "AX CX"),
}

SMALL_SEGS = {"DS": 0x1000, "SS": 0x1000, "CS": 0x0800}
LARGE_SEGS = {"DS": 0x1000, "SS": 0x3000, "CS": 0x0800}
ENTRY_SP = 0xF000
DEAD_BELOW = 0x1000


class Machine:
    def __init__(self, program, argbytes, sample_seed, large, start,
                 cleans=None):
        self.p = program
        self.argbytes = argbytes
        self.cleans = cleans or {}     # function -> bytes it takes off
        self.large = large
        self.seed = sample_seed
        self.r = dict(start["regs"])
        self.flags = dict(start["flags"])
        self.mem = {}
        self.init_cache = {}
        self.fp = 0x1234
        # After a word IMUL the compiler treats DX as the sign extension of
        # the int product: reading it after an overflow is void, and a
        # return does not hand it back (the optimizer may write MUL).
        self.dx_imul = False
        self.dx_overflow = False
        # DL or DH loaded again after an overflowing IMUL: that half may be
        # read (MOV DH,BYTE _x_ / MOV BYTE _y_,DH), the other still not.
        self.dx_halves_loaded = set()
        # Registers loaded before the last LINE directive: a statement
        # boundary, across which the compiler hands no register on (so a
        # return does not hand them back either).
        self.stale = set()
        self.ret_at = None
        self.is_input = False
        self.io = []
        self.data_lo = (self.r["DS"] * 16 + Data.BASE)
        self.data_hi = (self.r["DS"] * 16 + program.data.end + 16)
        for addr, val in start["mem"]:
            self.write8(addr, val)

    # memory: only bytes that differ from the start value are held
    def init8(self, addr):
        v = mix(self.seed, addr >> 1)
        r = v & 0xFF
        if r < 128:
            w = (v >> 8) & 0x1F
        elif r < 170:
            w = (-((v >> 8) & 0x1F)) & 0xFFFF
        else:
            w = (v >> 8) & 0xFFFF
        return (w >> (8 * (addr & 1))) & 0xFF

    def read8(self, addr):
        v = self.mem.get(addr)
        if v is None:
            return self.init8(addr)
        return v

    def write8(self, addr, val):
        val &= 0xFF
        if val == self.init8(addr):
            self.mem.pop(addr, None)
        else:
            self.mem[addr] = val

    def linear(self, seg, off):
        return (self.r[seg] * 16 + (off & 0xFFFF)) & 0xFFFFF

    def readn(self, seg, off, n):
        v = 0
        for k in range(n):
            v |= self.read8(self.linear(seg, off + k)) << (8 * k)
        return v

    def writen(self, seg, off, n, val):
        for k in range(n):
            self.write8(self.linear(seg, off + k), val >> (8 * k))

    # operands
    def ea(self, o):
        if self.stale:
            for reg in o.regs:
                self.fresh(reg)
        off = o.disp
        for reg in o.regs:
            off += self.r[reg]
        return off & 0xFFFF

    def fresh(self, name, shift=None):
        """The input reads a register (or one byte of it): not one that a
        LINE or the end of a loop left behind (the optimizer takes those as
        dead).  A byte written since leaves only the other byte stale,
        noted as "DX.0" or "DX.8"."""
        if not self.is_input:
            return
        parts = [name] + (["%s.0" % name, "%s.8" % name] if shift is None
                          else ["%s.%d" % (name, shift)])
        if any(p in self.stale for p in parts):
            raise Void("stale " + name)

    def unstale(self, name):
        self.stale.difference_update((name, name + ".0", name + ".8"))

    def get(self, o, size=None):
        k = o.kind
        if k in ("r16", "r8") and self.stale:
            self.fresh(o.name, o.shift if k == "r8" else None)
        if k == "mem" and self.stale:
            for reg in o.regs:
                self.fresh(reg)
        if k == "r16":
            if o.name == "DX" and self.dx_overflow:
                raise Void("DX after an IMUL overflow")
            return self.r[o.name]
        if k == "r8":
            if o.name == "DX" and self.dx_overflow and \
                    o.shift not in self.dx_halves_loaded:
                raise Void("DX after an IMUL overflow")
            return (self.r[o.name] >> o.shift) & 0xFF
        if k == "imm":
            return o.value & (0xFF if size == 1 else 0xFFFF)
        n = size or o.size or 2
        return self.readn(o.seg, self.ea(o), n)

    def dx_written(self):
        self.dx_imul = self.dx_overflow = False
        self.dx_halves_loaded = set()

    def put(self, o, val, size=None):
        k = o.kind
        if o.name == "DX" and k == "r16":
            self.dx_written()       # DL or DH alone leaves the rest of it
        elif o.name == "DX" and k == "r8" and self.dx_overflow:
            self.dx_halves_loaded.add(o.shift)
            if len(self.dx_halves_loaded) == 2:
                self.dx_written()
        if k == "r8":
            other = "%s.%d" % (o.name, 8 - o.shift)
            if o.name in self.stale:
                self.stale.add(other)
            self.stale.difference_update((o.name, "%s.%d" % (o.name,
                                                             o.shift)))
        elif k == "r16":
            self.unstale(o.name)
        if k == "r16":
            self.r[o.name] = val & 0xFFFF
        elif k == "r8":
            old = self.r[o.name]
            mask = 0xFF << o.shift
            self.r[o.name] = (old & ~mask & 0xFFFF) | ((val & 0xFF) << o.shift)
        elif k == "mem":
            n = size or o.size or 2
            self.writen(o.seg, self.ea(o), n, val)
        else:
            raise Void("write to " + o.text)

    def flag(self, name):
        v = self.flags[name]
        if v is None:
            raise Void("undefined flag " + name)
        return v

    def push(self, val):
        self.r["SP"] = (self.r["SP"] - 2) & 0xFFFF
        self.writen("SS", self.r["SP"], 2, val)

    def pop(self):
        v = self.readn("SS", self.r["SP"], 2)
        self.r["SP"] = (self.r["SP"] + 2) & 0xFFFF
        return v

    def setszp(self, res, size):
        bits = 8 * size
        mask = (1 << bits) - 1
        res &= mask
        self.flags["Z"] = res == 0
        self.flags["S"] = bool(res >> (bits - 1))
        return res

    # ----- run ------------------------------------------------------------
    def run(self, entry, cap):
        pc = self.p.labels.get(entry)
        if pc is None:
            raise Void("no entry " + entry)
        code = self.p.code
        steps = 0
        while True:
            if pc >= len(code):
                raise Void("ran off the end")
            steps += 1
            if steps > cap:
                raise Cap()
            ins = code[pc]
            pc += 1
            m = ins.mnem
            if m in JUMPS:
                to = self.target(ins.extra)
                if JUMPS[m](self.flag):
                    pc = to
                elif to < pc:
                    # out of a loop: no register value is carried on
                    self.stale.update(GENERAL)
                continue
            if m == "JMP":
                pc = self.target(ins.extra)
                continue
            if m == "_RET":
                self.ret_at = pc - 1
                if ins.ops and NUM_RE.match(ins.ops[0]):
                    self.r["SP"] = (self.r["SP"] + number(ins.ops[0])) & 0xFFFF
                return steps
            if m == "_CALL":
                j = self.call(ins, pc)
                if j is not None:
                    pc = j
                continue
            self.execute(ins)
        return steps

    def target(self, name):
        pc = self.p.labels.get(name)
        if pc is None:
            raise Void("no label " + name)
        return pc

    def size_of(self, a, b=None):
        for o in (a, b):
            if o is not None and o.kind in ("r16", "r8"):
                return o.size
        for o in (a, b):
            if o is not None and o.kind == "mem" and o.size:
                return o.size
        raise Void("operand size")

    def execute(self, ins):
        m = ins.mnem
        ops = ins.extra
        if ops is None or any(o is None for o in ops):
            raise Void("operands of " + ins.text)
        fl = self.flags
        if m == "MOV":
            a, b = ops
            if a.kind == "imm":
                raise Void("bad MOV")
            size = self.size_of(a, b)
            self.put(a, self.get(b, size), size)
        elif m in ("ADD", "ADC", "SUB", "SBB", "CMP"):
            a, b = ops
            size = self.size_of(a, b)
            bits = 8 * size
            mask = (1 << bits) - 1
            if m == "SUB" and a.kind != "mem" and a.text == b.text:
                x = y = 0           # SUB r,r reads nothing
            else:
                x = self.get(a, size)
                y = self.get(b, size) & mask
            c = 0
            if m in ("ADC", "SBB"):
                c = 1 if self.flag("C") else 0
            if m in ("ADD", "ADC"):
                full = x + y + c
                res = full & mask
                fl["C"] = full > mask
                fl["O"] = bool((~(x ^ y) & (x ^ res)) >> (bits - 1) & 1)
            else:
                full = x - y - c
                res = full & mask
                fl["C"] = full < 0
                fl["O"] = bool(((x ^ y) & (x ^ res)) >> (bits - 1) & 1)
            self.setszp(res, size)
            if m != "CMP":
                self.put(a, res, size)
        elif m in ("AND", "OR", "XOR", "TEST"):
            a, b = ops
            size = self.size_of(a, b)
            if m == "XOR" and a.kind != "mem" and a.text == b.text:
                x = y = 0           # XOR r,r reads nothing
            else:
                x = self.get(a, size)
                y = self.get(b, size)
            if m in ("AND", "TEST"):
                res = x & y
            elif m == "OR":
                res = x | y
            else:
                res = x ^ y
            res = self.setszp(res, size)
            fl["C"] = False
            fl["O"] = False
            if m != "TEST":
                self.put(a, res, size)
        elif m in ("INC", "DEC"):
            a = ops[0]
            size = self.size_of(a)
            bits = 8 * size
            mask = (1 << bits) - 1
            x = self.get(a, size)
            if m == "INC":
                res = (x + 1) & mask
                fl["O"] = x == (mask >> 1)
            else:
                res = (x - 1) & mask
                fl["O"] = x == (mask >> 1) + 1
            self.setszp(res, size)
            self.put(a, res, size)
        elif m == "NEG":
            a = ops[0]
            size = self.size_of(a)
            mask = (1 << (8 * size)) - 1
            x = self.get(a, size)
            res = (-x) & mask
            fl["C"] = x != 0
            fl["O"] = x == (mask >> 1) + 1
            self.setszp(res, size)
            self.put(a, res, size)
        elif m == "NOT":
            a = ops[0]
            size = self.size_of(a)
            self.put(a, ~self.get(a, size), size)
        elif m in ("SHL", "SAL", "SHR", "SAR", "ROL", "ROR", "RCL", "RCR"):
            self.shift(m, ops)
        elif m in ("MUL", "IMUL"):
            self.multiply(m, ops)
            self.unstale("AX")
        elif m in ("DIV", "IDIV"):
            self.divide(m, ops)
            self.unstale("AX")
        elif m == "CWD":
            self.fresh("AX")
            self.dx_written()
            self.unstale("DX")
            self.r["DX"] = 0xFFFF if self.r["AX"] & 0x8000 else 0
        elif m == "CBW":
            self.unstale("AX")
            al = self.r["AX"] & 0xFF
            self.r["AX"] = al | (0xFF00 if al & 0x80 else 0)
        elif m == "LEA":
            a, b = ops
            if b.kind != "mem":
                raise Void("LEA of " + b.text)
            self.put(a, self.ea(b), 2)
        elif m in ("LES", "LDS"):
            a, b = ops
            if b.kind == "imm":
                lo, hi = b.value, b.seg
            else:
                off = self.ea(b)
                lo = self.readn(b.seg, off, 2)
                hi = self.readn(b.seg, off + 2, 2)
            self.put(a, lo, 2)
            self.r["ES" if m == "LES" else "DS"] = hi
            self.unstale("ES")
        elif m == "XCHG":
            a, b = ops
            size = self.size_of(a, b)
            x = self.get(a, size)
            y = self.get(b, size)
            self.put(a, y, size)
            self.put(b, x, size)
        elif m == "IMULI":
            a, b, c = ops
            x = self.get(b, 2)
            x = x - 65536 if x & 0x8000 else x
            y = c.value & 0xFFFF
            y = y - 65536 if y & 0x8000 else y
            res = x * y
            self.put(a, res & 0xFFFF, 2)
            fl["C"] = fl["O"] = not -32768 <= res <= 32767
            fl["Z"] = fl["S"] = fl["P"] = fl["A"] = None
        elif m == "ENTER":
            if len(ops) != 2 or ops[1].kind != "imm" or ops[1].value != 0:
                raise Void("ENTER form")
            self.push(self.r["BP"])
            self.r["BP"] = self.r["SP"]
            self.r["SP"] = (self.r["SP"] - ops[0].value) & 0xFFFF
        elif m == "LEAVE":
            self.r["SP"] = self.r["BP"]
            self.r["BP"] = self.pop()
        elif m == "PUSH":
            a = ops[0]
            if a.kind == "imm":
                self.push(a.value)
            else:
                self.push(self.get(a, 2))
        elif m == "POP":
            self.put(ops[0], self.pop(), 2)
        elif m == "NOP":
            pass
        elif m == "LINE":
            # a statement hands on neither registers nor flags
            self.stale.update(GENERAL)
            for f in fl:
                fl[f] = None
        elif m == "CLC":
            fl["C"] = False
        elif m == "STC":
            fl["C"] = True
        elif m == "CMC":
            fl["C"] = not self.flag("C")
        elif m == "CLD":
            pass                    # the direction flag is always clear
        elif m == "IN":             # IN AL,DX or IN AL,port
            a, b = ops
            if not self.port_operand(b) or a.kind == "mem":
                raise Void("IN form")
            self.put(a, self.port_in(self.get(b, 2), a.size), a.size)
        elif m == "OUT":            # OUT DX,AL or OUT port,AL
            a, b = ops
            if not self.port_operand(a) or b.kind == "mem":
                raise Void("OUT form")
            self.port_out(self.get(a, 2), b.size, self.get(b, b.size))
        elif m == "REP":
            self.string(ins.ops[0] if ins.ops else "", True)
        elif m in STRING_OPS:
            self.string(m, False)
        else:
            raise Void("unsupported " + m)

    # ----- ports and strings ------------------------------------------------
    @staticmethod
    def port_operand(o):
        return (o.kind == "r16" and o.name == "DX") or \
            (o.kind == "imm" and 0 <= o.value < 256)

    def port_in(self, port, size):
        self.io.append(("in", port, size))
        return mix(self.seed, 0x1D, port, size) & (0xFF if size == 1 else
                                                   0xFFFF)

    def port_out(self, port, size, value):
        self.io.append(("out", port, size, value))

    def string(self, m, repeated):
        """MOVSB, MOVSW, STOSB, STOSW, once or CX times, forward."""
        if m not in STRING_OPS:
            raise Void("string " + m)
        size = 1 if m.endswith("B") else 2
        moves = m.startswith("MOVS")
        for reg in ("DI", "ES") + (("SI",) if moves else ("AX",)) + \
                (("CX",) if repeated else ()):
            self.fresh(reg)
        count = self.r["CX"] if repeated else 1
        if count > 4096:
            raise Void("long string")
        for _ in range(count):
            if moves:
                v = self.readn("DS", self.r["SI"], size)
                self.r["SI"] = (self.r["SI"] + size) & 0xFFFF
            else:
                v = self.r["AX"]
            self.writen("ES", self.r["DI"], size, v)
            self.r["DI"] = (self.r["DI"] + size) & 0xFFFF
        if repeated:
            self.r["CX"] = 0

    def shift(self, m, ops):
        a, b = ops
        size = self.size_of(a)
        bits = 8 * size
        mask = (1 << bits) - 1
        if b.kind == "imm":
            n = b.value & 0x1F
        elif b.kind == "r8" and b.name == "CX" and b.shift == 0:
            n = self.r["CX"] & 0x1F
        else:
            raise Void("shift count " + b.text)
        if n == 0:
            return
        x = self.get(a, size)
        fl = self.flags
        if m in ("SHL", "SAL"):
            res = (x << n) & mask
            fl["C"] = bool((x << n) >> bits & 1) if n <= bits else False
            self.setszp(res, size)
            fl["O"] = (bool(res >> (bits - 1)) != fl["C"]) if n == 1 else None
        elif m == "SHR":
            res = x >> n
            fl["C"] = bool((x >> (n - 1)) & 1) if n <= bits else False
            self.setszp(res, size)
            fl["O"] = bool(x >> (bits - 1)) if n == 1 else None
        elif m == "SAR":
            sx = x - (1 << bits) if x >> (bits - 1) else x
            res = (sx >> n) & mask
            fl["C"] = bool((sx >> (min(n, bits) - 1)) & 1)
            self.setszp(res, size)
            fl["O"] = False if n == 1 else None
        elif m in ("ROL", "ROR"):
            k = n % bits
            if m == "ROL":
                res = ((x << k) | (x >> (bits - k))) & mask
                fl["C"] = bool(res & 1)
                fl["O"] = (bool(res >> (bits - 1)) != fl["C"]) if n == 1 \
                    else None
            else:
                res = ((x >> k) | (x << (bits - k))) & mask
                fl["C"] = bool(res >> (bits - 1))
                fl["O"] = (bool(res >> (bits - 1)) !=
                           bool(res >> (bits - 2) & 1)) if n == 1 else None
        else:  # RCL / RCR
            c = 1 if self.flag("C") else 0
            res = x
            for _ in range(n):
                if m == "RCL":
                    nc = res >> (bits - 1) & 1
                    res = ((res << 1) | c) & mask
                else:
                    nc = res & 1
                    res = (res >> 1) | (c << (bits - 1))
                c = nc
            fl["C"] = bool(c)
            fl["O"] = None
        self.put(a, res, size)

    def multiply(self, m, ops):
        if len(ops) != 1:
            raise Void("multiply form")
        self.fresh("AX")
        a = ops[0]
        size = self.size_of(a)
        fl = self.flags
        if size == 1:
            x = self.r["AX"] & 0xFF
            y = self.get(a, 1)
            if m == "IMUL":
                x = x - 256 if x & 0x80 else x
                y = y - 256 if y & 0x80 else y
            res = (x * y) & 0xFFFF
            self.r["AX"] = res
            if m == "MUL":
                big = res >> 8 != 0
            else:
                lo = res & 0xFF
                big = (res >> 8) != (0xFF if lo & 0x80 else 0)
        else:
            x = self.r["AX"]
            y = self.get(a, 2)
            if m == "IMUL":
                x = x - 65536 if x & 0x8000 else x
                y = y - 65536 if y & 0x8000 else y
            res = (x * y) & 0xFFFFFFFF
            self.r["AX"] = res & 0xFFFF
            self.r["DX"] = res >> 16
            self.dx_written()
            self.unstale("DX")
            if m == "MUL":
                big = (res >> 16) != 0
            else:
                big = (res >> 16) != (0xFFFF if res & 0x8000 else 0)
                self.dx_imul = True
                self.dx_overflow = big
        fl["C"] = fl["O"] = big
        fl["Z"] = fl["S"] = None

    def divide(self, m, ops):
        self.fresh("AX")
        a = ops[0]
        size = self.size_of(a)
        y = self.get(a, size)
        if size == 1:
            x = self.r["AX"]
            bits = 8
        else:
            if self.dx_overflow:
                raise Void("DX after an IMUL overflow")
            self.fresh("DX")
            x = (self.r["DX"] << 16) | self.r["AX"]
            bits = 16
            self.dx_written()
            self.unstale("DX")
        if y == 0:
            raise Fault()
        if m == "IDIV":
            x = x - (1 << (2 * bits)) if x >> (2 * bits - 1) else x
            y = y - (1 << bits) if y >> (bits - 1) else y
            q = abs(x) // abs(y)
            if (x < 0) != (y < 0):
                q = -q
            r = x - q * y
            if not -(1 << (bits - 1)) <= q < (1 << (bits - 1)):
                raise Fault()
        else:
            q, r = divmod(x, y)
            if q >= (1 << bits):
                raise Fault()
        mask = (1 << bits) - 1
        if size == 1:
            self.r["AX"] = (q & mask) | ((r & mask) << 8)
        else:
            self.r["AX"] = q & mask
            self.r["DX"] = r & mask
        for f in "CZSO":
            self.flags[f] = None

    # ----- calls ------------------------------------------------------------
    def global_hash(self):
        h = 0
        lo, hi = self.data_lo, self.data_hi
        for addr in sorted(self.mem):
            if lo <= addr < hi:
                h = mix(h, addr, self.mem[addr])
        return h

    def stack_words(self, nbytes):
        return [self.readn("SS", self.r["SP"] + 2 * k, 2)
                for k in range(nbytes // 2)]

    def clobber(self, h, keep=()):
        self.dx_written()
        for reg in GENERAL:
            self.unstale(reg)
        for k, reg in enumerate(GENERAL):
            if reg not in keep:
                self.r[reg] = mix(h, k + 77) & 0xFFFF
        for f in "CZSO":
            self.flags[f] = None

    def call(self, ins, pc):
        name = ins.extra
        nb = self.argbytes.get(name, 0)
        if not name.startswith("_"):
            args = self.stack_words(nb)
            h = mix(crc(name), self.global_hash(), *args)
            self.clobber(h)
            self.r["AX"] = mix(h, 1) & 0xFFFF
            self.r["DX"] = mix(h, 2) & 0xFFFF
            self.fp = mix(self.fp, h)
            words = self.p.data.words
            if words:
                off = words[mix(h, 3) % len(words)]
                self.writen("DS", off, 2, mix(h, 4))
            self.r["SP"] = (self.r["SP"] + self.cleans.get(name, 0)) & 0xFFFF
            return None
        ds_or_es = "ES" if self.large else "DS"
        if name == "_SWITCH":
            if ins.table is None:
                raise Void("switch table")
            cases, default = ins.table
            ax = self.r["AX"]
            self.clobber(mix(crc(name), ax))
            for v, lab in cases:
                if v == ax:
                    return self.target(lab)
            return self.target(default)
        if name in LIBRARY:
            self.library(name)
            return None
        if name == "_FLOADD":
            b = self.readn(ds_or_es, self.r["SI"], 8)
            self.fp = mix(self.fp, b & 0xFFFFFFFF, b >> 32)
            self.clobber(mix(self.fp, 5))
            return None
        if name == "_FSTORED":
            v = (mix(self.fp, 6) << 32) | mix(self.fp, 7)
            self.writen(ds_or_es, self.r["SI"], 8, v)
            self.clobber(mix(self.fp, 8))
            return None
        if name == "_FLOADL":
            if self.dx_overflow:
                raise Void("DX after an IMUL overflow")
            self.fp = mix(self.fp, self.r["AX"], self.r["DX"])
            self.clobber(mix(self.fp, 9))
            return None
        if name == "_FSTOREL":
            self.clobber(mix(self.fp, 10))
            self.r["AX"] = mix(self.fp, 11) & 0xFFFF
            self.r["DX"] = mix(self.fp, 12) & 0xFFFF
            return None
        if name in ("_FCMP", "_FIS"):
            self.fp = mix(self.fp, crc(name))
            self.clobber(mix(self.fp, 13))
            self.flags["Z"] = bool(mix(self.fp, 14) & 1)
            self.flags["C"] = bool(mix(self.fp, 15) & 1)
            return None
        if name == "_FPUSH":
            self.r["SP"] = (self.r["SP"] - 8) & 0xFFFF
            v = (mix(self.fp, 16) << 32) | mix(self.fp, 17)
            self.writen("SS", self.r["SP"], 8, v)
            self.clobber(mix(self.fp, 18))
            return None
        if name.startswith("_F"):
            self.fp = mix(self.fp, crc(name))
            self.clobber(mix(self.fp, 19))
            return None
        # other run-time routines: a function of their stack arguments
        args = self.stack_words(nb)
        h = mix(crc(name), *args)
        self.clobber(h)
        self.r["AX"] = mix(h, 1) & 0xFFFF
        self.r["DX"] = mix(h, 2) & 0xFFFF
        return None

    def library(self, name):
        """A routine that tpx may write in line, as its in-line code has
        it: the arguments are read where the caller pushed them (the first
        word is the last one pushed); the registers it does not hand back
        are stale."""
        nwords, writes = LIBRARY[name]
        writes = writes.split()
        if name in ("_MOVE_", "_move_") and self.large:
            nwords = 5
            writes.append("DX")
        w = self.stack_words(2 * nwords)
        h = mix(crc(name), *w)
        out = {}
        ds = self.r["DS"]

        def far(seg, off, k):
            return (seg * 16 + ((off + k) & 0xFFFF)) & 0xFFFFF

        def fill(seg, off, count, value):
            if count > 4096:
                raise Void("long fill")
            for k in range(count):
                self.write8(far(seg, off, k), value)

        if name in ("_MOVE_", "_move_", "_lmove_"):
            if nwords == 5:
                count, soff, sseg, doff, dseg = w
            else:
                count, soff, doff = w
                sseg = dseg = ds
            if count > 4096:
                raise Void("long move")
            for k in range(count):
                self.write8(far(dseg, doff, k), self.read8(far(sseg, soff, k)))
        elif name == "_setmem_":
            doff, count, value = w
            fill(ds, doff, count, value)
        elif name == "_lset_":
            doff, dseg, value, count = w
            fill(dseg, doff, count, value)
        elif name in ("_showds_", "_showcs_", "_showsp_"):
            out["AX"] = self.r[{"_showds_": "DS", "_showcs_": "CS",
                                "_showsp_": "SP"}[name]]
        elif name in ("_inb_", "_inw_"):
            size = 1 if name == "_inb_" else 2
            out["AX"] = self.port_in(w[0], size)
        elif name in ("_outb_", "_outw_"):
            size = 1 if name == "_outb_" else 2
            value, port = w
            self.port_out(port, size, value & (0xFF if size == 1 else 0xFFFF))
        elif name in ("_peek_", "_peekw_", "_peekd_"):
            off, seg = w
            n = {"_peek_": 1, "_peekw_": 2, "_peekd_": 4}[name]
            v = 0
            for k in range(n):
                v |= self.read8(far(seg, off, k)) << (8 * k)
            out["AX"] = v & 0xFFFF
            if n == 4:
                out["DX"] = v >> 16
        elif name in ("_poke_", "_pokew_", "_poked_"):
            if name == "_poked_":
                lo, hi, off, seg = w
                value, n = lo | (hi << 16), 4
            else:
                value, off, seg = w
                n = 1 if name == "_poke_" else 2
            for k in range(n):
                self.write8(far(seg, off, k), value >> (8 * k))
        elif name in ("_rotl_", "_rotr_"):
            value, count = w
            k = (count & 0xFF & 0x1F) % 16
            if name == "_rotl_":
                v = (value << k) | (value >> (16 - k))
            else:
                v = (value >> k) | (value << (16 - k))
            out["AX"] = v & 0xFFFF
        if "DX" in writes:
            self.dx_written()
        for k, reg in enumerate(writes):
            self.r[reg] = out.get(reg, mix(h, k + 77) & 0xFFFF)
            if reg in out:
                self.unstale(reg)
            else:
                self.stale.add(reg)
        for f in "CZSO":
            self.flags[f] = None

    def end_state(self, large):
        regs = ["AX", "DX", "SP", "BP", "DS", "SS"]
        if large:
            regs += ["SI", "ES"]
        ignore = {n.split(".")[0] for n in self.stale}
        if self.dx_imul:
            ignore.add("DX")
        loaded = self.p.returns.get(self.ret_at)
        if loaded is not None:
            ignore |= {r for r in ("AX", "DX", "SI", "ES") if r not in loaded}
        ss = self.r["SS"] * 16
        lo, hi = ss + ENTRY_SP - DEAD_BELOW, ss + ENTRY_SP
        mem = {a: v for a, v in self.mem.items() if not lo <= a < hi}
        return {"regs": {r: self.r[r] for r in regs}, "ignore": ignore,
                "mem": mem, "fp": self.fp, "io": self.io}


def start_state(program, seed, large):
    rnd = random.Random(seed)
    segs = LARGE_SEGS if large else SMALL_SEGS
    regs = {r: rnd.randrange(0x10000) for r in REG16}
    regs.update(segs)
    regs["SP"] = ENTRY_SP
    regs["ES"] = rnd.choice([segs["DS"], segs["SS"], rnd.randrange(0x10000)])
    flags = {f: rnd.random() < 0.5 for f in "CZSO"}
    data = program.data
    pointers = [off for off, _ in data.symbols.values()] or [Data.BASE]
    mem = []
    ret = 4 if large else 2
    lin = segs["SS"] * 16 + ENTRY_SP
    for k in range(ret):
        mem.append((lin + k, 0xC3 + k))
    words = []
    for k in range(12):
        r = rnd.random()
        if r < 0.35:
            w = rnd.randrange(0, 24)
        elif r < 0.5:
            w = (-rnd.randrange(1, 24)) & 0xFFFF
        elif r < 0.75:
            w = rnd.choice(pointers) + 2 * rnd.randrange(0, 3)
        elif r < 0.85:
            w = ENTRY_SP + ret + 2 * rnd.randrange(0, 8)
        elif r < 0.92:
            w = segs["DS"] if large else rnd.randrange(0x10000)
        else:
            w = rnd.randrange(0x10000)
        words.append(w)
    for k, w in enumerate(words):
        a = lin + ret + 2 * k
        mem.append((a, w & 0xFF))
        mem.append((a + 1, w >> 8))
    return {"regs": regs, "flags": flags, "mem": mem}


def run_one(program, argbytes, entry, seed, large, cap, is_input=False,
            cleans=None):
    """('ret', state, steps) / ('fault',) / ('void', why) / ('cap',).
    `cleans`: the functions that take their arguments off the stack."""
    m = Machine(program, argbytes, seed, large, start_state(program, seed,
                                                             large), cleans)
    m.is_input = is_input
    try:
        steps = m.run(entry, cap)
        if cleans and entry in cleans:
            # The function removed its own arguments: SP is n bytes higher.
            m.r["SP"] = (m.r["SP"] - cleans[entry]) & 0xFFFF
    except Fault:
        return ("fault",)
    except Cap:
        return ("cap",)
    except Void as e:
        return ("void", str(e))
    except (KeyError, IndexError, ValueError, TypeError) as e:
        return ("void", "interpreter: %r" % e)
    return ("ret", m.end_state(large), steps)


def describe(outcome):
    if outcome[0] != "ret":
        return " ".join(str(x) for x in outcome)
    st = outcome[1]
    regs = " ".join("%s=%04X" % kv for kv in sorted(st["regs"].items())
                    if kv[0] not in st["ignore"])
    mem = " ".join("%05X:%02X" % kv for kv in sorted(st["mem"].items()))
    io = " ".join(":".join("%X" % v if isinstance(v, int) else v for v in e)
                  for e in st["io"])
    return "ret %s fp=%08X mem{%s} io{%s}" % (regs, st["fp"], mem, io)


def differs(a, b):
    if a[0] != b[0]:
        return True
    if a[0] != "ret":
        return False
    sa, sb = a[1], b[1]
    if sa["mem"] != sb["mem"] or sa["fp"] != sb["fp"] or sa["io"] != sb["io"]:
        return True
    return any(sb["regs"][r] != v for r, v in sa["regs"].items()
               if r not in sa["ignore"])


# ----- generator of its own -----------------------------------------------------

class OwnGen:
    """Straight-line and branching functions without calls.

    Every register is loaded before it is read (byte halves counted apart),
    a label forgets what was loaded, loops run a few times on a counter in a
    local variable."""

    W = ["AX", "BX", "CX", "DX", "SI", "DI"]
    B = ["AL", "AH", "BL", "BH", "CL", "CH", "DL", "DH"]
    HALVES = {"AX": ("AL", "AH"), "BX": ("BL", "BH"), "CX": ("CL", "CH"),
              "DX": ("DL", "DH")}

    def __init__(self, seed, large, focus=None):
        self.rng = random.Random(seed)
        self.large = large
        self.focus = focus  # "strength": mostly multiplies, divides, shifts
        self.lab = 0
        self.globals_w = ["_g%d_" % k for k in range(4)]
        self.globals_b = ["_b%d_" % k for k in range(2)]
        self.tables = ["_t0_"]

    def data_lines(self):
        out = [" DSEG"]
        for g in self.globals_w:
            out.append("%s DW %d" % (g, self.rng.choice([0, 1, 5, 100])))
        for g in self.globals_b:
            out.append("%s DB 0" % g)
        for t in self.tables:
            out.append("%s RW 16" % t)
        if self.large:
            out.append("_fp_ DD 0")
        return out

    def new_label(self):
        self.lab += 1
        return "L%d_" % self.lab

    # register tracking
    def loaded(self, reg):
        if reg in self.HALVES:
            return all(h in self.have for h in self.HALVES[reg])
        return reg in self.have

    def load(self, reg):
        self.have.add(reg)
        if reg in self.HALVES:
            self.have.update(self.HALVES[reg])
        for w, hs in self.HALVES.items():
            if reg in hs and all(h in self.have for h in hs):
                self.have.add(w)
            if reg in hs:
                pass

    def const(self, byte=False):
        r = self.rng
        v = r.choice([0, 0, 1, 1, 2, 3, 4, 5, 7, 8, 15, 16, 255, 256, 1000,
                      -1, -2, 32767, -32768, 0x7F, 0x80, 0xFF00])
        if byte:
            v = r.choice([0, 1, 2, 7, 15, 32, 127, 128, 255, -1])
        if v < 0:
            return str(v)
        if v >= 10 and r.random() < 0.3:
            return gen_asm.hexnum(v)
        return str(v)

    def wmem(self):
        r = self.rng.random()
        if r < 0.45:
            return "WORD [BP-%d]" % (2 * self.rng.randint(1, self.nloc))
        if r < 0.6 and self.nargs:
            return "WORD [BP+%d]" % (self.argbase + 2 * self.rng.randrange(
                self.nargs))
        if r < 0.9:
            return "WORD %s" % self.rng.choice(self.globals_w)
        return "WORD %s[%d]" % (self.tables[0], 2 * self.rng.randrange(16))

    def bmem(self):
        r = self.rng.random()
        if r < 0.4:
            return "BYTE [BP-%d]" % (2 * self.rng.randint(1, self.nloc) -
                                     self.rng.randint(0, 1))
        if r < 0.7:
            return "BYTE %s" % self.rng.choice(self.globals_b)
        g = self.rng.choice(self.globals_w)
        return "BYTE %s[%d]" % (g, self.rng.randint(0, 1)) \
            if self.rng.random() < 0.5 else "BYTE %s" % g

    def have_w(self):
        return [r for r in self.W if self.loaded(r)]

    def have_b(self):
        return [r for r in self.B if r in self.have]

    def src_w(self):
        r = self.rng.random()
        hw = self.have_w()
        if r < 0.3 and hw:
            return self.rng.choice(hw)
        if r < 0.55:
            return self.const()
        return self.wmem()

    def src_b(self):
        r = self.rng.random()
        hb = self.have_b()
        if r < 0.3 and hb:
            return self.rng.choice(hb)
        if r < 0.6:
            return self.const(True)
        return self.bmem()

    # Constants whose multiply the reduction rewrites (with or without
    # switches), and some it leaves.
    STRENGTH_MUL = [0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 65,
                    -1, -2, -3, -4, -8, -16, 6, 10, 100, 528, 1000, 21845,
                    0x5555, 0x7FFF, -32768]
    STRENGTH_DIV = [1, 2, 4, 8, 16, 256, 512, 1024, 32768, -1, -2, -4, -8,
                    -256, -32768, 3, 10]

    def strength_shape(self):
        """Multiplies and divides by constants and runs of shifts, with
        their results, the divisor, CL and the flags read or not after."""
        rng = self.rng
        e = self.emit
        k = rng.randrange(4)
        if k == 0:          # a run of single shifts
            reg = rng.choice(["AX", "BX", "DX", "SI", "DI", "AX", "BX", "AL",
                              "BH", "CX", "CL"])
            byte = reg in self.B
            e("MOV %s,%s" % (reg, self.src_b() if byte else self.src_w()))
            self.load(reg)
            keep_cx = rng.random() < 0.25 and reg not in ("CX", "CL")
            if keep_cx:
                e("MOV CX,%s" % self.src_w())
                self.load("CX")
            opn = rng.choice(["SHL", "SHR", "SAR", "ROL", "ROR"])
            for _ in range(rng.choice([4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 16])):
                e("%s %s,1" % (opn, reg))
            if rng.random() < 0.2:
                e("ADC %s,0" % (self.bmem() if byte else self.wmem()))
            e("MOV %s,%s" % (self.bmem() if byte else self.wmem(), reg))
            if keep_cx:
                e("MOV %s,CX" % self.wmem())
        elif k == 1:        # a multiply by a constant
            c = rng.choice(self.STRENGTH_MUL)
            opn = rng.choice(["IMUL", "MUL"])
            if rng.random() < 0.6:
                reg = rng.choice(["BX", "CX", "SI", "DI"])
                e("MOV AX,%s" % self.src_w())
                e("MOV %s,%d" % (reg, c))
                self.load(reg)
                e("%s %s" % (opn, reg))
            else:
                e("MOV AX,%d" % c)
                e("%s %s" % (opn, self.wmem()))
            self.load("AX")
            self.load("DX")
            r = rng.random()
            if r < 0.15:
                e("ADC %s,0" % self.wmem())
            e("MOV %s,AX" % self.wmem())
            if r > 0.6:
                e("MOV %s,DX" % self.wmem())
        elif k == 2:        # a divide by a constant
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            signed = rng.random() < 0.5
            e("CWD" if signed else "XOR DX,DX")
            self.load("DX")
            reg = rng.choice(["BX", "CX", "SI", "DI"])
            e("MOV %s,%d" % (reg, rng.choice(self.STRENGTH_DIV)))
            self.load(reg)
            e("%s %s" % ("IDIV" if signed else "DIV", reg))
            r = rng.random()
            if r < 0.4:
                e("MOV %s,AX" % self.wmem())
            elif r < 0.8:
                e("MOV %s,DX" % self.wmem())
            else:
                e("ADD AX,DX")
                e("MOV %s,AX" % self.wmem())
            if rng.random() < 0.2:
                e("MOV %s,%s" % (self.wmem(), reg))
        else:               # a shift and its undoing
            reg = rng.choice(["AX", "BX", "DX"])
            lo, hi = self.HALVES[reg]
            if rng.random() < 0.5:
                e("MOV %s,%s" % (lo, self.bmem()))
                e("XOR %s,%s" % (hi, hi))
            else:
                e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            n = rng.choice(["1", "1", "CL"])
            if n == "CL":
                e("MOV CL,%d" % rng.choice([1, 3, 8, 9]))
                self.load("CL")
            e("SHL %s,%s" % (reg, n))
            e("SHR %s,%s" % (reg, n))
            e("MOV %s,%s" % (self.wmem(), reg))

    def pattern(self):
        """A short sequence of the shapes that the rules look for."""
        rng = self.rng
        e = self.emit
        if rng.random() < 0.4:
            return self.combining_shape()
        k = rng.randrange(19)
        w = rng.choice(self.W)
        if k >= 16:
            self.strength_shape()
        elif k in (10, 11, 12):
            self.library_call()
        elif k == 13:
            self.index_constant()
        elif k == 14:       # two constants into one register's parts
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            parts = [reg] + list(self.HALVES[reg])
            a = rng.choice(parts)
            b = rng.choice([p for p in parts if p != a])
            for part in (a, b):
                e("MOV %s,%s" % (part, self.const(part != reg)))
                self.load(part)
            e("MOV %s,%s" % (self.wmem(), reg) if self.loaded(reg) else
              "MOV %s,%s" % (self.bmem(), b))
        elif k == 15:       # a store, then register-only work
            e(rng.choice(["MOV %s,%s" % (self.wmem(), self.const()),
                          "INC %s" % self.wmem(), "DEC %s" % self.wmem(),
                          "ADD %s,%s" % (self.wmem(), self.const()),
                          "MOV %s,%s" % (self.bmem(), self.const(True))]))
            for _ in range(rng.randint(1, 3)):
                reg = rng.choice(self.W)
                if self.loaded(reg) and rng.random() < 0.5:
                    e("%s %s,%s" % (rng.choice(["ADD", "SUB", "AND", "OR"]),
                                    reg, rng.choice(self.have_w() +
                                                    [self.const()])))
                else:
                    e("MOV %s,%s" % (reg, rng.choice(self.have_w() +
                                                     [self.const()])))
                    self.load(reg)
            if rng.random() < 0.5:
                skip = self.new_label()
                e("%s %s" % (rng.choice(["JZ", "JNZ", "JB", "JAE"]), skip))
                e("MOV %s,1" % self.wmem())
                self.label(skip)
        elif k == 0:          # a copy, then work on the copy
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            e("MOV %s,AX" % w)
            self.load(w)
            e("%s %s,%s" % (rng.choice(["ADD", "SUB", "AND", "OR"]), w,
                            self.const()))
        elif k == 1:        # a zero high half, then a word compare
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            lo, hi = self.HALVES[reg]
            e("MOV %s,%s" % (lo, self.bmem()))
            e("XOR %s,%s" % (hi, hi) if rng.random() < 0.5 else
              "MOV %s,0" % hi)
            self.load(reg)
            e("CMP %s,%s" % (reg, rng.choice(["5", "200", "512", "0",
                                               "256", "-1"])))
            skip = self.new_label()
            e("%s %s" % (rng.choice(list(gen_asm.CONDITIONAL)), skip))
            e("MOV %s,%s" % (self.wmem(), reg))
            self.label(skip)
        elif k == 2:        # masks that leave a byte alone
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            e("%s %s,%s" % (rng.choice(["AND", "OR", "XOR", "AND"]), reg,
                            rng.choice(["0FFH", "0FF00H", "0", "255",
                                        "0FF0FH", "768", "15"])))
            if rng.random() < 0.5:
                skip = self.new_label()
                e("%s %s" % (rng.choice(["JZ", "JNZ", "JL", "JGE"]), skip))
                e("MOV %s,%s" % (self.wmem(), reg))
                self.label(skip)
        elif k == 3:        # shifts by constants
            reg = rng.choice(["AX", "BX", "DX", "SI"])
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            opn = rng.choice(["SHL", "SAR", "SHR"])
            if rng.random() < 0.5:
                e("MOV CL,%d" % rng.randint(1, 8))
                self.load("CL")
                e("%s %s,CL" % (opn, reg))
            else:
                for _ in range(rng.randint(1, 4)):
                    e("%s %s,1" % (opn, reg))
            e("MOV %s,%s" % (self.wmem(), reg))
        elif k == 4:        # multiply and divide by constants
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            reg = rng.choice(["BX", "CX"])
            c = rng.choice(gen_asm.MUL_CONSTANTS + gen_asm.DIV_CONSTANTS +
                           [-2, -4, 1])
            e("MOV %s,%d" % (reg, c))
            self.load(reg)
            if rng.random() < 0.5:
                e("%s %s" % (rng.choice(["IMUL", "MUL"]), reg))
            else:
                e("CWD" if rng.random() < 0.6 else "XOR DX,DX")
                e("%s %s" % (rng.choice(["IDIV", "DIV"]), reg))
            self.load("DX")
            e("MOV %s,%s" % (self.wmem(), rng.choice(["AX", "AX", "DX"])))
        elif k == 5:        # push and pop pairs
            e("PUSH %s" % (self.wmem() if rng.random() < 0.5 else
                           rng.choice(self.have_w() or ["BP"])))
            e("POP %s" % w)
            self.load(w)
        elif k == 6:        # a memory operand used again
            m = self.wmem()
            e("MOV %s,%s" % (w, m))
            self.load(w)
            if rng.random() < 0.5:
                e("MOV %s,%s" % (self.wmem(), rng.choice(self.have_w())))
            other = rng.choice(self.W)
            e("MOV %s,%s" % (other, m))
            self.load(other)
            e("ADD %s,%s" % (other, m))
        elif k == 7:        # jumps over jumps
            a, b = self.new_label(), self.new_label()
            self.condition(a)
            e("JMP %s" % b)
            self.label(a)
            e("MOV %s,%s" % (self.wmem(), self.const()))
            self.label(b)
        elif k == 8:        # long arithmetic
            e("MOV AX,%s" % self.wmem())
            e("MOV DX,%s" % self.wmem())
            self.load("AX")
            self.load("DX")
            opn = rng.choice(["ADD", "SUB"])
            e("%s AX,%s" % (opn, rng.choice(["0", "1", "256", self.wmem()])))
            e("%s DX,%s" % ("ADC" if opn == "ADD" else "SBB",
                            rng.choice(["0", "1", self.wmem()])))
            e("MOV %s,AX" % self.wmem())
            e("MOV %s,DX" % self.wmem())
        else:               # a compare with zero after arithmetic
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            opn = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "INC", "DEC",
                              "NEG", "SHL", "SAR"])
            if opn in ("INC", "DEC", "NEG"):
                e("%s AX" % opn)
            elif opn in ("SHL", "SAR"):
                e("%s AX,1" % opn)
            else:
                e("%s AX,%s" % (opn, self.src_w()))
            e(rng.choice(["CMP AX,0", "OR AX,AX", "TEST AX,AX"]))
            skip = self.new_label()
            e("%s %s" % (rng.choice(list(gen_asm.CONDITIONAL)), skip))
            if rng.random() < 0.4:
                skip2 = self.new_label()
                e("%s %s" % (rng.choice(list(gen_asm.CONDITIONAL)), skip2))
                e("MOV %s,1" % self.wmem())
                self.label(skip2)
            e("MOV %s,AX" % self.wmem())
            self.label(skip)

    # Arguments of the routines that tpx may write in line, in the order the
    # caller pushes them (the last one pushed is the first one popped), and
    # the registers they hand back.
    LIBRARY_ARGS = {
        "_inb_": ("port", "AX"), "_inw_": ("port", "AX"),
        "_outb_": ("port value", ""), "_outw_": ("port value", ""),
        "_peek_": ("seg off", "AX"), "_peekw_": ("seg off", "AX"),
        "_peekd_": ("seg off", "AX DX"), "_poke_": ("seg off value", ""),
        "_pokew_": ("seg off value", ""), "_poked_": ("seg off value value", ""),
        "_lset_": ("count value seg off", ""),
        "_setmem_": ("value count near", ""),
        "_rotl_": ("count value", "AX"), "_rotr_": ("count value", "AX"),
        "_showds_": ("", "AX"), "_showcs_": ("", "AX"), "_showsp_": ("", "AX"),
        "_MOVE_": ("near near count", ""), "_lmove_": ("seg off seg off count", ""),
    }

    def push_word(self, what):
        """Pushes one argument word, the way a compiler does it: a register,
        a memory word, or a load of some register just before the push."""
        rng, e = self.rng, self.emit
        if what == "count":
            value = str(rng.randint(0, 6))
        elif what == "port":
            value = rng.choice(["96", "97", "3F8H", "378H", "64"])
        else:
            value = None
        r = rng.random()
        hw = self.have_w()
        if value is None and r < 0.3 and hw:
            e("PUSH %s" % rng.choice(hw))
        elif value is None and r < 0.55:
            e("PUSH %s" % self.wmem())
        else:
            reg = rng.choice(["AX", "AX", "BX", "CX", "DX", "SI", "DI"])
            e("MOV %s,%s" % (reg, value or self.src_w()))
            self.load(reg)
            e("PUSH %s" % reg)

    def push_pointer(self, near):
        """Pushes the address of a global or a local: its segment word (far
        pointers) and then its offset word, or a far pointer kept in a
        local through LES."""
        rng, e = self.rng, self.emit
        local = rng.random() < 0.4
        if not near and self.nloc >= 2 and rng.random() < 0.3:
            slot = 2 * self.nloc
            e("MOV WORD [BP-%d],OFFSET %s" % (slot, rng.choice(self.globals_w)))
            e("MOV WORD [BP-%d],DS" % (slot - 2))
            reg = rng.choice(["BX", "SI", "DI"])
            e("LES %s,DWORD [BP-%d]" % (reg, slot))
            self.load(reg)
            self.load("ES")
            e("PUSH ES")
            e("PUSH %s" % reg)
            return
        if local and (near and self.large):
            local = False           # a near pointer is into DS
        if not near:
            e("PUSH %s" % ("SS" if local else "DS"))
        reg = rng.choice(["AX", "BX", "SI", "DI"])
        if local:
            e("LEA %s,WORD [BP-%d]" % (reg, 2 * rng.randint(1, self.nloc)))
        else:
            e("MOV %s,OFFSET %s" % (reg, rng.choice(self.globals_w +
                                                     self.tables)))
        self.load(reg)
        e("PUSH %s" % reg)

    def library_call(self):
        """A call of a routine that tpx may write in line, with its pushes
        and its stack adjustment, perhaps inside saves of registers that
        are popped again after it."""
        rng, e = self.rng, self.emit
        names = sorted(self.LIBRARY_ARGS)
        if self.large:
            names = [n for n in names if n not in ("_lmove_", "_setmem_",
                                                   "_showsp_")]
        name = rng.choice(names)
        args, results = self.LIBRARY_ARGS[name]
        if self.large and name == "_MOVE_":
            args = self.LIBRARY_ARGS["_lmove_"][0]
        args = args.split()
        saved = []
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            hw = self.have_w()
            if not hw:
                break
            reg = rng.choice(hw)
            e("PUSH %s" % reg)
            saved.append(reg)
        words = 0
        k = 0
        while k < len(args):
            a = args[k]
            if a == "near":
                self.push_pointer(True)
                words += 1
            elif a == "seg":
                self.push_pointer(False)
                words += 2
                k += 1                  # "off" goes with it
            else:
                self.push_word(a)
                words += 1
            if rng.random() < 0.1:
                e("MOV %s,%s" % (self.wmem(), rng.choice(self.have_w() or
                                                         ["BP"])))
            k += 1
        e("CALL %s" % name)
        if words:
            e("ADD SP,%d" % (2 * words))
        # What the in-line code writes, the caller may not read.
        writes = set(LIBRARY[name][1].split()) | ({"DX"} if self.large else
                                                  set())
        for w, halves in self.HALVES.items():
            if w in writes:
                writes.update(halves)
        self.have -= writes
        for reg in results.split():
            self.load(reg)
        for reg in results.split():
            e("MOV %s,%s" % (self.wmem(), reg))
        while saved:
            saved.pop()
            reg = rng.choice(self.W)
            e("POP %s" % reg)
            self.load(reg)

    def pattern_186(self):
        """The shapes that the 80186 forms (switch 1) look for."""
        rng = self.rng
        e = self.emit
        k = rng.randrange(4)
        if k == 0:          # a constant pushed through a register
            reg = rng.choice(["AX", "BX", "CX", "DX", "SI"])
            e("MOV %s,%s" % (reg, rng.choice([self.const(), "-3", "1000"])))
            self.load(reg)
            e("PUSH %s" % reg)
            w = rng.choice(self.W)
            e("POP %s" % w)
            self.load(w)
        elif k == 1:        # multiply by a constant register
            reg = rng.choice(["BX", "CX", "SI"])
            e("MOV %s,%s" % (reg, rng.choice(["300", "1000", "-3", "0FFF0H",
                                               "256", "257"])))
            self.load(reg)
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            e("%s %s" % (rng.choice(["MUL", "IMUL"]), reg))
            self.load("DX")
            e("MOV %s,AX" % self.wmem())
        elif k == 2:        # a multiply whose product goes to another register
            e("MOV CX,%s" % rng.choice(["300", "1000", "-300"]))
            self.load("CX")
            e("MOV AX,%s" % self.wmem())
            self.load("AX")
            e("MOV BX,%s" % self.src_w())
            self.load("BX")
            e("MUL CX")
            self.load("DX")
            t = rng.choice(["SI", "DI", "BX"])
            e("MOV %s,AX" % t)
            self.load(t)
            e("MOV %s,%s" % (self.wmem(), t))
        else:               # a count loaded into CL
            e("MOV CL,%d" % rng.randint(0, 9))
            self.load("CL")
            target = self.wmem() if rng.random() < 0.5 else \
                rng.choice(self.have_w() or ["AX"])
            if target in self.W and not self.loaded(target):
                e("MOV %s,%s" % (target, self.wmem()))
                self.load(target)
            e("%s %s,CL" % (rng.choice(["SHL", "SHR", "SAR", "ROL", "ROR"]),
                            target))

    def need(self, reg):
        """reg is loaded before the shape reads it."""
        if not self.loaded(reg):
            self.emit("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)

    def combining_shape(self):
        """The shapes that the combining and substitution rules look for:
        a MOV into a register and the lines that use it."""
        rng = self.rng
        e = self.emit
        W = self.W
        k = rng.randrange(13)
        if k == 12:         # an index register moved by an ADD, used once
            r = rng.choice(["SI", "DI", "BX"])
            e("MOV %s,OFFSET %s" % (r, self.tables[0]))
            self.load(r)
            if rng.random() < 0.5:
                e("ADD %s,%d" % (r, 2 * rng.randrange(4)))
            else:
                other = rng.choice([x for x in ["BX", "SI", "DI", "AX"]
                                    if x != r])
                e("MOV %s,%d" % (other, 2 * rng.randrange(4)))
                self.load(other)
                e("ADD %s,%s" % (r, other))
            dst = rng.choice(["AX", "CX", "DX"])
            e(rng.choice(["MOV %s,WORD [%s]", "MOV %s,%s",
                          "ADD %s,WORD [%s+2]"]) % (dst, r))
            self.load(dst)
            if rng.random() < 0.6:
                e("MOV %s,%s" % (r, self.src_w()))
            return
        if k == 0:          # a masked value tested for zero
            reg = rng.choice(["AX", "BX", "CX", "DX", "SI"])
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            e("AND %s,%s" % (reg, rng.choice([self.const(), self.const(),
                                                 self.wmem()] + self.have_w())))
            skip = self.new_label()
            if rng.random() < 0.5:
                e(rng.choice(["OR %s,%s" % (reg, reg), "CMP %s,0" % reg]))
                e("%s %s" % (rng.choice(["JZ", "JNZ"]), skip))
                if rng.random() < 0.4:
                    e("MOV %s,%s" % (self.wmem(), reg))
            else:
                e("OR %s,%s" % (reg, reg))
                t = rng.choice(["AX", reg])
                e("MOV %s,0" % t)
                self.load(t)
                e("%s %s" % (rng.choice(["JZ", "JNZ"]), skip))
                e("INC %s" % t)
                e("MOV %s,%s" % (self.wmem(), t))
            self.label(skip)
        elif k == 1:        # a shift in the destination register
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            other = rng.choice(["DX", "CX", "SI"])
            e("MOV %s,%s" % (other, self.src_w()))
            self.load(other)
            q = "CL" if "CL" in self.have and rng.random() < 0.3 else "1"
            e("SHL AX,%s" % q)
            if rng.random() < 0.5:
                e("SHL AX,1")
            t = rng.choice(["BX", "DI", "CX"])
            e("MOV %s,AX" % t)
            self.load(t)
            if rng.random() < 0.7:
                e("MOV AX,%s" % self.src_w())
        elif k == 2:        # a register copied twice
            s = rng.choice(self.have_w() + ["DS"])
            r = rng.choice(W)
            e("MOV %s,%s" % (r, s))
            self.load(r)
            t = rng.choice(W + ["ES"])
            e("MOV %s,%s" % (t, r))
            self.load(t)
            if rng.random() < 0.7:
                e("MOV %s,%s" % (r, self.src_w()))
        elif k == 3:        # string instructions with a constant count
            op = rng.choice(["MOVSB", "MOVSW", "STOSB", "STOSW"])
            n = rng.choice([0, 1, 2, 2, 3, 4, 5, 7, 8])
            e("MOV SI,OFFSET %s" % self.tables[0])
            e("MOV DI,OFFSET %s+%d" % (self.tables[0], rng.choice([8, 12])))
            self.load("SI")
            self.load("DI")
            if op.startswith("STOS"):
                self.need("AX")
            e("MOV CX,%d" % n)
            self.load("CX")
            e("MOV AX,DS")
            self.load("AX")
            e("MOV ES,AX")
            e("CLD")
            e("REP %s" % op)
            if rng.random() < 0.5:
                for reg in ("CX", "SI", "DI", "AX"):
                    e("MOV %s,%s" % (reg, self.src_w()))
        elif k == 4:        # a constant into a commutative operation
            reg = rng.choice(W)
            e("MOV %s,%s" % (reg, self.const()))
            self.load(reg)
            other = rng.choice([r for r in self.have_w() if r != reg] +
                               [self.wmem()])
            e("%s %s,%s" % (rng.choice(["ADD", "AND", "OR", "XOR", "ADC",
                                        "TEST"]), reg, other))
            if other in W and rng.random() < 0.6:
                e("MOV %s,%s" % (other, self.src_w()))
            e("MOV %s,%s" % (self.wmem(), reg))
        elif k == 5:        # one byte of a loaded word
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            lo, hi = self.HALVES[reg]
            e("MOV %s,%s" % (reg, self.wmem()))
            self.load(reg)
            a, b = (lo, hi) if rng.random() < 0.5 else (hi, lo)
            e("MOV %s,%s" % (a, b))
            e("MOV %s,%s" % (self.bmem(), a))
            if rng.random() < 0.6:
                e("MOV %s,%s" % (b, self.src_b()))
        elif k == 6:        # a copy through a register that dies
            reg = rng.choice(W)
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            other = rng.choice([r for r in W if r != reg])
            e("MOV %s,%s" % (other, self.src_w()))
            self.load(other)
            d = rng.choice([self.wmem(), rng.choice(W), "ES"])
            e("MOV %s,%s" % (d, reg))
            if d in W:
                self.load(d)
            if rng.random() < 0.6:
                e("MOV %s,%s" % (reg, self.src_w()))
        elif k == 7:        # an instruction that only reads the register
            reg = rng.choice(W)
            e("MOV %s,%s" % (reg, rng.choice(self.have_w() + [self.wmem()])))
            self.load(reg)
            opn = rng.choice(["PUSH", "CMP", "TEST", "MUL", "IMUL"])
            if opn == "PUSH":
                e("PUSH %s" % reg)
                t = rng.choice(W)
                e("POP %s" % t)
                self.load(t)
            elif opn in ("CMP", "TEST"):
                e("%s %s,%s" % (opn, reg, rng.choice(self.have_w() +
                                                      [self.const()])))
                skip = self.new_label()
                e("%s %s" % (rng.choice(["JZ", "JNZ", "JL"]), skip))
                e("MOV %s,1" % self.wmem())
                self.label(skip)
            else:
                self.need("AX")
                e("%s %s" % (opn, reg))
                self.load("AX")
                self.load("DX")
            if reg in self.have and rng.random() < 0.6:
                e("MOV %s,%s" % (reg, self.src_w()))
                self.load(reg)
        elif k == 8:        # an index register copied
            e("MOV BX,OFFSET %s" % self.tables[0])
            self.load("BX")
            r = rng.choice(["SI", "DI"])
            e("MOV %s,BX" % r)
            self.load(r)
            dst = rng.choice(["AX", "CX", "DX", r])
            if rng.random() < 0.3:
                e("MOV WORD [%s+%d],%s" % (r, 2 * rng.randrange(8),
                                          rng.choice(self.have_w())))
            else:
                e("MOV %s,WORD [%s+%d]" % (dst, r, 2 * rng.randrange(8)))
                self.load(dst)
            if rng.random() < 0.6:
                e("MOV %s,%s" % (r, self.src_w()))
        elif k == 9:        # a constant operand
            sub = rng.randrange(3)
            if sub == 0:
                c = rng.choice(["CL", "CX"])
                e("MOV %s,%d" % (c, rng.randint(0, 5)))
                self.load(c)
                reg = rng.choice(["AX", "BX", "DX"])
                self.need(reg)
                if rng.random() < 0.6:
                    e("%s %s,CL" % (rng.choice(["SHL", "SHR", "SAR", "ROL"]),
                                    reg))
                else:       # CL as an operand, not as a count
                    e("%s %sL,CL" % (rng.choice(["ADD", "SUB", "CMP", "AND",
                                                 "OR", "XOR", "TEST"]),
                                     reg[0]))
                    e("%s %sH,0" % (rng.choice(["ADC", "SBB"]), reg[0]))
                e("MOV %s,%s" % (self.wmem(), reg))
            elif sub == 1:
                reg = rng.choice(W)
                e("MOV %s,%s" % (reg, self.const()))
                self.load(reg)
                dst = rng.choice([self.wmem()] + [r for r in self.have_w()
                                                  if r != reg])
                e("%s %s,%s" % (rng.choice(["ADD", "SUB", "CMP", "AND", "OR",
                                            "XOR", "ADC", "SBB"]), dst, reg))
                if rng.random() < 0.6:
                    e("MOV %s,%s" % (reg, self.src_w()))
            else:
                self.need("AX")
                reg = rng.choice(["BX", "CX"])
                e("MOV %s,%s" % (reg, rng.choice(["3", "5", "10", "7", "2"])))
                self.load(reg)
                e("MUL %s" % reg)
                self.load("DX")
                e("MOV %s,AX" % self.wmem())
        elif k == 10:       # a popped value moved, then the old one tested
            e("PUSH %s" % rng.choice(self.have_w() + [self.wmem()]))
            e("POP CX")
            self.load("CX")
            self.need("BX")
            e("MOV AX,BX")
            self.load("AX")
            e("MOV BX,CX")
            e(rng.choice(["OR AX,AX", "CMP AX,0"]))
            skip = self.new_label()
            e("%s %s" % (rng.choice(["JZ", "JNZ"]), skip))
            e("MOV %s,BX" % self.wmem())
            self.label(skip)
        else:               # a run of single shifts
            reg = rng.choice(W)
            self.need(reg)
            opn = rng.choice(["SHL", "SHR", "SAR", "ROL"])
            for _ in range(rng.randint(2, 5)):
                e("%s %s,1" % (opn, reg))
            e("MOV %s,%s" % (self.wmem(), reg))

    # ----- shapes where a rewrite must keep what a later line observes -----
    SIGNED_JUMPS = ["JL", "JGE", "JG", "JLE", "JS", "JNS"]
    ANY_JUMPS = list(gen_asm.CONDITIONAL) + ["JS", "JNS", "JO", "JNO", "JC",
                                            "JNC"]
    CARRY_JUMPS = ["JB", "JAE", "JC", "JNC", "JA", "JBE"]

    def hazard(self):
        """One of the shapes in which a rule once dropped something a later
        line reads: stack words pushed again after the stack was cut back,
        several readers of one compare, carry readers after INC and DEC,
        byte operations before signed readers, shifts by CL (count 0
        included) before compares, IMUL before JO, flags through labels and
        jumps, string moves."""
        shapes = [self.pushed_temporary, self.several_jumps,
                  self.carry_after_step, self.byte_split_signed,
                  self.shift_by_cl, self.imul_overflow, self.flags_to_label,
                  self.string_move]
        self.rng.choice(shapes)()

    def store_reg(self, reg):
        self.emit("MOV %s,%s" % (self.wmem(), reg))

    def pushed_temporary(self):
        """PUSH / read back through BP / free the word / PUSH again / read
        back again; or the frame cut back with MOV SP,BP and a push over
        the first local."""
        rng, e = self.rng, self.emit
        t = self.frame + 2

        def source():
            hw = self.have_w()
            return rng.choice(hw) if hw and rng.random() < 0.6 else \
                self.wmem()

        def free():
            k = rng.randrange(3)
            if k == 0:
                e("INC SP")
                e("INC SP")
            elif k == 1:
                e("ADD SP,2")
            else:
                reg = rng.choice(self.W)
                e("POP %s" % reg)
                self.load(reg)

        if rng.random() < 0.25:
            first = rng.choice(self.W)
            e("MOV %s,WORD [BP-2]" % first)
            self.load(first)
            e("MOV SP,BP")
            e("PUSH %s" % source())
            again = rng.choice(self.W)
            e("MOV %s,WORD [BP-2]" % again)
            self.load(again)
            e("SUB SP,%d" % (self.frame - 2))
            self.store_reg(rng.choice([first, again]))
            self.store_reg(again)
            return
        e("PUSH %s" % source())
        r1 = rng.choice(self.W)
        e("MOV %s,WORD [BP-%d]" % (r1, t))
        self.load(r1)
        if rng.random() < 0.4:
            e("PUSH %s" % source())
            r2 = rng.choice(self.W)
            e("MOV %s,WORD [BP-%d]" % (r2, t + 2))
            self.load(r2)
            free()
        free()
        e("PUSH %s" % source())
        r3 = rng.choice(self.W)
        e("MOV %s,WORD [BP-%d]" % (r3, t))
        self.load(r3)
        self.store_reg(r3)
        if r1 in self.have:
            self.store_reg(r1)
        free()

    def byte_zero_high(self, reg):
        """reg's low byte from memory, its high byte zero."""
        lo, hi = self.HALVES[reg]
        self.emit("MOV %s,%s" % (lo, self.bmem()))
        self.emit("XOR %s,%s" % (hi, hi) if self.rng.random() < 0.6 else
                  "MOV %s,0" % hi)
        self.load(reg)

    def several_jumps(self):
        """One compare, two or three conditional jumps on it."""
        rng, e = self.rng, self.emit
        reg = rng.choice(["AX", "BX", "CX", "DX"])
        if rng.random() < 0.6:
            self.byte_zero_high(reg)
            e("CMP %s,%s" % (reg, rng.choice(
                ["200", "100", "5", "128", "127", "255", "0", "256", "512",
                 "300H", "-1", "0FF00H"])))
        else:
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            e("CMP %s,%s" % (reg, self.src_w()))
        labels = [self.new_label() for _ in range(rng.randint(2, 3))]
        for lab in labels:
            e("%s %s" % (rng.choice(self.ANY_JUMPS), lab))
        self.store_reg(reg)
        for lab in labels:
            self.label(lab)
            if rng.random() < 0.5:
                e("MOV %s,%s" % (self.wmem(), self.const()))

    def carry_after_step(self):
        """ADD/SUB with 0 or 1, then INC/DEC of something else, then a
        reader of the carry."""
        rng, e = self.rng, self.emit
        e("MOV AX,%s" % self.wmem())
        e("MOV DX,%s" % self.wmem())
        self.load("AX")
        self.load("DX")
        e("%s AX,%s" % (rng.choice(["ADD", "SUB"]), rng.choice(
            ["0", "1", "1", "0", "256", self.wmem()])))
        for _ in range(rng.randint(1, 2)):
            target = self.wmem() if rng.random() < 0.6 else \
                rng.choice(["BX", "CX", "SI", "DI"])
            if target in self.W and not self.loaded(target):
                e("MOV %s,%s" % (target, self.src_w()))
                self.load(target)
            e("%s %s" % (rng.choice(["INC", "DEC"]), target))
        if rng.random() < 0.6:
            e("%s DX,%s" % (rng.choice(["ADC", "SBB"]),
                            rng.choice(["0", "0", "1", self.wmem()])))
            self.store_reg("AX")
            self.store_reg("DX")
        else:
            skip = self.new_label()
            e("%s %s" % (rng.choice(self.CARRY_JUMPS), skip))
            self.store_reg("AX")
            self.label(skip)

    def byte_split_signed(self):
        """A word AND or TEST whose result lies in one byte, before a signed
        reader."""
        rng, e = self.rng, self.emit
        reg = rng.choice(["AX", "BX", "CX", "DX"])
        k = rng.randrange(3)
        if k == 0:
            if rng.random() < 0.7:
                self.byte_zero_high(reg)
            else:
                lo, hi = self.HALVES[reg]
                e("MOV %s,%s" % (hi, self.bmem()))
                e("MOV %s,0" % lo)
                self.load(reg)
            e("AND %s,%s" % (reg, self.wmem()))
        elif k == 1:
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            e("TEST %s,%s" % (reg, rng.choice(
                ["0C0H", "0F0H", "80H", "7FH", "0F000H", "8000H", "0FF00H",
                 "100H"])))
        else:
            e("TEST %s,%s" % (self.wmem(), rng.choice(
                ["0F0H", "0C0H", "80H", "0F00H", "8000H"])))
        skip = self.new_label()
        e("%s %s" % (rng.choice(self.SIGNED_JUMPS + ["JZ", "JNZ"]), skip))
        if self.loaded(reg):
            self.store_reg(reg)
        else:
            e("MOV %s,%s" % (self.wmem(), self.const()))
        self.label(skip)

    def shift_by_cl(self):
        """A shift or rotate by CL, whose count may be 0, before a compare
        with zero."""
        rng, e = self.rng, self.emit
        reg = rng.choice(["AX", "BX", "DX", "SI"])
        e("MOV %s,%s" % (reg, self.src_w()))
        self.load(reg)
        k = rng.randrange(5)
        if k == 0:
            if not self.loaded("CX"):
                e("MOV CX,%s" % self.wmem())
            e("SUB CX,CX")
        elif k == 1:
            e("XOR CX,CX")
        elif k == 2:
            e("MOV CL,%d" % rng.randint(0, 3))
        else:
            e("MOV CX,%s" % self.wmem())
            e("AND CX,%d" % rng.choice([1, 3]))
        self.load("CX" if k != 2 else "CL")
        if rng.random() < 0.3:
            e("OR CX,CX" if self.loaded("CX") else "OR CL,CL")
        e("%s %s,CL" % (rng.choice(["SHL", "SAR", "SHR", "SHL", "ROL"]), reg))
        e(rng.choice(["CMP %s,0", "OR %s,%s", "TEST %s,%s", "AND %s,%s"]).replace(
            "%s", reg))
        skip = self.new_label()
        e("%s %s" % (rng.choice(self.ANY_JUMPS), skip))
        self.store_reg(reg)
        self.label(skip)

    def imul_overflow(self):
        """IMUL, then a reader of its overflow or carry."""
        rng, e = self.rng, self.emit
        e("MOV AX,%s" % self.src_w())
        self.load("AX")
        if rng.random() < 0.5:
            reg = rng.choice(["BX", "CX", "SI"])
            e("MOV %s,%s" % (reg, rng.choice(["3", "-2", "1000", "300",
                                              self.wmem()])))
            self.load(reg)
            e("IMUL %s" % reg)
        else:
            e("IMUL %s" % self.wmem())
        skip = self.new_label()
        e("%s %s" % (rng.choice(["JO", "JNO", "JB", "JAE", "JC", "JNC"]),
                     skip))
        self.store_reg("AX")
        self.label(skip)

    def flags_to_label(self):
        """The flags of a compare reach a reader at a label both by a jump
        and by falling through (or by a JMP) a line that sets them again."""
        rng, e = self.rng, self.emit
        hw = self.have_w()
        if hw and rng.random() < 0.5:
            reg = rng.choice(hw)
            e("CMP %s,%s" % (reg, self.src_w()))
        elif rng.random() < 0.5:
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            self.byte_zero_high(reg)
            e("CMP %s,%s" % (reg, rng.choice(["200", "5", "128", "0"])))
        else:
            e("CMP %s,%s" % (self.wmem(), self.const()))
        meet, out = self.new_label(), self.new_label()
        e("%s %s" % (rng.choice(self.ANY_JUMPS), meet))
        hw = self.have_w()
        if hw:
            r = rng.choice(hw)
            e(rng.choice(["SUB %s,0", "ADD %s,0", "ADD %s,1", "SUB %s,1",
                          "OR %s,0", "XOR %s,0", "AND %s,0FFFFH", "INC %s",
                          "CMP %s,0"]).replace("%s", r))
        else:
            e("SUB %s,0" % self.wmem())
        if rng.random() < 0.3:
            other = self.new_label()
            e("JMP %s" % meet)
            self.label(other)       # reached by nothing: dead code
            e("MOV %s,%s" % (self.wmem(), self.const()))
        self.label(meet)
        e("%s %s" % (rng.choice(self.ANY_JUMPS), out))
        e("MOV %s,%s" % (self.wmem(), self.const()))
        self.label(out)

    def string_move(self):
        """A string move or store, then reloads of what it may have changed
        (CX, SI, DI, memory the registers held)."""
        rng, e = self.rng, self.emit
        if rng.random() < 0.5:
            e("MOV AX,DS")
            e("MOV ES,AX")
            self.load("AX")
        else:
            e("PUSH DS")
            e("POP ES")
        self.load("ES")
        src = rng.choice(["MOV SI,OFFSET %s" % self.tables[0],
                          "MOV SI,OFFSET %s" % rng.choice(self.globals_w),
                          "LEA SI,WORD [BP-%d]" % (2 * self.nloc)])
        dst = rng.choice(["MOV DI,OFFSET %s" % self.tables[0],
                          "MOV DI,OFFSET %s" % rng.choice(self.globals_w),
                          "LEA DI,WORD [BP-%d]" % (2 * self.nloc)])
        count = "MOV CX,%d" % rng.randint(1, 4)
        held = self.wmem()
        e("MOV BX,%s" % held)
        self.load("BX")
        op = rng.choice(["MOVSB", "MOVSW", "STOSB", "STOSW"])
        if op.startswith("STOS") and not self.loaded("AX"):
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
        e(src)
        e(dst)
        e(count)
        for reg in ("SI", "DI", "CX"):
            self.load(reg)
        if rng.random() < 0.3:
            e("CLD")
        e(("REP %s" if rng.random() < 0.6 else "%s") % op)
        for line in rng.sample([src, dst, count, "MOV DX,%s" % held,
                                "MOV AX,%s" % held], rng.randint(2, 4)):
            e(line)
            if line.startswith("MOV DX") or line.startswith("MOV AX"):
                self.load(line[4:6])
        for reg in ("BX", "DX", "AX"):
            if self.loaded(reg):
                e("MOV %s,%s" % (self.wmem(), reg))

    def index_constant(self):
        """A constant loaded into or added to an index register, then memory
        through it, then a use of the register itself, a new load of it, a
        statement boundary, a label or a jump."""
        rng, e = self.rng, self.emit
        reg = rng.choice(["SI", "DI", "BX"])
        r = rng.random()
        if r < 0.35:
            e("MOV %s,%d" % (reg, -2 * rng.randint(1, self.nloc)))
            e("ADD %s,BP" % reg)
        elif r < 0.55:
            e("MOV %s,%d" % (reg, rng.choice([2, 4, 258, 6])))
            e("AND %s,255" % reg)
            e("ADD %s,OFFSET %s" % (reg, self.tables[0]))
        else:
            e("MOV %s,OFFSET %s" % (reg, self.tables[0]))
            e("%s %s,%d" % (rng.choice(["ADD", "SUB", "ADD"]), reg,
                            2 * rng.randint(0, 3)))
        self.load(reg)
        for _ in range(rng.randint(1, 3)):
            t = rng.random()
            if t < 0.45:
                e("MOV AX,WORD [%s]" % reg)
                self.load("AX")
            elif t < 0.6:
                e("MOV WORD [%s+2],%s" % (reg, rng.choice(self.have_w())))
            elif t < 0.7:
                e("INC %s" % reg)
            elif t < 0.78 and reg != "BX":
                e("SHL %s,1" % reg)
            else:
                e("MOV BYTE [%s],%s" % (reg, self.const(True)))
        t = rng.random()
        if t < 0.25:
            e("PUSH %s" % reg)
            other = rng.choice(["CX", "DX"])
            e("POP %s" % other)
            self.load(other)
        elif t < 0.45:
            e("MOV %s,%s" % (self.wmem(), reg))
        elif t < 0.65:
            e("MOV %s,%s" % (reg, self.src_w()))
        elif t < 0.8:
            e("LINE %d" % rng.randint(1, 999))
            self.have = set()
        else:
            self.label(self.new_label())

    def strings_shape(self):
        """String moves and stores of a count not known in advance (the
        word forms of switch T), with flags read across them; far pointers
        loaded again with LES; loads of addresses that the address forms
        fold; and the three-line shapes of the renaming rules."""
        rng, e = self.rng, self.emit
        W = self.W
        k = rng.randrange(6)
        if k == 0:
            e("MOV AX,DS")
            e("MOV ES,AX")
            self.load("AX")
            self.load("ES")
            e(rng.choice(["MOV SI,OFFSET %s" % self.tables[0],
                          "LEA SI,WORD [BP-%d]" % (2 * self.nloc)]))
            e(rng.choice(["MOV DI,OFFSET %s" % rng.choice(self.globals_w),
                          "MOV DI,OFFSET %s" % self.tables[0]]))
            op = rng.choice(["MOVSB", "STOSB", "MOVSB", "MOVSW"])
            e("MOV CX,%s" % self.wmem())
            e("AND CX,%d" % (3 if op == "MOVSW" else rng.choice([3, 7])))
            for reg in ("SI", "DI", "CX"):
                self.load(reg)
            if rng.random() < 0.7:
                e("CLD")
            if op == "STOSB":
                e("MOV AL,%s" % self.bmem())
                self.load("AL")
            skip = self.new_label() if rng.random() < 0.4 else None
            if skip:
                e("CMP %s,%s" % (self.wmem(), self.const()))
            e("REP %s" % op)
            if skip:
                e("%s %s" % (rng.choice(["JZ", "JNZ", "JB", "JL"]), skip))
                e("MOV %s,AX" % self.wmem())
                self.label(skip)
            if rng.random() < 0.5:
                e("MOV %s,AX" % self.wmem())
        elif k == 1 and self.nloc >= 2:
            slot = 2 * self.nloc
            e("MOV WORD [BP-%d],OFFSET %s" % (slot, rng.choice(self.globals_w)))
            e("MOV WORD [BP-%d],DS" % (slot - 2))
            reg = rng.choice(["BX", "SI", "DI"])
            far = "DWORD [BP-%d]" % slot
            e("LES %s,%s" % (reg, far))
            self.load(reg)
            self.load("ES")
            e("MOV AX,ES:WORD [%s]" % reg)
            self.load("AX")
            r = rng.random()
            if r < 0.3:
                e("INC %s" % reg)
            elif r < 0.6:
                e("MOV ES,WORD [BP-%d]" % slot)
            e("LES %s,%s" % (reg, far))
            e("ADD AX,ES:WORD [%s]" % reg)
            if rng.random() < 0.5:
                e("PUSH ES")
                e("PUSH %s" % reg)
                e("POP %s" % reg)
                e("POP ES")
        elif k == 2:
            reg = rng.choice(["BX", "SI", "DI"])
            e("LES %s,@%s" % (reg, rng.choice(self.globals_w)))
            self.load(reg)
            self.load("ES")
            if rng.random() < 0.5:
                e("PUSH ES")
                e("PUSH %s" % reg)
                e("POP %s" % reg)
                e("POP ES")
            e("MOV AX,ES:WORD [%s]" % reg)
            self.load("AX")
        elif k == 3:
            reg = rng.choice(["BX", "SI", "DI", "AX"])
            if rng.random() < 0.5:
                e("MOV %s,OFFSET %s" % (reg, rng.choice(self.globals_w + self.tables)))
            else:
                e("LEA %s,WORD [BP-%d]" % (reg, 2 * rng.randint(1, self.nloc)))
            self.load(reg)
            r = rng.random()
            if r < 0.3:
                e("ADD %s,%d" % (reg, 2 * rng.randrange(3)))
            elif r < 0.5:
                other = rng.choice([x for x in ("BX", "SI", "DI") if x != reg])
                e("MOV %s,%d" % (other, 2 * rng.randrange(3)))
                self.load(other)
                e("ADD %s,%s" % (other, reg))
                reg = other
            if reg != "AX":
                dst = rng.choice(["AX", "CX", "DX"])
                e(rng.choice(["MOV %s,WORD [%s]", "MOV %s,%s"]) % (dst, reg))
                self.load(dst)
            else:
                e("MOV %s,AX" % self.wmem())
        elif k == 4:
            r = rng.choice(["AX", "BX", "CX", "DX"])
            t = rng.choice([x for x in W if x != r])
            src = rng.choice([self.src_w(), rng.choice(self.have_w() or [self.const()])])
            if src == r:
                src = self.const()
            e("MOV %s,%s" % (r, src))
            self.load(r)
            op = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "ADC", "SBB",
                             "SHL1", "INC", "NEG", "XCHG", "TEST", "MUL"])
            if op == "SHL1":
                for _ in range(rng.randint(1, 3)):
                    e("SHL %s,1" % r)
            elif op in ("INC", "NEG"):
                e("%s %s" % (op, r))
            elif op == "MUL":
                e("MUL %s" % r)
                self.load("DX")
            elif op == "XCHG":
                e("XCHG %s,%s" % (r, t))
                self.load(t)
            else:
                e("%s %s,%s" % (op, r, rng.choice([t, self.const(), self.wmem()])))
            if rng.random() < 0.5:
                e("MOV %s,%s" % (t, r))
                self.load(t)
            else:
                e("MOV %s,%s" % (src if src.startswith("WORD") else self.wmem(), r))
        else:
            s = rng.choice(["BX", "SI", "DI"])
            e("MOV %s,%s" % (s, self.src_w()))
            self.load(s)
            r = rng.choice([x for x in ("BX", "SI", "DI") if x != s])
            e("MOV %s,%s" % (r, s))
            self.load(r)
            e(rng.choice(["LEA %s,WORD [%s+%d]" % (r, r, 2 * rng.randrange(1, 3)),
                          "ADD %s,%s" % (r, self.const())]))
            e("PUSH %s" % r)
            e("POP %s" % r)

    def op(self):
        """One instruction; keeps `have` up to date."""
        rng = self.rng
        e = self.emit
        if self.focus == "strength" and rng.random() < 0.5:
            return self.strength_shape()
        if self.focus == "strings" and rng.random() < 0.4:
            return self.strings_shape()
        if rng.random() < 0.04:
            return self.pattern_186()
        if rng.random() < 0.08:
            return self.hazard()
        if rng.random() < 0.3:
            return self.pattern()
        r = rng.random()
        hw = self.have_w()
        hb = self.have_b()
        if r < 0.18 or not hw:
            reg = rng.choice(self.W)
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
        elif r < 0.24:
            reg = rng.choice(self.B)
            e("MOV %s,%s" % (reg, self.src_b()))
            self.load(reg)
        elif r < 0.30:
            e("MOV %s,%s" % (self.wmem(), rng.choice(hw + [self.const()])))
        elif r < 0.33 and hb:
            e("MOV %s,%s" % (self.bmem(), rng.choice(hb)))
        elif r < 0.48:
            reg = rng.choice(hw)
            opn = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "CMP", "ADD",
                              "SUB", "TEST"])
            e("%s %s,%s" % (opn, reg, self.src_w()))
            if opn in ("ADD", "SUB") and rng.random() < 0.3:
                other = rng.choice(hw)
                e("%s %s,%s" % ("ADC" if opn == "ADD" else "SBB", other,
                                rng.choice([self.const(), self.wmem()] + hw)))
        elif r < 0.53 and hb:
            reg = rng.choice(hb)
            opn = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "CMP"])
            e("%s %s,%s" % (opn, reg, self.src_b()))
        elif r < 0.58:
            opn = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "INC", "DEC",
                              "NEG", "NOT"])
            dst = self.wmem() if rng.random() < 0.7 else self.bmem()
            if opn in ("INC", "DEC", "NEG", "NOT"):
                e("%s %s" % (opn, dst))
            else:
                byte = dst.startswith("BYTE")
                src = rng.choice((hb if byte else hw) + [self.const(byte)])
                e("%s %s,%s" % (opn, dst, src))
        elif r < 0.64:
            reg = rng.choice(hw + hb)
            e("%s %s" % (rng.choice(["INC", "DEC", "NEG", "NOT"]), reg))
        elif r < 0.70:
            reg = rng.choice(hw + hb)
            opn = rng.choice(["SHL", "SHR", "SAR", "ROL", "ROR", "SHL"])
            if rng.random() < 0.6 or reg in ("CX", "CL", "CH"):
                for _ in range(rng.randint(1, 3)):
                    e("%s %s,1" % (opn, reg))
            else:
                e("MOV CL,%d" % rng.randint(0, 9))
                self.load("CL")
                e("%s %s,CL" % (opn, reg))
        elif r < 0.74:
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            if rng.random() < 0.5:
                reg = rng.choice(["BX", "CX", "SI", "DI"])
                e("MOV %s,%s" % (reg, rng.choice(
                    ["3", "5", "10", "2", "4", "16", "7", "-1", "100",
                     self.wmem()])))
                self.load(reg)
                e("%s %s" % (rng.choice(["IMUL", "MUL"]), reg))
                self.load("DX")
            elif rng.random() < 0.5:
                e("%s %s" % (rng.choice(["IMUL", "MUL"]), self.wmem()))
                self.load("DX")
            else:
                e("%s %s" % (rng.choice(["IMUL", "MUL"]), self.bmem()))
        elif r < 0.78:
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            if rng.random() < 0.6:
                e("CWD")
                div = "IDIV"
            else:
                e("XOR DX,DX")
                div = "DIV"
            self.load("DX")
            reg = rng.choice(["BX", "CX", "SI"])
            e("MOV %s,%s" % (reg, rng.choice(
                ["2", "4", "8", "3", "10", "7", "16", "256", self.wmem()])))
            self.load(reg)
            e("%s %s" % (div, reg))
        elif r < 0.80:
            e("MOV AX,%s" % self.src_w())
            self.load("AX")
            e("CWD")
            self.load("DX")
        elif r < 0.83 and len(hw) >= 1:
            a = rng.choice(hw)
            b = rng.choice(hw + [self.wmem()])
            e("XCHG %s,%s" % (a, b))
        elif r < 0.87:
            reg = rng.choice(["BX", "SI", "DI"])
            if rng.random() < 0.5:
                e("LEA %s,WORD [BP-%d]" % (reg, 2 * rng.randint(1, self.nloc)))
            else:
                e("MOV %s,OFFSET %s" % (reg, rng.choice(self.globals_w)))
            self.load(reg)
            e("MOV %s,%s" % ("WORD [%s]" % reg, rng.choice(hw + [self.const()])))
            e("MOV AX,%s" % self.wmem())
            self.load("AX")
        elif r < 0.90 and self.nargs:
            # through a pointer argument: may alias anything
            e("MOV BX,WORD [BP+%d]" % (self.argbase + 2 * rng.randrange(
                self.nargs)))
            self.load("BX")
            if rng.random() < 0.5:
                e("MOV WORD [BX],%s" % rng.choice(hw + [self.const()]))
            else:
                e("MOV AX,WORD [BX]")
                self.load("AX")
        elif r < 0.93:
            e("MOV BX,%s" % self.wmem())
            e("AND BX,30")
            self.load("BX")
            if rng.random() < 0.5:
                e("MOV AX,WORD %s[BX]" % self.tables[0])
                self.load("AX")
            else:
                e("MOV WORD %s[BX],%s" % (self.tables[0],
                                          rng.choice(hw + [self.const()])))
        elif r < 0.96 and hw:
            reg = rng.choice(hw)
            e("PUSH %s" % reg)
            other = rng.choice(self.W)
            e("MOV %s,%s" % (other, self.src_w()))
            self.load(other)
            e("POP %s" % reg)
        else:
            reg = rng.choice(["AX", "BX", "CX", "DX"])
            e("XOR %s,%s" % (reg, reg) if rng.random() < 0.6 or
              not self.loaded(reg) else "SUB %s,%s" % (reg, reg))
            self.load(reg)

    def condition(self, target):
        rng = self.rng
        e = self.emit
        r = rng.random()
        jcc = rng.choice(list(gen_asm.CONDITIONAL))
        hw = self.have_w()
        if r < 0.35 and hw:
            e("CMP %s,%s" % (rng.choice(hw), self.src_w()))
        elif r < 0.55:
            reg = rng.choice(self.W)
            e("MOV %s,%s" % (reg, self.src_w()))
            self.load(reg)
            e("OR %s,%s" % (reg, reg) if rng.random() < 0.5 else
              "TEST %s,%s" % (reg, reg))
        elif r < 0.7:
            e("CMP %s,%s" % (self.wmem(), self.const()))
        elif r < 0.8:
            e("TEST %s,%s" % (self.bmem(), rng.choice(["1", "2", "128"])))
            jcc = rng.choice(["JZ", "JNZ"])
        elif r < 0.9 and hw:
            reg = rng.choice(hw)
            e("%s %s,%s" % (rng.choice(["SUB", "ADD", "AND", "DEC"]), reg,
                            self.const()) if rng.random() < 0.7 else
              "DEC %s" % reg)
            jcc = rng.choice(["JZ", "JNZ", "JL", "JGE", "JG", "JLE"])
        else:
            e("MOV AL,%s" % self.bmem())
            self.load("AL")
            e("CMP AL,%s" % self.const(True))
        e("%s %s" % (jcc, target))

    def label(self, name):
        self.code.append(name + ":")
        self.have = set()

    def block(self, depth):
        rng = self.rng
        for _ in range(rng.randint(1, 6)):
            r = rng.random()
            if depth < 2 and r < 0.12:
                skip = self.new_label()
                self.condition(skip)
                self.block(depth + 1)
                if rng.random() < 0.4:
                    end = self.new_label()
                    self.emit("JMP %s" % end)
                    self.label(skip)
                    self.block(depth + 1)
                    self.label(end)
                else:
                    self.label(skip)
            elif depth < 2 and r < 0.17:
                counter = "WORD [BP-%d]" % (2 * self.nloc + 2)
                if self.loop_used:
                    continue
                self.loop_used = True
                top = self.new_label()
                self.emit("MOV %s,%d" % (counter, rng.randint(1, 4)))
                self.label(top)
                saved = self.nloc
                self.block(depth + 1)
                self.nloc = saved
                self.emit("DEC %s" % counter)
                self.emit("JNZ %s" % top)
                self.loop_used = False
                self.have = set()
            elif r < 0.19 and depth > 0:
                # return expr: straight to the function's exit
                self.emit("MOV AX,%s" % self.src_w())
                if rng.random() < 0.3:
                    self.emit("MOV DX,%s" % self.src_w())
                self.emit("JMP %s" % self.exit)
                return
            elif r < 0.2:
                self.emit("LINE %d" % self.rng.randint(1, 999))
                self.have = {h for h in self.have if False}
            elif r < 0.24:
                # a value picked by a condition
                skip, end = self.new_label(), self.new_label()
                self.condition(skip)
                self.emit("MOV AX,%s" % self.const())
                self.emit("JMP %s" % end)
                self.label(skip)
                self.emit("MOV AX,%s" % self.const())
                self.label(end)
                self.have = {"AX", "AH", "AL"}
                self.emit("MOV %s,AX" % self.wmem())
            else:
                self.op()

    def function(self, name):
        rng = self.rng
        self.code = []
        self.have = set()
        self.nloc = rng.randint(1, 4)
        self.frame = 2 * self.nloc + 2
        self.nargs = rng.randint(0, 3)
        self.argbase = 6 if self.large else 4
        self.loop_used = False
        self.exit = self.new_label()
        self.emit = lambda t: self.code.append(" " + t)
        self.code.append(" PUBLIC %s" % name)
        self.code.append("%s: PUSH BP" % name)
        self.emit("MOV BP,SP")
        self.emit("SUB SP,%d" % (2 * self.nloc + 2))
        self.block(0)
        if not self.loaded("AX") or rng.random() < 0.5:
            self.emit("MOV AX,%s" % self.src_w())
            self.load("AX")
        if rng.random() < 0.5:
            self.emit("MOV DX,%s" % self.src_w())
        self.code.append(self.exit + ":")
        self.emit("MOV SP,BP")
        self.emit("POP BP")
        self.emit("LRET" if self.large else "RET")
        return self.code

    def program(self, nfuncs):
        lines = self.data_lines() + [" CSEG"]
        for k in range(nfuncs):
            lines += self.function("f%d_" % k)
        return "\r\n".join(lines) + "\r\n"


# ----- cases --------------------------------------------------------------------

def own_program(seed, large, nfuncs=12, focus=None):
    return OwnGen(seed, large, focus).program(nfuncs)


def gen_program(seed, large, lines=1500):
    buf = io.BytesIO()
    gen_asm.Generator(buf, lines, seed, large).run()
    return buf.getvalue().decode("ascii")


def registers_ok(text, large):
    lines = text.replace("\r\n", "\n").split("\n")
    return not gen_asm.check_registers([l for l in lines if l], large)


def kept_80186_instructions(text):
    """With switch 1 the 80186 instructions are written as DB/DW lines
    whose last line keeps the instruction as its comment (with switch C);
    their bytes are checked against an assembler elsewhere, so here each
    group of lines goes back to the instruction it stands for."""
    out, group = [], []
    for line in text.replace("\r\n", "\n").split("\n"):
        m = re.match(r" D[BW] [^;]*?(?: ;  (.*))?$", line)
        if line.startswith(" DB 38 ; ES:"):
            group.append(line)
            continue
        if not m:
            out += group
            group = []
            out.append(line)
            continue
        group.append(line)
        if m.group(1):
            out.append(" " + m.group(1))
            group = []
    out += group
    return "\r\n".join(out)


def uses_80186(switches):
    return any(w.startswith("+") and "1" in w for w in switches.split())


def with_switch_c(switches):
    """Switch 1 runs with C as well, so that encoded lines keep their text."""
    return switches + " +C" if uses_80186(switches) else switches


def cleanup_list(program):
    """The functions whose every call in the program is followed by the
    same ADD SP,n (n > 0), with n: they may remove their arguments
    themselves."""
    counts = {}
    for k, ins in enumerate(program.code):
        if ins.mnem != "_CALL" or ins.extra.startswith("_"):
            continue
        nxt = program.code[k + 1] if k + 1 < len(program.code) else None
        n = None
        if nxt and nxt.mnem == "ADD" and nxt.ops[:1] == ["SP"] and \
                len(nxt.ops) > 1 and NUM_RE.match(nxt.ops[1]):
            n = number(nxt.ops[1])
        counts.setdefault(ins.extra, set()).add(n)
    return {name: ns.pop() for name, ns in counts.items()
            if len(ns) == 1 and None not in ns and 0 not in ns}


def with_cleanup_file(switches, program, workdir):
    """With +S: the switch words naming a clean-up file of `program`'s
    functions, and that list; otherwise the words unchanged and {}."""
    if "+S" not in switches.split():
        return switches, {}
    cleans = cleanup_list(program)
    path = os.path.join(workdir, "cleanup.lst")
    with open(path, "w") as f:
        for name, n in sorted(cleans.items()):
            f.write("%s %d\n" % (name, n))
    return switches + " S" + path, cleans


def run_tpx(tpx, text, switches, workdir):
    switches = with_switch_c(switches)
    src = os.path.join(workdir, "in.asm")
    dst = os.path.join(workdir, "out.asm")
    with open(src, "wb") as f:
        f.write(text.encode("latin-1"))
    if os.path.exists(dst):
        os.remove(dst)
    args = [tpx, "{" + src, "}" + dst] + [w for w in switches.split() if w]
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       cwd=workdir, timeout=60)
    out = None
    if os.path.exists(dst):
        with open(dst, "rb") as f:
            out = f.read().decode("latin-1")
        if uses_80186(switches):
            out = kept_80186_instructions(out)
    return p.returncode, out, p.stdout.decode("latin-1")


class Checker:
    def __init__(self, tpx, samples, workdir, quiet):
        self.tpx = os.path.abspath(tpx)
        self.samples = samples
        self.cap = 4000
        self.workdir = workdir
        self.quiet = quiet
        self.stats = {"functions": 0, "compared": 0, "void": 0, "cap": 0,
                      "fault": 0, "files": 0, "skipped_files": 0}
        self.voids = {}
        self.failures = []
        self.cleans = {}

    def compare_function(self, orig, opt, argbytes, entry, large, seeds):
        """The first differing seed and the two outcomes, or None."""
        for seed in seeds:
            a = run_one(orig, argbytes, entry, seed, large, self.cap, True)
            if a[0] == "void":
                self.voids[a[1].split(" ")[0]] = \
                    self.voids.get(a[1].split(" ")[0], 0) + 1
                self.stats["void"] += 1
                continue
            if a[0] == "cap":
                self.stats["cap"] += 1
                continue
            cap = 2 * a[2] + 1000 if a[0] == "ret" else 200000
            b = run_one(opt, argbytes, entry, seed, large, cap,
                        cleans=self.cleans)
            self.stats["compared"] += 1
            if a[0] == "fault":
                self.stats["fault"] += 1
            if differs(a, b):
                return seed, a, b
        return None

    def check_text(self, text, switches, large, tag):
        self.stats["files"] += 1
        switches, self.cleans = with_cleanup_file(
            switches, Program(text, large=large), self.workdir)
        rc, out, console = run_tpx(self.tpx, text, switches, self.workdir)
        if rc != 0 or out is None:
            self.stats["skipped_files"] += 1
            if not self.quiet:
                print("%s: tpx rc=%d, skipped" % (tag, rc))
            return
        orig = Program(text, large=large)
        opt = Program(out, data=orig.data, large=large)
        argbytes = orig.note_argbytes()
        base = mix(crc(tag), 99)
        for entry in orig.entries:
            self.stats["functions"] += 1
            seeds = [mix(base, crc(entry), k) for k in range(self.samples)]
            if entry not in opt.labels:
                self.failures.append((tag, entry, switches, "entry missing"))
                continue
            found = self.compare_function(orig, opt, argbytes, entry, large,
                                          seeds)
            if found:
                self.report(text, switches, large, tag, entry, found)

    # ----- reduction -------------------------------------------------------
    def function_lines(self, text, entry):
        """(data lines, function lines) of one function of a program."""
        lines = [l for l in text.replace("\r\n", "\n").split("\n") if l]
        data, func = [], []
        seg = None
        inside = False
        for l in lines:
            s = l.strip()
            if s in ("CSEG", "DSEG", "ESEG"):
                seg = s
                continue
            if seg != "CSEG":
                data.append(l)
                continue
            label = l.split()[0] if l[0] != " " else ""
            name = label.rstrip(":")
            if name and not re.match(r"^(L\d+_)$", name):
                inside = name == entry
            if inside:
                func.append(l)
        return data, func

    def assemble(self, data, func):
        return "\r\n".join([" DSEG"] + data + [" CSEG"] + func) + "\r\n"

    def still_fails(self, data, func, switches, large, entry, seeds):
        text = self.assemble(data, func)
        if not registers_ok(text, large):
            return None
        rc, out, _ = run_tpx(self.tpx, text, switches, self.workdir)
        if rc != 0 or out is None:
            return None
        try:
            orig = Program(text, large=large)
            opt = Program(out, data=orig.data, large=large)
        except (Void, ValueError, IndexError):
            return None
        if not orig.targets_ok():
            return None
        argbytes = orig.note_argbytes()
        for seed in seeds:
            a = run_one(orig, argbytes, entry, seed, large, self.cap, True)
            if a[0] not in ("ret", "fault"):
                continue
            cap = 2 * a[2] + 1000 if a[0] == "ret" else 200000
            b = run_one(opt, argbytes, entry, seed, large, cap,
                        cleans=self.cleans)
            if differs(a, b):
                return seed, a, b, out
        return None

    def reduce(self, text, switches, large, entry, seed):
        data, func = self.function_lines(text, entry)
        seeds = [seed]
        res = self.still_fails(data, func, switches, large, entry, seeds)
        if res is None:
            return None
        # drop data lines not named in the function first
        changed = True
        while changed:
            changed = False
            chunk = max(len(func) // 2, 1)
            while chunk >= 1:
                k = 1
                while k < len(func):
                    cand = func[:k] + func[k + chunk:]
                    r = self.still_fails(data, cand, switches, large, entry,
                                         seeds)
                    if r is not None:
                        func, res, changed = cand, r, True
                    else:
                        k += chunk
                chunk //= 2
        used = " ".join(func)
        data2 = [l for l in data if l.startswith(" ") or
                 l.split()[0].rstrip(":") in used]
        r = self.still_fails(data2, func, switches, large, entry, seeds)
        if r is not None:
            data, res = data2, r
        return data, func, res

    def report(self, text, switches, large, tag, entry, found):
        seed, a, b = found
        red = self.reduce(text, switches, large, entry, seed)
        self.failures.append((tag, entry, switches, "differs"))
        print("=" * 72)
        print("MISCOMPILE %s function %s switches '%s'%s" % (
            tag, entry, switches, " (large)" if large else ""))
        if red is None:
            print("(does not reproduce alone; original outcome/optimized):")
            print("  input : " + describe(a))
            print("  output: " + describe(b))
            return
        data, func, (seed, a, b, out) = red
        print("--- reduced input (sample seed %d):" % seed)
        print(self.assemble(data, func).replace("\r\n", "\n"), end="")
        print("--- tpx output (code part):")
        code = out.replace("\r\n", "\n").split(" CSEG\n", 1)[-1]
        code = code.split(" CSEG\n")[-1]
        print(code, end="")
        print("--- input ends : " + describe(a))
        print("--- output ends: " + describe(b))
        sys.stdout.flush()


# Pairs of an input function and a rewrite of it: (what, input body, rewrite
# body, the rewrite must differ).  The bodies run between a PUSH BP / MOV
# BP,SP entry and a POP BP / RET exit.
SELF_CASES = [
    ("absorbed zero before a return", "XOR AX,AX|MOV WORD [BP-2],AX|L1_:",
     "MOV WORD [BP-2],0|L1_:", True),
    ("absorbed zero, AX reloaded", "XOR AX,AX|MOV WORD [BP-2],AX|"
     "MOV AX,WORD [BP+4]", "MOV WORD [BP-2],0|MOV AX,WORD [BP+4]", False),
    ("SUB 0 before JL", "MOV BX,WORD [BP+4]|SUB BX,0|JL L1_|MOV WORD _h_,1|L1_:",
     "MOV BX,WORD [BP+4]|JL L1_|MOV WORD _h_,1|L1_:", True),
    ("zero flag of a byte split", "MOV AX,WORD [BP+4]|MOV DX,0|ADD AX,256|"
     "JZ L1_|MOV WORD _h_,1|L1_:", "MOV AX,WORD [BP+4]|MOV DX,0|ADD AH,1|"
     "JZ L1_|MOV WORD _h_,1|L1_:", True),
    ("byte split without flags", "MOV AX,WORD [BP+4]|ADD AX,256",
     "MOV AX,WORD [BP+4]|ADD AH,1", False),
    ("IMUL as MUL and CWD", "MOV AX,WORD [BP+4]|IMUL WORD [BP+6]|"
     "MOV WORD _h_,DX", "MOV AX,WORD [BP+4]|MUL WORD [BP+6]|CWD|"
     "MOV WORD _h_,DX", False),
    ("IMUL as MUL without CWD", "MOV AX,WORD [BP+4]|IMUL WORD [BP+6]|"
     "MOV WORD _h_,DX", "MOV AX,WORD [BP+4]|MUL WORD [BP+6]|"
     "MOV WORD _h_,DX", True),
    ("store through a pointer", "MOV AX,WORD _h_|MOV BX,WORD [BP+4]|"
     "MOV WORD [BX],1|MOV AX,WORD _h_", "MOV AX,WORD _h_|MOV BX,WORD [BP+4]|"
     "MOV WORD [BX],1", True),
    ("a global kept over a call", "MOV AX,WORD _h_|CALL f_|MOV AX,WORD _h_",
     "MOV AX,WORD _h_|CALL f_", True),
    # The routines written in line compute what their models compute.
    ("_inb_ in line", "MOV AX,WORD [BP+4]|PUSH AX|CALL _inb_|ADD SP,2|"
     "MOV WORD _h_,AX", "MOV AX,WORD [BP+4]|PUSH AX|POP DX|IN AL,DX|"
     "XOR AH,AH|MOV WORD _h_,AX", False),
    ("_outw_ in line", "MOV BX,7|PUSH WORD [BP+4]|PUSH BX|CALL _outw_|"
     "ADD SP,4", "MOV BX,7|PUSH WORD [BP+4]|PUSH BX|POP AX|POP DX|OUT DX,AX",
     False),
    ("_outw_ with its port and value swapped", "PUSH WORD [BP+4]|"
     "PUSH WORD [BP+6]|CALL _outw_|ADD SP,4", "PUSH WORD [BP+4]|"
     "PUSH WORD [BP+6]|POP DX|POP AX|OUT DX,AX", True),
    ("_MOVE_ in line", "MOV AX,OFFSET _h_|PUSH AX|MOV AX,BP|ADD AX,4|"
     "PUSH AX|MOV AX,2|PUSH AX|CALL _MOVE_|ADD SP,6",
     "MOV AX,OFFSET _h_|PUSH AX|MOV AX,BP|ADD AX,4|PUSH AX|MOV AX,2|PUSH AX|"
     "POP CX|POP SI|POP DI|MOV AX,DS|MOV ES,AX|CLD|REP MOVSB", False),
    ("_poked_ in line", "PUSH DS|MOV AX,OFFSET _h_|PUSH AX|PUSH WORD [BP+4]|"
     "PUSH WORD [BP+6]|CALL _poked_|ADD SP,8|MOV AX,WORD _h_",
     "PUSH DS|MOV AX,OFFSET _h_|PUSH AX|PUSH WORD [BP+4]|PUSH WORD [BP+6]|"
     "POP AX|POP DX|POP DI|POP ES|MOV ES:WORD [DI],AX|"
     "MOV ES:WORD [DI+2],DX|MOV AX,WORD _h_", False),
    ("_rotl_ is not _rotr_", "MOV AX,3|PUSH AX|PUSH WORD [BP+4]|CALL _rotl_|"
     "ADD SP,4", "MOV AX,3|PUSH AX|PUSH WORD [BP+4]|POP AX|POP CX|ROR AX,CL",
     True),
    ("a register the routine keeps", "MOV BX,WORD [BP+4]|PUSH BX|"
     "CALL _inb_|ADD SP,2|MOV AX,BX", "MOV BX,WORD [BP+4]|PUSH BX|POP DX|"
     "IN AL,DX|XOR AH,AH|MOV AX,BX", False),
]


def self_check():
    bad = 0
    for what, before, after, must_differ in SELF_CASES:
        texts = []
        for body in (before, after):
            lines = [" DSEG", "_h_ DW 0", " CSEG", "f_: PUSH BP",
                     " MOV BP,SP", " SUB SP,4"]
            lines += [l if l.endswith(":") else " " + l
                      for l in body.split("|")]
            lines += [" MOV SP,BP", " POP BP", " RET"]
            texts.append("\r\n".join(lines) + "\r\n")
        orig = Program(texts[0])
        opt = Program(texts[1], data=orig.data)
        argbytes = orig.note_argbytes()
        found = False
        for seed in range(40):
            a = run_one(orig, argbytes, "f_", seed, False, 4000, True)
            b = run_one(opt, argbytes, "f_", seed, False, 4000)
            if a[0] == "void":
                continue
            found = found or differs(a, b)
        if found != must_differ:
            bad += 1
            print("FAIL: %s: %s" % (what, "no difference found" if must_differ
                                    else "a difference found"))
    print("%d passed, %d failed" % (len(SELF_CASES) - bad, bad))
    return 1 if bad else 0


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tpx")
    ap.add_argument("--count", type=int, default=200,
                    help="functions to check (about)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--samples", type=int, default=6,
                    help="random start states per function")
    ap.add_argument("--switches",
                    default=",+T,+C,+J,+R,+T +J +R,+E +M,+E +M +T +C,+S,"
                            "+J +R +S",
                    help="comma-separated switch sets, cycled through")
    ap.add_argument("--kinds", default="own,gen,strength,strings",
                    help="generators: own, gen, strength (own functions made "
                         "mostly of multiplies, divides and shifts), strings "
                         "(string moves, far pointers, address loads and "
                         "three-line shapes)")
    ap.add_argument("--large", default="both",
                    choices=["small", "large", "both"])
    ap.add_argument("--cap", type=int, default=4000,
                    help="steps an input may take before its sample is void")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--self-check", action="store_true",
                    help="check the interpreter on known pairs and exit")
    args = ap.parse_args(argv)
    if args.self_check:
        return self_check()
    switch_sets = args.switches.split(",")
    kinds = args.kinds.split(",")
    models = {"small": [False], "large": [True],
              "both": [False, True]}[args.large]
    if not args.tpx:
        ap.error("--tpx is required")
    with tempfile.TemporaryDirectory(prefix="equiv") as work:
        ck = Checker(args.tpx, args.samples, work, args.quiet)
        ck.cap = args.cap
        k = 0
        while ck.stats["functions"] < args.count:
            seed = args.seed * 100003 + k
            kind = kinds[k % len(kinds)]
            large = models[(k // len(kinds)) % len(models)]
            sw = switch_sets[(k // (len(kinds) * len(models))) %
                             len(switch_sets)]
            if large:
                sw = (sw + " +B").strip()
            if kind in ("own", "strength", "strings"):
                text = own_program(seed, large,
                                   focus=None if kind == "own" else kind)
                if not registers_ok(text, large):
                    k += 1
                    continue
            else:
                text = gen_program(seed, large)
            ck.check_text(text, sw, large, "%s-%d" % (kind, seed))
            k += 1
        s = ck.stats
        print("equiv: %d files, %d functions, %d samples compared "
              "(%d divide faults), %d void, %d at the step cap, "
              "%d files skipped" % (s["files"], s["functions"], s["compared"],
                                     s["fault"], s["void"], s["cap"],
                                     s["skipped_files"]))
        if ck.voids:
            print("void samples by reason: " + ", ".join(
                "%s %d" % kv for kv in sorted(ck.voids.items())))
        fails = len(ck.failures)
        print("%d passed, %d failed" % (s["functions"] - fails, fails))
        return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
