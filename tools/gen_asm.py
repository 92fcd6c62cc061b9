#!/usr/bin/env python3
"""Generate large, compiler-style 8086 assembly input for tpx.

The output looks like what the C compiler writes for the small or the large
memory model: a data segment with globals, string constants and real
constants (some of them duplicated), a code segment with PUBLIC lines and
functions built from statements (loads and stores of locals and globals,
arithmetic with constants, compares and conditional jumps, loops, calls of
program functions and of run-time routines, switch tables, floating-point
run-time calls), LINE directives between statements, CR LF line ends.

The generator is deterministic for a given seed and streams its output: it
holds at most one batch of functions in memory, so it scales from a thousand
lines to millions.

Every register that an instruction reads has been loaded earlier in the same
straight-line stretch (after the last label, call or LINE directive), or is
known on every path that reaches a label, so the optimizer's undefined-register
warning stays quiet.  `--self-check` verifies this with a small checker.

Usage:
  gen_asm.py [--lines N] [--seed S] [--large] [-o FILE]
  gen_asm.py --self-check
"""

import argparse
import io
import math
import random
import re
import struct
import sys

# IEEE doubles that tpx recognises as 8087 load-constant instructions,
# written the way the compiler writes them (four words, least significant
# first, a leading 0 on words of 8000H and above).
KNOWN_REALS = [0.0, 1.0, math.pi, math.log2(10), math.log2(math.e),
               math.log10(2), math.log(2)]
OTHER_REALS = [0.5, 2.0, 10.0, 100.0, 0.1, 1e-6, 3.5, -1.0, 180.0, 1000.0,
               0.25, 1.5, 60.0, 32767.0, 1e10]

WORDS = ["count", "total", "index", "size", "limit", "value", "state", "mode",
         "flags", "width", "height", "level", "offset", "delay", "speed",
         "score", "sum", "max", "min", "step", "pos", "len", "key", "code",
         "port", "base", "col", "row", "page", "mask"]
FUNC_WORDS = ["init", "read", "write", "parse", "scan", "find", "put", "get",
              "load", "store", "draw", "calc", "check", "sort", "copy",
              "fill", "open", "close", "send", "recv", "update", "reset",
              "print", "format", "lookup", "insert", "delete", "merge",
              "split", "test"]
LIB_FUNCS = [("printf_", None), ("puts_", 1), ("strlen_", 1), ("strcpy_", 2),
             ("strcmp_", 2), ("malloc_", 1), ("free_", 1), ("atoi_", 1),
             ("getchar_", 0), ("putchar_", 1), ("exit_", 1), ("abs_", 1)]
MATH_FUNCS = ["sqrt_", "fabs_", "floor_", "ceil_", "log_", "log10_", "sin_",
              "cos_", "exp_"]
TEXTS = ["%d", "%s", "%d %d", "value = %d", "Error: %s", "cannot open file",
         "open file", "file", "out of memory", "memory", "done", "Usage: prog",
         "read error", "error", "ok", "total %ld", "%5d|", "press any key",
         "key", "line %d, col %d", "col %d", "invalid argument", "argument",
         "Hello, world", "world", "%c", "", "EOF", "  ", "warning: %s"]

CONDITIONAL = ["JZ", "JNZ", "JA", "JAE", "JB", "JBE", "JG", "JGE", "JL",
               "JLE"]
FP_COMPARE_JUMPS = ["JA", "JAE", "JB", "JBE", "JZ", "JNZ"]
CONSTANTS = [0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 7, 8, 10, 12, 16, 32, 64, 100,
             127, 128, 255, 256, 512, 1000, 1024, 4096, 32767, -1, -2]
MUL_CONSTANTS = [2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 25, 40, 100, 1000,
                 3, 80]
DIV_CONSTANTS = [2, 4, 8, 16, 10, 3, 7, 100, 256]


def real_words(v):
    """The DW operand list of a real constant."""
    w = struct.unpack("<4H", struct.pack("<d", v))
    return ",".join(("0%04XH" if x >= 0x8000 else "%04XH") % x for x in w)


def hexnum(v):
    s = "%XH" % v
    return "0" + s if s[0] in "ABCDEF" else s


