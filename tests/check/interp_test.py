#!/usr/bin/env python3
"""The hand-written 8086 interpreter of tests/equiv/equiv_check.py against
the emulator: every instruction form it models, run once from many random
states in both, must leave the same registers, the same defined flags and
the same memory.  (The interpreter reads a flag it leaves undefined as an
error; such flags are not compared.)

Usage: interp_test.py [--states N]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "equiv"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "check"))
import equiv_check as eq  # noqa: E402
import tpx_check as tc  # noqa: E402
from unicorn import Uc, UC_ARCH_X86, UC_MODE_16, UC_HOOK_INTR, \
    UC_HOOK_INSN, UcError  # noqa: E402
from unicorn import x86_const as X  # noqa: E402

ALU = ["ADD", "ADC", "SUB", "SBB", "CMP", "AND", "OR", "XOR", "TEST"]
ONE = ["INC", "DEC", "NEG", "NOT"]
SHIFT = ["SHL", "SAL", "SHR", "SAR", "ROL", "ROR", "RCL", "RCR"]
MULDIV = ["MUL", "IMUL", "DIV", "IDIV"]

FORMS = (
    ["MOV AX,BX", "MOV AL,BH", "MOV AX,WORD [BX+2]", "MOV WORD [SI],AX",
     "MOV BYTE [DI+1],CL", "MOV AX,1234", "MOV WORD [BX],-5",
     "MOV AX,ES:WORD [DI]", "MOV DL,BYTE [BP-3]"] +
    ["%s %s" % (m, o) for m in ALU for o in
     ("AX,BX", "AL,DH", "AX,WORD [SI]", "WORD [BX+4],DX", "AX,7", "AX,-1",
      "AX,8000H", "BYTE [DI],5", "CL,AL", "DX,WORD [BP+2]")] +
    ["SUB AX,AX", "XOR CX,CX"] +
    ["%s %s" % (m, o) for m in ONE for o in
     ("AX", "BL", "WORD [SI]", "BYTE [BX]")] +
    ["%s %s" % (m, o) for m in SHIFT for o in
     ("AX,1", "AX,CL", "BL,CL", "WORD [SI],1", "DX,3", "BYTE [DI],CL")] +
    ["%s %s" % (m, o) for m in MULDIV for o in
     ("BX", "CL", "WORD [SI]", "BYTE [DI]")] +
    ["CWD", "CBW", "LEA SI,WORD [BX+SI+4]", "LEA DI,WORD [BP-6]",
     "LES BX,DWORD [SI]", "XCHG AX,BX", "XCHG AL,BYTE [SI]", "PUSH AX",
     "PUSH WORD [SI]", "POP BX", "PUSH 5", "CLC", "STC", "CMC",
     "IMULI AX,BX,10", "IMULI CX,WORD [SI],-3", "ENTER 8,0", "LEAVE",
     "MOVSB", "MOVSW", "STOSB", "STOSW", "REP MOVSB", "REP STOSW",
     "IN AL,DX", "IN AX,DX", "OUT DX,AL", "OUT DX,AX"])

CODE = 0xF000
FLAG_BITS = {"C": 0x001, "P": 0x004, "A": 0x010, "Z": 0x040, "S": 0x080,
             "O": 0x800}
REGS = ["AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP", "DS", "ES", "SS"]


def assemble(text, work, cache):
    if text in cache:
        return cache[text]
    src = tc.Source(" CSEG\r\n " + text + "\r\n", "form", False)
    tr = tc.Translator(src, src, False, {}, False)
    nasm = tr.instruction(src.code[0])
    base = os.path.join(work, "f%d" % len(cache))
    with open(base + ".nasm", "w") as f:
        f.write("bits 16\n%s\nhlt\n" % nasm)
    subprocess.run(["nasm", "-f", "bin", "-o", base + ".bin", base + ".nasm"],
                   check=True)
    with open(base + ".bin", "rb") as f:
        code = f.read()
    cache[text] = code
    return code


def value(rnd):
    return rnd.choice([0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000,
                       0xFFFF, 0xFFFE, rnd.randrange(0x10000),
                       rnd.randrange(0x10000), rnd.randrange(16)])


def one(text, seed, work, cache):
    """None when they agree (or the sample says nothing), else a text."""
    prog = eq.Program(" CSEG\r\nf_: " + text + "\r\n RET\r\n")
    ins = prog.code[0]
    rnd = random.Random(seed)
    start = eq.start_state(prog, seed, False)
    regs = start["regs"]
    for r in ("AX", "BX", "CX", "DX", "SI", "DI"):
        regs[r] = value(rnd)
    for r in ("BX", "SI", "DI"):
        # the 8086 wraps a word at offset FFFF within the segment, the
        # emulated processor does not: keep addresses away from the end
        regs[r] &= 0x7FFF
    regs["BP"] = 0xE000 + 2 * rnd.randrange(64)
    regs["ES"] = rnd.choice([regs["DS"], 0x5000])
    if "REP" in text:
        regs["CX"] = rnd.randrange(6)
    if "CL" in text and "MOV" not in text:
        regs["CX"] = (regs["CX"] & 0xFF00) | rnd.choice(
            [0, 1, 2, 7, 8, 9, 15, 16, 17, rnd.randrange(32)])
    flags = {f: rnd.random() < 0.5 for f in "CZSO"}
    start["flags"] = flags
    m = eq.Machine(prog, {}, seed, False, start)
    m.is_input = False
    # the bytes the instruction may touch, in both
    touched = set()
    for seg in ("DS", "ES", "SS"):
        for off in (regs["SI"], regs["DI"], regs["BX"], regs["SP"],
                    regs["BP"], regs["BX"] + regs["SI"]):
            lin = (regs[seg] << 4) + (off & 0xFFFF)
            for d in range(-16, 24):
                touched.add((lin + d) & 0xFFFFF)
    before = {a: m.read8(a) for a in touched}
    before.update(m.mem)
    fault = None
    try:
        m.execute(ins)
    except eq.Fault:
        fault = "divide"
    except eq.Void:
        return None
    uc = Uc(UC_ARCH_X86, UC_MODE_16)
    uc.mem_map(0, 0x100000)
    for a, v in before.items():
        uc.mem_write(a, bytes([v]))
    code = assemble(text, work, cache)
    uc.mem_write(CODE << 4, code)
    for r in REGS:
        uc.reg_write(getattr(X, "UC_X86_REG_" + r), regs[r])
    uc.reg_write(X.UC_X86_REG_CS, CODE)
    fl = 0x2
    for f, on in flags.items():
        if on:
            fl |= FLAG_BITS[f]
    uc.reg_write(X.UC_X86_REG_FLAGS, fl)
    state = {"fault": None}

    def intr(uc, no, user):
        state["fault"] = "divide" if no == 0 else "int %d" % no
        uc.emu_stop()

    def port_in(uc, port, size, user):
        return eq.mix(seed, 0x1D, port, size) & (0xFF if size == 1 else
                                                 0xFFFF)

    uc.hook_add(UC_HOOK_INTR, intr)
    # no memory-write hook: with one the emulator gets the carry of a
    # shift of memory by CL wrong; the bytes around every address the
    # instruction may use are compared instead
    uc.hook_add(UC_HOOK_INSN, port_in, None, 1, 0, X.UC_X86_INS_IN)
    try:
        uc.emu_start(CODE << 4, (CODE << 4) + len(code) - 1, 0, 0)
    except UcError as e:
        return "emulator: %s" % e
    if fault or state["fault"]:
        if fault != state["fault"]:
            return "fault: interpreter %s, emulator %s" % (fault,
                                                          state["fault"])
        return None
    problems = []
    for r in REGS:
        got = uc.reg_read(getattr(X, "UC_X86_REG_" + r))
        if m.r[r] != got:
            problems.append("%s %04X/%04X" % (r, m.r[r], got))
    efl = uc.reg_read(X.UC_X86_REG_FLAGS)
    for f, v in m.flags.items():
        if v is None or f not in FLAG_BITS:
            continue
        if bool(efl & FLAG_BITS[f]) != bool(v):
            problems.append("%sF %d/%d" % (f, bool(v),
                                           bool(efl & FLAG_BITS[f])))
    for a in sorted(set(m.mem) | set(before)):
        mine = m.read8(a)
        got = uc.mem_read(a, 1)[0]
        if mine != got:
            problems.append("byte %05X %02X/%02X" % (a, mine, got))
    if problems:
        r = " ".join("%s=%04X" % (k, regs[k]) for k in
                     ("AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP"))
        return "%s (interpreter/emulator) from %s flags %s" % (
            ", ".join(problems), r, "".join(f for f, v in flags.items()
                                           if v))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--states", type=int, default=60)
    a = ap.parse_args()
    failed = 0
    cache = {}
    with tempfile.TemporaryDirectory() as work:
        for k, text in enumerate(FORMS):
            for s in range(a.states):
                bad = one(text, k * 1000 + s, work, cache)
                if bad:
                    failed += 1
                    print("FAIL %s: %s" % (text, bad))
                    break
    print("interpreter: %d instruction forms, %d states each" % (
        len(FORMS), a.states))
    print("%d passed, %d failed" % (len(FORMS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