class Generator:
    """Writes one program of about `target` lines to `out` (a binary file)."""

    BATCH_LINES = 20000

    def __init__(self, out, target, seed, large, fp_shapes=False):
        self.out = out
        # More shapes of real arithmetic: those the 8087 rules of switch 7
        # look for (off by default, so that a seed gives the same file).
        self.fp_shapes = fp_shapes
        self.target = max(target, 1)
        self.rng = random.Random(seed)
        self.large = large
        self.call = "LCALL" if large else "CALL"
        self.ret = "LRET" if large else "RET"
        self.arg_base = 6 if large else 4  # first argument above BP
        self.written = 0
        self.code = []
        self.data = []
        self.label_no = 0
        self.string_no = 0
        self.real_no = 0
        self.source_line = 0
        self.strings_seen = []
        self.functions = []   # (name, word arguments, pointer arguments)
        self.globals_w = []
        self.globals_b = []
        self.globals_r = []
        self.tables = []
        self.buffers = []
        self.far_ptrs = []

    # ----- output ---------------------------------------------------------

    def emit_lines(self, lines):
        if lines:
            self.out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
            self.written += len(lines)

    def flush(self):
        block = []
        if self.data:
            block.append(" DSEG")
            block.extend(self.data)
        if self.code:
            block.append(" CSEG")
            block.extend(self.code)
        self.emit_lines(block)
        self.data = []
        self.code = []

    def total(self):
        return self.written + len(self.data) + len(self.code) + 2

    def i(self, text):
        self.code.append(" " + text)

    def label(self, name):
        self.code.append(name + ":")

    def new_label(self):
        self.label_no += 1
        return "L%d_" % self.label_no

    def line(self):
        self.source_line += self.rng.randint(1, 3)
        self.i("LINE %d" % self.source_line)

    # ----- data -----------------------------------------------------------

    def header(self):
        rng = self.rng
        n = max(30, min(400, self.target // 2500))
        lines = [" DSEG"]
        for k in range(n):
            word = WORDS[k % len(WORDS)]
            suffix = "" if k < len(WORDS) else str(k // len(WORDS))
            kind = rng.random()
            if kind < 0.45:
                name = "_%s%s_" % (word, suffix)
                self.globals_w.append(name)
                lines += [" PUBLIC " + name,
                          "%s DW %d" % (name, rng.choice([0, 0, 1, 10, 100]))]
            elif kind < 0.6:
                name = "_%sf%s_" % (word, suffix)
                self.globals_b.append(name)
                lines += [" PUBLIC " + name, "%s DB 0" % name]
            elif kind < 0.7:
                name = "_%stab%s_" % (word, suffix)
                size = rng.choice([8, 16, 32, 100])
                self.tables.append((name, size))
                lines += [" PUBLIC " + name, "%s RW %d" % (name, size)]
            elif kind < 0.8:
                name = "_%sbuf%s_" % (word, suffix)
                self.buffers.append(name)
                lines += [" PUBLIC " + name,
                          "%s RB %d" % (name, rng.choice([16, 64, 80, 128, 255]))]
            elif kind < 0.9:
                name = "_%sr%s_" % (word, suffix)
                self.globals_r.append(name)
                if len(self.globals_r) % 2:
                    lines += [" PUBLIC " + name, "%s DQ 0" % name]
                else:
                    lines += [" PUBLIC " + name, "%s DD %s" % (
                        name, hexnum(struct.unpack("<I", struct.pack(
                            "<f", rng.choice(OTHER_REALS)))[0]))]
            else:
                name = "_%sp%s_" % (word, suffix)
                self.far_ptrs.append(name)
                lines += [" PUBLIC " + name,
                          "%s %s 0" % (name, "DD" if self.large else "DW")]
        # every kind must exist for the statement makers
        for lst, make in ((self.globals_w, "_gw_ DW 0"),
                          (self.globals_b, "_gb_ DB 0"),
                          (self.globals_r, "_gr_ DQ 0"),
                          (self.far_ptrs, "_gp_ DD 0"),
                          (self.buffers, "_gbuf_ RB 64")):
            if not lst:
                lst.append(make.split()[0])
                lines.append(make)
        if not self.tables:
            self.tables.append(("_gtab_", 16))
            lines.append("_gtab_ RW 16")
        self.emit_lines(lines)

    def string_const(self):
        """A string constant in the data segment; gives its label."""
        rng = self.rng
        r = rng.random()
        if r < 0.35 or not self.strings_seen:
            text = rng.choice(TEXTS)
        elif r < 0.5:
            text = rng.choice(self.strings_seen)          # exact duplicate
        elif r < 0.6:
            t = rng.choice(self.strings_seen)            # a tail of one
            text = t[rng.randint(0, len(t)):] if t else t
        else:
            text = " ".join(rng.choice(WORDS + FUNC_WORDS)
                            for _ in range(rng.randint(1, 4)))
            if rng.random() < 0.3:
                text += " %d"
        if len(self.strings_seen) < 200:
            self.strings_seen.append(text)
        self.string_no += 1
        name = "__%d" % self.string_no
        items = []
        if text:
            items.append("'%s'" % text)
        if rng.random() < 0.4:
            items.append("10")
        items.append("0")
        self.data.append("%s DB %s" % (name, ",".join(items)))
        return name

    def real_const(self):
        rng = self.rng
        v = rng.choice(KNOWN_REALS) if rng.random() < 0.4 else \
            rng.choice(OTHER_REALS)
        self.real_no += 1
        name = "_F%d" % self.real_no
        self.data.append("%s DW %s" % (name, real_words(v)))
        return name

    # ----- operands -------------------------------------------------------

    def const(self):
        return str(self.rng.choice(CONSTANTS))

    def local_w(self):
        return "WORD [BP-%d]" % (2 * self.rng.randint(1, self.f_words))

    def param_w(self):
        if self.f_int_args:
            return "WORD [BP+%d]" % self.rng.choice(self.f_int_args)
        return self.local_w()

    def global_w(self):
        r = self.rng.random()
        if r < 0.8:
            return "WORD %s" % self.rng.choice(self.globals_w)
        name, size = self.rng.choice(self.tables)
        return "WORD %s[%d]" % (name, 2 * self.rng.randrange(size))

    def word_src(self):
        r = self.rng.random()
        if r < 0.5:
            return self.local_w()
        if r < 0.7:
            return self.param_w()
        return self.global_w()

    def word_dst(self):
        return self.local_w() if self.rng.random() < 0.7 else self.global_w()

    def byte_mem(self):
        if self.f_byte and self.rng.random() < 0.6:
            return "BYTE [BP-%d]" % self.f_byte
        return "BYTE %s" % self.rng.choice(self.globals_b)

    # ----- statements -----------------------------------------------------

    def st_assign_const(self):
        self.line()
        dst = self.word_dst()
        if self.rng.random() < 0.5:
            self.i("MOV %s,%s" % (dst, self.const()))
        else:
            self.i("MOV AX,%s" % self.const())
            self.i("MOV %s,AX" % dst)

    def st_expr(self):
        rng = self.rng
        self.line()
        self.i("MOV AX,%s" % self.word_src())
        for _ in range(rng.randint(1, 3)):
            r = rng.random()
            op = rng.choice(["ADD", "SUB", "AND", "OR", "XOR", "ADD", "SUB"])
            if r < 0.45:
                self.i("%s AX,%s" % (op, self.const()))
            elif r < 0.75:
                self.i("%s AX,%s" % (op, self.word_src()))
            elif r < 0.85:
                for _ in range(rng.randint(1, 4)):
                    self.i(rng.choice(["SHL", "SAR", "SHR"]) + " AX,1")
            elif r < 0.92:
                self.i("MOV CL,%d" % rng.randint(2, 7))
                self.i("%s AX,CL" % rng.choice(["SHL", "SAR", "SHR"]))
            else:
                self.i("MOV DX,%s" % self.word_src())
                self.i("%s AX,DX" % op)
        if rng.random() < 0.2:
            self.i(rng.choice(["NEG AX", "NOT AX", "INC AX", "DEC AX"]))
        self.i("MOV %s,AX" % self.word_dst())

    def st_mul(self):
        self.line()
        self.i("MOV AX,%s" % self.word_src())
        self.i("MOV CX,%d" % self.rng.choice(MUL_CONSTANTS))
        self.i("IMUL CX")
        self.i("MOV %s,AX" % self.word_dst())

    def st_div(self):
        rng = self.rng
        self.line()
        self.i("MOV AX,%s" % self.word_src())
        if rng.random() < 0.7:
            self.i("CWD")
            div = "IDIV"
        else:
            self.i("XOR DX,DX")
            div = "DIV"
        if rng.random() < 0.7:
            self.i("MOV CX,%d" % rng.choice(DIV_CONSTANTS))
            self.i("%s CX" % div)
        else:
            self.i("MOV BX,%s" % self.word_src())
            self.i("%s BX" % div)
        self.i("MOV %s,%s" % (self.word_dst(), rng.choice(["AX", "AX", "DX"])))

    def st_byte(self):
        rng = self.rng
        self.line()
        self.i("MOV AL,%s" % self.byte_mem())
        r = rng.random()
        if r < 0.4:
            self.i("%s AL,%d" % (rng.choice(["ADD", "SUB", "AND", "OR"]),
                                 rng.choice([1, 7, 15, 32, 128, 255])))
            self.i("MOV %s,AL" % self.byte_mem())
        elif r < 0.7:
            self.i("XOR AH,AH")
            self.i("MOV %s,AX" % self.word_dst())
        else:
            self.i("MOV %s,AL" % self.byte_mem())

    def st_incdec(self):
        rng = self.rng
        self.line()
        dst = self.word_dst()
        r = rng.random()
        if r < 0.6:
            self.i("%s %s" % (rng.choice(["INC", "DEC"]), dst))
        else:
            self.i("%s %s,%s" % (rng.choice(["ADD", "SUB"]), dst,
                                 rng.choice(["1", "2", "4", "10"])))

    def st_pointer(self):
        rng = self.rng
        self.line()
        if self.large:
            if self.f_ptr_args and rng.random() < 0.7:
                self.i("LES BX,DWORD [BP+%d]" % rng.choice(self.f_ptr_args))
            else:
                self.i("LES BX,DWORD %s" % rng.choice(self.far_ptrs))
            ref = "ES:WORD [BX%s]" % rng.choice(["", "", "+2", "+4"])
        else:
            if self.f_ptr_args and rng.random() < 0.7:
                self.i("MOV BX,WORD [BP+%d]" % rng.choice(self.f_ptr_args))
            else:
                self.i("MOV BX,WORD %s" % rng.choice(self.far_ptrs))
            ref = "WORD [BX%s]" % rng.choice(["", "", "+2", "+4"])
        if rng.random() < 0.5:
            self.i("MOV AX,%s" % ref)
            self.i("MOV %s,AX" % self.word_dst())
        else:
            self.i("MOV AX,%s" % self.word_src())
            self.i("MOV %s,AX" % ref)

    def st_array(self):
        rng = self.rng
        self.line()
        name, _ = rng.choice(self.tables)
        self.i("MOV BX,%s" % self.local_w())
        self.i("SHL BX,1")
        if rng.random() < 0.5:
            self.i("MOV AX,WORD %s[BX]" % name)
            self.i("MOV %s,AX" % self.local_w())
        else:
            self.i("MOV AX,%s" % self.word_src())
            self.i("MOV WORD %s[BX],AX" % name)

    def push_word_arg(self):
        r = self.rng.random()
        if r < 0.4:
            self.i("PUSH %s" % self.word_src())
        else:
            self.i("MOV AX,%s" % (self.const() if r < 0.7 else self.word_src()))
            self.i("PUSH AX")

    def push_pointer_arg(self):
        """Pushes a data pointer; gives the bytes pushed."""
        rng = self.rng
        if self.large:
            if self.f_buf and rng.random() < 0.5:
                self.i("PUSH SS")
                self.i("LEA AX,WORD [BP-%d]" % self.f_buf)
            elif rng.random() < 0.3:
                g = rng.choice(self.buffers)
                self.i("MOV AX,@DWORD %s+2" % g)
                self.i("PUSH AX")
                self.i("MOV AX,@DWORD %s" % g)
            else:
                self.i("PUSH DS")
                self.i("MOV AX,OFFSET %s" % self.string_const())
            self.i("PUSH AX")
            return 4
        if self.f_buf and rng.random() < 0.5:
            self.i("LEA AX,WORD [BP-%d]" % self.f_buf)
        elif rng.random() < 0.3:
            self.i("MOV AX,OFFSET %s" % rng.choice(self.buffers))
        else:
            self.i("MOV AX,OFFSET %s" % self.string_const())
        self.i("PUSH AX")
        return 2

    def st_call(self):
        rng = self.rng
        self.line()
        if self.functions and rng.random() < 0.7:
            name, words, ptrs = rng.choice(self.functions)
            nbytes = 0
            for _ in range(words):
                self.push_word_arg()
                nbytes += 2
            for _ in range(ptrs):
                nbytes += self.push_pointer_arg()
        else:
            name, nargs = rng.choice(LIB_FUNCS)
            nbytes = 0
            if nargs is None:            # printf: a few words, then the format
                for _ in range(rng.randint(0, 2)):
                    self.push_word_arg()
                    nbytes += 2
                nbytes += self.push_pointer_arg()
            else:
                for k in range(nargs):
                    if k == nargs - 1 and rng.random() < 0.5:
                        nbytes += self.push_pointer_arg()
                    else:
                        self.push_word_arg()
                        nbytes += 2
        self.i("%s %s" % (self.call, name))
        if nbytes:
            self.i("ADD SP,%d" % nbytes)
        if rng.random() < 0.6:
            self.i("MOV %s,AX" % self.word_dst())

    def st_move(self):
        """A block move through the run-time routine _MOVE_."""
        rng = self.rng
        self.line()
        count = rng.choice([2, 4, 8, 10, 16, 20, 64])
        src = rng.choice(self.buffers)
        if self.large:
            if self.f_buf:
                self.i("PUSH SS")
                self.i("LEA AX,WORD [BP-%d]" % self.f_buf)
            else:
                self.i("PUSH DS")
                self.i("MOV AX,OFFSET %s" % rng.choice(self.buffers))
            self.i("PUSH AX")
            self.i("PUSH DS")
            self.i("MOV AX,OFFSET %s" % src)
            self.i("PUSH AX")
            nbytes = 10
        else:
            if self.f_buf:
                self.i("LEA AX,WORD [BP-%d]" % self.f_buf)
            else:
                self.i("MOV AX,OFFSET %s" % rng.choice(self.buffers))
            self.i("PUSH AX")
            self.i("MOV AX,OFFSET %s" % src)
            self.i("PUSH AX")
            nbytes = 6
        self.i("MOV AX,%d" % count)
        self.i("PUSH AX")
        self.i("%s _MOVE_" % self.call)
        self.i("ADD SP,%d" % nbytes)

    def st_library(self):
        """Calls of the small run-time routines that tpx can expand."""
        rng = self.rng
        self.line()
        kind = rng.randrange(6)
        if kind == 0:
            self.i("MOV AX,%d" % rng.choice([0x3F8, 0x60, 0x61, 0x40, 0x378]))
            self.i("PUSH AX")
            self.i("%s _inb_" % self.call)
            self.i("ADD SP,2")
            self.i("MOV %s,AX" % self.word_dst())
        elif kind == 1:
            self.i("MOV AX,%d" % rng.choice([0x3F8, 0x61, 0x43, 0x378]))
            self.i("PUSH AX")
            self.i("MOV AX,%s" % self.word_src())
            self.i("PUSH AX")
            self.i("%s _outb_" % self.call)
            self.i("ADD SP,4")
        elif kind == 2:
            self.i("MOV AX,%s" % hexnum(rng.choice([0xB800, 0x40, 0xA000])))
            self.i("PUSH AX")
            self.i("PUSH %s" % self.local_w())
            self.i("%s _peek_" % self.call)
            self.i("ADD SP,4")
            self.i("MOV %s,AL" % self.byte_mem())
        elif kind == 3:
            self.i("MOV AX,%s" % hexnum(rng.choice([0xB800, 0x40])))
            self.i("PUSH AX")
            self.i("PUSH %s" % self.local_w())
            self.i("MOV AX,%s" % self.word_src())
            self.i("PUSH AX")
            self.i("%s _pokew_" % self.call)
            self.i("ADD SP,6")
        elif kind == 4:
            self.i("MOV AX,%d" % rng.randint(1, 15))
            self.i("PUSH AX")
            self.i("PUSH %s" % self.word_src())
            self.i("%s %s" % (self.call, rng.choice(["_rotl_", "_rotr_"])))
            self.i("ADD SP,4")
            self.i("MOV %s,AX" % self.word_dst())
        else:
            self.i("%s _showds_" % self.call)
            self.i("MOV %s,AX" % self.word_dst())

    def fp_address(self, use_local):
        """Points SI (ES:SI in the large model) at a real."""
        rng = self.rng
        if use_local and self.f_real:
            if self.large:
                self.i("PUSH SS")
                self.i("POP ES")
            self.i("LEA SI,WORD [BP-%d]" % self.f_real)
            return
        if self.large:
            self.i("PUSH DS")
            self.i("POP ES")
        if rng.random() < 0.5:
            self.i("MOV SI,OFFSET %s" % self.real_const())
        else:
            self.i("MOV SI,OFFSET %s" % rng.choice(self.globals_r))

    def st_float(self):
        rng = self.rng
        if self.fp_shapes and rng.random() < 0.5:
            return self.st_float_shape()
        self.line()
        r = rng.random()
        self.fp_address(rng.random() < 0.5)
        self.i("%s _FLOADD" % self.call)
        if r < 0.5:
            self.fp_address(rng.random() < 0.5)
            self.i("%s _FLOADD" % self.call)
            self.i("%s %s" % (self.call, rng.choice(
                ["_FADD", "_FSUB", "_FMUL", "_FDIV", "_FADD", "_FMUL"])))
        elif r < 0.65:
            self.i("%s %s" % (self.call, rng.choice(
                ["_FNEG", "_FINC", "_FDEC"])))
        elif r < 0.8:
            self.i("%s _FPUSH" % self.call)
            self.i("%s %s" % (self.call, rng.choice(MATH_FUNCS)))
            self.i("ADD SP,8")
        elif r < 0.9:
            self.i("MOV AX,%s" % self.word_src())
            self.i("CWD")
            self.i("%s _FLOADL" % self.call)
            self.i("%s _FMUL" % self.call)
        else:
            self.i("%s _FSTOREL" % self.call)
            self.i("MOV %s,AX" % self.word_dst())
            return
        self.fp_address(True)
        self.i("%s _FSTORED" % self.call)

    def st_float_shape(self):
        """A statement in one of the shapes the 8087 rules fold: a real
        stored and loaded again, a real pushed as an argument, a real
        argument pushed from memory, integers through _FTEMP, a segment
        register copied into ES for an ES: operand."""
        rng = self.rng
        self.line()
        kind = rng.randrange(7)
        if kind == 0:
            self.fp_address(rng.random() < 0.5)
            self.i("%s _FLOADD" % self.call)
            self.fp_address(True)
            self.i("%s _FSTORED" % self.call)
            self.i("%s _FLOADD" % self.call)
            self.i("%s %s" % (self.call, rng.choice(["_FINC", "_FNEG"])))
            self.i("%s _FSTORED" % self.call)
        elif kind == 1:
            self.fp_address(rng.random() < 0.5)
            self.i("%s _FLOADD" % self.call)
            self.i("%s _FPUSH" % self.call)
            self.i("%s %s" % (self.call, rng.choice(["show_", "fp_use_"])))
            self.i("ADD SP,8")
            self.i("MOV %s,AX" % self.word_dst())
        elif kind == 2 and not self.large:
            self.i("MOV SI,OFFSET %s" % rng.choice(self.globals_r))
            for n in (6, 4, 2):
                self.i("PUSH WORD [SI+%d]" % n)
            self.i("PUSH WORD [SI]")
            self.i("%s %s" % (self.call, rng.choice(MATH_FUNCS[:6])))
            self.i("ADD SP,8")
            self.fp_address(True)
            self.i("%s _FSTORED" % self.call)
        elif kind == 3 and self.f_words >= 2:
            k = 2 * rng.randint(2, self.f_words)
            self.i("MOV DX,WORD [BP-%d]" % (k - 2))
            self.i("MOV AX,WORD [BP-%d]" % k)
            self.i("%s _FLOADL" % self.call)
            self.fp_address(True)
            self.i("%s _FSTORED" % self.call)
        elif kind == 4:
            if rng.random() < 0.5:
                self.i("XOR AX,AX")
            else:
                self.i("MOV AX,%s" % self.word_src())
                self.i("ADD AX,%s" % self.const())
            self.i("CWD")
            self.i("%s _FLOADL" % self.call)
            self.fp_address(rng.random() < 0.5)
            self.i("%s _FLOADD" % self.call)
            self.i("%s %s" % (self.call, rng.choice(["_FADD", "_FMUL"])))
            self.fp_address(True)
            self.i("%s _FSTORED" % self.call)
        elif kind == 5:
            self.fp_address(rng.random() < 0.5)
            self.i("%s _FLOADD" % self.call)
            self.i("%s _FNOT" % self.call)
            self.i("MOV %s,AX" % self.word_dst())
        else:
            self.i("MOV AX,%s" % rng.choice(["DS", "DS", "SS"]))
            self.i("MOV ES,AX")
            self.i("MOV DI,OFFSET %s" % rng.choice(self.globals_w))
            self.i("MOV AX,WORD ES:[DI]")
            self.i("MOV %s,AX" % self.word_dst())

    def fp_condition(self, target):
        """An integer test, then a compare of two reals, either jumping to
        `target` (a || b).  The in-line 8087 form of the real compare saves
        AX on the stack, so AX holds the integer operand at that point."""
        self.i("MOV AX,%s" % self.word_src())
        self.i("CMP AX,%s" % self.const())
        self.i("%s %s" % (self.rng.choice(CONDITIONAL), target))
        self.fp_address(self.rng.random() < 0.5)
        self.i("%s _FLOADD" % self.call)
        if self.rng.random() < 0.3:
            self.i("%s _FIS" % self.call)
            self.i("%s %s" % (self.rng.choice(["JZ", "JNZ"]), target))
            return
        self.fp_address(self.rng.random() < 0.5)
        self.i("%s _FLOADD" % self.call)
        self.i("%s _FCMP" % self.call)
        self.i("%s %s" % (self.rng.choice(FP_COMPARE_JUMPS), target))

    def condition(self, target):
        """Evaluates a condition and jumps to `target` when it holds."""
        rng = self.rng
        r = rng.random()
        jcc = rng.choice(CONDITIONAL)
        if r < 0.45:
            self.i("MOV AX,%s" % self.word_src())
            if rng.random() < 0.6:
                self.i("CMP AX,%s" % self.const())
            else:
                self.i("CMP AX,%s" % self.word_src())
        elif r < 0.6:
            self.i("MOV AL,%s" % self.byte_mem())
            self.i("CMP AL,%d" % rng.choice([0, 10, 13, 32, 48, 57, 65, 255]))
        elif r < 0.72:
            self.i("CMP %s,%s" % (self.word_src(), self.const()))
        elif r < 0.82:
            self.i("TEST %s,%d" % (self.byte_mem(), rng.choice([1, 2, 4, 128])))
            jcc = rng.choice(["JZ", "JNZ"])
        elif r < 0.92:
            self.i("MOV AX,%s" % self.word_src())
            self.i("OR AX,AX")
            jcc = rng.choice(["JZ", "JNZ", "JL", "JGE"])
        elif self.float_ok:
            self.fp_condition(target)
            return
        else:
            self.i("MOV AX,%s" % self.word_src())
            self.i("CMP AX,%s" % self.word_src())
        self.i("%s %s" % (jcc, target))

    def st_if(self, depth):
        rng = self.rng
        self.line()
        skip = self.new_label()
        self.condition(skip)
        r = rng.random()
        if r < 0.5:
            self.block(depth + 1, rng.randint(1, 3))
            self.label(skip)
        elif r < 0.8:
            end = self.new_label()
            self.block(depth + 1, rng.randint(1, 3))
            self.i("JMP %s" % end)
            self.label(skip)
            self.block(depth + 1, rng.randint(1, 3))
            self.label(end)
        else:
            # a value picked by the condition: x = c ? a : b
            end = self.new_label()
            a, b = rng.sample(["0", "1", "2", "-1", "10", "255"], 2)
            self.i("MOV AX,%s" % a if a != "0" or rng.random() < 0.5
                   else "XOR AX,AX")
            self.i("JMP %s" % end)
            self.label(skip)
            self.i("MOV AX,%s" % b)
            self.label(end)
            self.i("MOV %s,AX" % self.word_dst())

    def st_return(self, depth):
        """return expr inside a condition: a jump to the function's exit."""
        self.line()
        skip = self.new_label()
        self.condition(skip)
        self.line()
        if self.rng.random() < 0.5:
            self.i("MOV AX,%s" % self.rng.choice(["0", "1", "-1"]))
        else:
            self.i("MOV AX,%s" % self.word_src())
        self.i("JMP %s" % self.f_exit)
        self.label(skip)

    def st_for(self, depth):
        rng = self.rng
        self.line()
        counter = self.local_w()
        body = self.new_label()
        test = self.new_label()
        self.i("MOV %s,%s" % (counter, rng.choice(["0", "0", "1"])))
        self.i("JMP %s" % test)
        self.label(body)
        self.block(depth + 1, rng.randint(1, 4))
        self.line()
        self.i("INC %s" % counter)
        self.label(test)
        self.i("MOV AX,%s" % counter)
        if rng.random() < 0.6:
            self.i("CMP AX,%d" % rng.choice([5, 10, 16, 80, 100, 256]))
        else:
            self.i("CMP AX,%s" % self.word_src())
        self.i("%s %s" % (rng.choice(["JL", "JLE", "JB", "JNZ"]), body))

    def st_while(self, depth):
        rng = self.rng
        self.line()
        top = self.new_label()
        end = self.new_label()
        self.label(top)
        self.condition(end)
        self.block(depth + 1, rng.randint(1, 3), loop_end=end)
        self.i("JMP %s" % top)
        self.label(end)

    def st_do(self, depth):
        self.line()
        top = self.new_label()
        self.label(top)
        self.block(depth + 1, self.rng.randint(1, 3))
        self.line()
        self.condition(top)

    def st_break(self, loop_end):
        self.line()
        if self.rng.random() < 0.5:
            self.condition(loop_end)
        else:
            skip = self.new_label()
            self.condition(skip)
            self.i("JMP %s" % loop_end)
            self.label(skip)

    CASE_BODIES = [["MOV WORD [BP-2],1"], ["MOV WORD [BP-2],0"],
                   ["INC WORD [BP-2]"], ["MOV AX,1", "MOV WORD [BP-2],AX"],
                   ["XOR AX,AX", "MOV WORD [BP-2],AX"]]

    def st_switch(self, depth):
        rng = self.rng
        self.line()
        self.i("MOV AX,%s" % self.word_src())
        self.i("%s _SWITCH" % self.call)
        n = rng.randint(2, 6)
        values = sorted(rng.sample(range(0, 40), n))
        cases = [self.new_label() for _ in range(n)]
        default = self.new_label()
        end = self.new_label()
        self.i("DW %d" % n)
        for v, lab in zip(values, cases):
            self.i("DW %d,%s" % (v, lab))
        self.i("DW %s" % default)
        for lab in cases + [default]:
            self.label(lab)
            if rng.random() < 0.4:
                # the same small case bodies again and again, as in real
                # programs
                self.line()
                for text in rng.choice(self.CASE_BODIES):
                    self.i(text)
            else:
                self.block(depth + 1, rng.randint(1, 2))
            self.i("JMP %s" % end)
        self.label(end)

    def statement(self, depth, loop_end=None):
        rng = self.rng
        r = rng.random()
        if depth < 3:
            if r < 0.10:
                return self.st_if(depth)
            if r < 0.14:
                return self.st_for(depth)
            if r < 0.17:
                return self.st_while(depth)
            if r < 0.185:
                return self.st_do(depth)
            if r < 0.20 and depth < 2:
                return self.st_switch(depth)
            if r < 0.23:
                return self.st_return(depth)
        if loop_end and r < 0.28:
            return self.st_break(loop_end)
        r = rng.random()
        if r < 0.14:
            return self.st_assign_const()
        if r < 0.34:
            return self.st_expr()
        if r < 0.39:
            return self.st_mul()
        if r < 0.43:
            return self.st_div()
        if r < 0.50:
            return self.st_byte()
        if r < 0.57:
            return self.st_incdec()
        if r < 0.63:
            return self.st_pointer()
        if r < 0.68:
            return self.st_array()
        if r < 0.82:
            return self.st_call()
        if r < 0.85:
            return self.st_move()
        if r < 0.88:
            return self.st_library()
        if self.float_ok:
            return self.st_float()
        return self.st_expr()

    def block(self, depth, n, loop_end=None):
        for _ in range(n):
            self.statement(depth, loop_end)

    # ----- functions ------------------------------------------------------

    def function(self, name, budget):
        rng = self.rng
        start = len(self.code)
        words = rng.choice([0, 0, 1, 1, 2, 3])
        ptrs = rng.choice([0, 0, 0, 1])
        step = 4 if self.large else 2
        self.f_int_args = [self.arg_base + 2 * k for k in range(words)]
        self.f_ptr_args = [self.arg_base + 2 * words + step * k
                           for k in range(ptrs)]
        self.f_words = rng.randint(1, 8)
        frame = 2 * self.f_words
        self.f_byte = 0
        if rng.random() < 0.4:
            frame += 2
            self.f_byte = frame - 1
        self.f_buf = 0
        if rng.random() < 0.3:
            frame += rng.choice([10, 20, 40, 80])
            self.f_buf = frame
        self.f_real = 0
        self.float_ok = rng.random() < 0.3
        if self.float_ok:
            frame += 8
            self.f_real = frame
        self.f_exit = self.new_label()
        self.i("PUBLIC %s" % name)
        # The compiler writes a function's label on its PUSH BP line.
        self.code.append(name + ": PUSH BP")
        self.i("MOV BP,SP")
        self.i("SUB SP,%d" % frame)
        size = min(budget, rng.choice([20, 40, 60, 80, 120, 200, 400]))
        while len(self.code) - start < size - 5:
            self.statement(0)
        if rng.random() < 0.6:
            self.line()
            self.i("MOV AX,%s" % self.word_src())
        self.label(self.f_exit)
        self.i("MOV SP,BP")
        self.i("POP BP")
        self.i(self.ret)
        if name != "main_":
            self.functions.append((name, words, ptrs))

    def run(self):
        self.header()
        k = 0
        while self.total() < self.target - 8:
            if k == 0:
                name = "main_"
            else:
                name = "%s%d_" % (FUNC_WORDS[k % len(FUNC_WORDS)], k)
            self.function(name, self.target - self.total())
            k += 1
            if len(self.code) >= self.BATCH_LINES:
                self.flush()
        self.flush()
        return self.written


# ----- checks ----------------------------------------------------------------

# What the in-line forms of the run-time routines that the generator calls
# read before they load anything, and what they load.
EXPANSION_READS = {"_FLOADD": ["SI"], "_FSTORED": ["SI"], "_FLOADL": ["AX", "DX"],
                   "_FCMP": ["AX"], "_FIS": ["AX"]}
EXPANSION_WRITES = {"_FSTOREL": ["AX", "DX"], "_inb_": ["AX", "DX"],
                    "_outb_": ["AX", "DX"], "_peek_": ["AX", "DI", "ES"],
                    "_pokew_": ["AX", "DI", "ES"], "_rotl_": ["AX", "CX"],
                    "_rotr_": ["AX", "CX"], "_showds_": ["AX"],
                    "_MOVE_": ["CX", "SI", "DI"]}
FP_FUNCTIONS = {"sqrt_", "fabs_", "floor_", "ceil_", "log_", "log10_"}

REG16 = {"AX": ("AH", "AL"), "BX": ("BH", "BL"), "CX": ("CH", "CL"),
         "DX": ("DH", "DL")}
ALWAYS = {"SP", "BP", "DS", "SS", "CS"}
GENERAL = {"AX", "BX", "CX", "DX", "SI", "DI", "ES", "AH", "AL", "BH", "BL",
           "CH", "CL", "DH", "DL"}


def check_registers(lines, large):
    """Walks the code like tpx's register model, but more cautiously.

    A register is usable after a load in the same stretch; labels, calls and
    LINE directives end a stretch (a call of a program function leaves its
    result registers usable, a run-time routine leaves all registers holding
    something unknown, which is usable).  At a label that forward jumps reach,
    only what every path had loaded stays usable.  Gives a list of
    (line number, register) for every read of a register not usable there.
    """
    problems = []
    live = set()
    snapshots = {}          # label -> registers usable on every jump to it
    defined = set()         # labels already passed in this function
    reachable = True
    in_code = False
    table = False
    after_fpush = False

    def ok(reg):
        if reg in ALWAYS or reg not in GENERAL:
            return True
        if reg in live:
            return True
        if reg in REG16:
            return all(h in live for h in REG16[reg])
        return False

    def load(reg):
        if reg in REG16:
            live.update((reg,) + REG16[reg])
        elif reg in GENERAL:
            live.add(reg)
            for w, halves in REG16.items():
                if reg in halves and all(h in live for h in halves):
                    live.add(w)

    def addr_regs(op):
        return re.findall(r"(?<=[\[+\-])(BX|SI|DI|BP)", op) + \
            (["ES"] if op.startswith("ES:") else [])

    def note_jump(target):
        if target in defined:
            return
        if target in snapshots:
            snapshots[target] &= live
        else:
            snapshots[target] = set(live)

    for no, text in enumerate(lines, 1):
        if text in (" CSEG",):
            in_code = True
            continue
        if text in (" DSEG", " ESEG"):
            in_code = False
            continue
        if not in_code or text.startswith(" PUBLIC"):
            continue
        if not text.startswith(" "):          # a label
            name = text[:-1]
            table = False
            if not re.match(r"L\d+_$", name):          # function entry
                live.clear()
                snapshots.clear()
                defined.clear()
                reachable = True
                continue
            came = snapshots.pop(name, None)
            if came is None:
                live.clear()
            elif reachable:
                live &= came
            else:
                live = set(came)
            defined.add(name)
            reachable = True
            continue
        parts = text.split(None, 1)
        mnem = parts[0]
        ops = parts[1].split(",") if len(parts) > 1 else []
        if mnem == "DW" and table:
            note_jump(ops[-1])
            continue
        if mnem == "DW":
            table = True
            continue
        if mnem == "LINE":
            live.clear()
            continue
        reads = []
        for op in ops:
            reads += addr_regs(op)
        dst = ops[0] if ops else ""
        src = ops[1] if len(ops) > 1 else ""
        if mnem in ("MOV", "LEA", "LES"):
            if src in GENERAL:
                reads.append(src)
        elif mnem in ("CALL", "LCALL"):
            reads += EXPANSION_READS.get(dst, [])
            if large and dst in ("_FLOADD", "_FSTORED"):
                reads.append("ES")
        elif mnem == "XOR" and dst == src:
            pass
        elif mnem == "POP":
            pass
        elif mnem in ("CWD",):
            reads.append("AX")
        elif mnem in ("IMUL", "MUL"):
            reads += ["AX", dst]
        elif mnem in ("IDIV", "DIV"):
            reads += ["AX", "DX", dst]
        elif mnem in CONDITIONAL or mnem == "JMP" or mnem in ("RET", "LRET"):
            pass
        else:
            reads += [op for op in ops if op in GENERAL]
        for reg in reads:
            if not ok(reg):
                problems.append((no, reg))
        if mnem in ("MOV", "LEA", "LES", "POP") or \
                (mnem == "XOR" and dst == src):
            load(dst)
            if mnem == "LES":
                load("ES")
        elif mnem == "CWD":
            load("DX")
        elif mnem in ("IMUL", "MUL", "IDIV", "DIV"):
            load("DX")
        elif mnem in ("CALL", "LCALL"):
            keep = {"AX", "AH", "AL", "DX", "DH", "DL"}
            if large:
                keep |= {"SI", "ES"}
            if dst == "_SWITCH":
                live.clear()
            elif dst.startswith("_"):
                # in line, the routine's own loads; as a call, everything
                for reg in EXPANSION_WRITES.get(dst, []):
                    load(reg)
            elif after_fpush and dst in FP_FUNCTIONS:
                live &= keep              # in line it is one 8087 instruction
            else:
                live = keep
        after_fpush = mnem in ("CALL", "LCALL") and dst == "_FPUSH"
        if mnem in CONDITIONAL:
            note_jump(dst)
        elif mnem == "JMP":
            note_jump(dst)
            reachable = False
        elif mnem in ("RET", "LRET"):
            reachable = False
    return problems


def generate(target, seed, large):
    buf = io.BytesIO()
    Generator(buf, target, seed, large).run()
    return buf.getvalue()


def self_check():
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    a = generate(5000, 7, False)
    expect(a == generate(5000, 7, False), "same seed gives different output")
    expect(a != generate(5000, 8, False), "seeds 7 and 8 give the same output")
    for large in (False, True):
        for target in (1000, 10000, 100000):
            out = generate(target, 3, large)
            n = out.count(b"\r\n")
            expect(abs(n - target) <= target // 10,
                   "%d lines for a target of %d (large=%s)" %
                   (n, target, large))
    small = generate(20000, 11, False).decode("ascii")
    big = generate(20000, 11, True).decode("ascii")
    expect(" LCALL " in big and " LRET\r\n" in big,
           "large model without LCALL/LRET")
    expect(" CALL " not in big and " RET\r\n" not in big,
           "large model with CALL/RET")
    expect(" LCALL " not in small and " LRET" not in small,
           "small model with LCALL/LRET")
    expect(" CALL " in small and " RET\r\n" in small,
           "small model without CALL/RET")
    expect("ES:WORD [BX" in big and "LES BX,DWORD [BP+" in big,
           "large model without far pointer accesses")
    for text, large in ((small, False), (big, True)):
        expect(text.endswith("\r\n"), "output does not end with CR LF")
        lines = text.split("\r\n")[:-1]
        expect(not any("\r" in l or "\n" in l for l in lines),
               "a line end other than CR LF")
        expect(all(l and (l[0] != " " or l[1] != " ") and len(l) < 120
                   for l in lines),
               "an empty, doubly indented or overlong line")
        for needle in (" DSEG", " CSEG", " PUBLIC main_", "main_: PUSH BP", " MOV BP,SP", " MOV SP,BP", " POP BP",
                       " _SWITCH", " _MOVE_", " _FADD", " _FLOADD",
                       " LINE ", " ADD SP,4", " DW L"):
            expect(any(needle in l for l in lines), "no line with " + needle)
        for jump in CONDITIONAL + ["JMP"]:
            expect(any(l.startswith(" %s L" % jump) for l in lines),
                   "no %s to a local label" % jump)
        strings = [l.split(" ", 1)[1] for l in lines
                   if re.match(r"__\d+ DB .*,0$", l)]
        reals = [l.split(" ", 1)[1] for l in lines
                 if re.match(r"_F\d+ DW [0-9A-F]+H(,[0-9A-F]+H){3}$", l)]
        expect(len(strings) > len(set(strings)), "no duplicated string")
        expect(len(reals) > len(set(reals)), "no duplicated real")
        expect(any(re.match(r"_\w+_ DQ ", l) for l in lines) and
               any(re.match(r"_\w+_ DD ", l) for l in lines),
               "no DQ or DD real variables")
        problems = check_registers(lines, large)
        expect(not problems, "registers read before a load: %s" %
               problems[:5])
    # the checker itself: it must catch a read before a load
    bad = [" CSEG", "f_:", " PUSH BP", " MOV BP,SP", " MOV AX,BX",
           " LINE 3", " ADD AX,1", "L1_:", " MOV SI,WORD [BX]"]
    expect(check_registers(bad, False) == [(5, "BX"), (7, "AX"), (9, "BX")],
           "the register checker misses reads before a load")
    if failures:
        for f in failures:
            print("FAIL: " + f)
        return 1
    print("gen_asm self-check: all checks passed")
    return 0


def main(argv=None):
    p = argparse.ArgumentParser(
        description="Generate compiler-style 8086 assembly input for tpx.")
    p.add_argument("--lines", type=int, default=10000,
                   help="approximate number of lines (default 10000)")
    p.add_argument("--seed", type=int, default=1, help="random seed")
    p.add_argument("--large", action="store_true",
                   help="large memory model (LCALL/LRET, far pointers)")
    p.add_argument("-o", dest="output", help="output file (default stdout)")
    p.add_argument("--self-check", action="store_true",
                   help="run the generator's own checks and exit")
    args = p.parse_args(argv)
    if args.self_check:
        return self_check()
    if args.output:
        with open(args.output, "wb") as f:
            Generator(f, args.lines, args.seed, args.large).run()
    else:
        Generator(sys.stdout.buffer, args.lines, args.seed, args.large).run()
        sys.stdout.buffer.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
