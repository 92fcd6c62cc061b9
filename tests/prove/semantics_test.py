#!/usr/bin/env python3
"""The 8086 semantics of prove/ against the emulator: every instruction form
they encode, run from many random states (and the edge values 0, 1, 7F, 80,
FF, 7FFF, 8000, FFFF, shift counts 0 to 31) through prove_eval and through
unicorn, must leave the same registers, the same memory and the same value
of every flag the semantics call defined.  Where the semantics say `ok` is
false (a divide error, a count the processors treat differently) nothing is
compared, but a fault of the emulator must come with `ok` false.

Usage: semantics_test.py PROVE_EVAL [--states N] [--seed S] [--only TEXT]
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "check"))
import tpx_check as tc  # noqa: E402
from unicorn import Uc, UC_ARCH_X86, UC_MODE_16, UC_HOOK_INTR, \
    UcError  # noqa: E402
from unicorn import x86_const as X  # noqa: E402

ALU = ["ADD", "ADC", "SUB", "SBB", "CMP", "AND", "OR", "XOR", "TEST"]
ONE = ["INC", "DEC", "NEG", "NOT"]
SHIFT = ["SHL", "SAL", "SHR", "SAR", "ROL", "ROR", "RCL", "RCR"]
JUMPS = ["JO", "JNO", "JB", "JC", "JNAE", "JAE", "JNB", "JNC", "JZ", "JE",
         "JNZ", "JNE", "JBE", "JNA", "JA", "JNBE", "JS", "JNS", "JP", "JPE",
         "JNP", "JPO", "JL", "JNGE", "JGE", "JNL", "JLE", "JNG", "JG", "JNLE",
         "JCXZ", "JMP"]
STRING = ["MOVSB", "MOVSW", "CMPSB", "CMPSW", "SCASB", "SCASW", "LODSB",
          "LODSW", "STOSB", "STOSW"]

# The data names of the forms and the offsets they stand for.
NAMES = {"_x_": 0x0240, "_y_": 0x1000}

FORMS = (
    ["MOV AX,BX", "MOV AL,BH", "MOV AX,WORD [BX+2]", "MOV WORD [SI],AX",
     "MOV BYTE [DI+1],CL", "MOV AX,1234", "MOV WORD [BX],-5", "MOV AL,0FFH",
     "MOV AX,ES:WORD [DI]", "MOV DL,BYTE [BP-3]", "MOV AX,WORD _x_",
     "MOV AX,WORD _x_[BX+2]", "MOV BYTE _y_[SI],AH", "MOV WORD [BP+SI],DX",
     "MOV CX,WORD [BP+DI-2]", "MOV AX,DS:WORD [BP+2]", "MOV WORD _x_+4,7",
     "MOV SI,OFFSET _x_", "MOV AX,OFFSET _y_+6", "MOV ES,AX", "MOV AX,SS",
     "MOV DS,WORD [BX]", "MOV WORD [SI],ES", "MOV AX,WORD [BX][SI]",
     "MOV AX,SS:WORD [BX+SI+3]", "MOV BYTE _x_,-1", "MOV WORD [BX+DI],8000H"] +
    ["%s %s" % (m, o) for m in ALU for o in
     ("AX,BX", "AL,DH", "AX,WORD [SI]", "WORD [BX+4],DX", "AX,7", "AX,-1",
      "AX,8000H", "BYTE [DI],5", "CL,AL", "DX,WORD [BP+2]", "AH,BYTE _x_",
      "WORD _y_[SI],1", "BX,0FFFFH", "BL,80H", "BYTE [BX],AL")] +
    ["SUB AX,AX", "XOR CX,CX", "CMP AL,AL", "ADC AX,AX", "SBB DX,DX"] +
    ["%s %s" % (m, o) for m in ONE for o in
     ("AX", "BL", "AH", "WORD [SI]", "BYTE [BX]", "WORD _x_[DI]", "SP")] +
    ["%s %s" % (m, o) for m in SHIFT for o in
     ("AX,1", "AX,CL", "BL,CL", "BH,1", "WORD [SI],1", "DX,3", "BYTE [DI],CL",
      "WORD _x_,CL", "CL,CL", "AL,7", "AX,8", "AX,15", "AX,16", "AX,17",
      "SI,31", "BL,9", "DX,0")] +
    ["%s %s" % (m, o) for m in ("MUL", "IMUL") for o in
     ("BX", "CL", "WORD [SI]", "BYTE [DI]", "AH", "DX", "AX")] +
    ["%s %s" % (m, o) for m in ("DIV", "IDIV") for o in
     ("BX", "CL", "WORD [SI]", "BYTE [DI]", "CH", "AX")] +
    ["IMULI AX,BX,10", "IMULI CX,WORD [SI],-3", "IMULI AX,AX,300",
     "IMULI DX,DX,-32768", "IMUL BX,CX,7FFFH"] +
    ["CBW", "CWD", "LEA SI,WORD [BX+SI+4]", "LEA DI,WORD [BP-6]",
     "LEA AX,WORD _x_[BX]", "LES BX,DWORD [SI]", "LDS SI,DWORD [BP+4]",
     "LES DI,DWORD _x_", "XCHG AX,BX", "XCHG AL,BYTE [SI]", "XCHG DH,CL",
     "XCHG WORD _x_,DX", "PUSH AX", "PUSH WORD [SI]", "PUSH ES", "PUSH 5",
     "PUSH -300", "PUSH OFFSET _x_", "POP BX", "POP DS", "POP WORD [BX+2]",
     "CLC", "STC", "CMC", "CLD", "STD", "LAHF", "SAHF", "NOP", "ENTER 8,0",
     "ENTER 0,0", "LEAVE"] +
    STRING +
    ["REP MOVSB", "REP MOVSW", "REP STOSB", "REP STOSW", "REP LODSB",
     "REPE CMPSB", "REPNE SCASB", "REPZ SCASW", "REPNZ CMPSW", "REP CMPSB"] +
    ["%s L1" % j for j in JUMPS])

# Windows of several lines, some with jumps to a label further down, run
# through Semantics::run: both paths and their join.
WINDOWS = [
    "OR AX,AX / JZ L1 / MOV BX,1 / MOV BYTE [SI],7 / JMP SHORT L2 / "
    "L1: MOV BX,2 / L2: ADD BX,CX",
    "CMP AX,BX / JB L1 / SUB AX,BX / L1: INC DX",
    "CLD / SHR CX,1 / JAE L1 / MOVSB / L1: REP MOVSW",
    "TEST AL,1 / JNZ L1 / NEG AX / JMP L2 / L1: NOT AX / L2: CWD",
    "JCXZ L1 / DEC CX / MOV WORD [DI],CX / L1: MOV DX,CX",
    "CMP AL,80H / JL L1 / JG L2 / MOV AH,1 / L1: MOV AH,2 / L2: SAHF",
    "MOV CX,3 / CLD / REP STOSB / ADD AX,DX",
    "PUSH AX / PUSH BX / POP AX / POP BX",
    "SUB AX,BX / SBB DX,CX / JNO L1 / MOV AX,-1 / L1:",
]

CODE = 0xF000
FLAG_BITS = {"CF": 0x001, "PF": 0x004, "AF": 0x010, "ZF": 0x040,
             "SF": 0x080, "DF": 0x400, "OF": 0x800}
REGS = ["AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI", "ES", "CS", "SS",
        "DS"]
EDGES = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE]
COUNTS = [0, 1, 2, 7, 8, 9, 15, 16, 17, 31]


def nasm_text(text):
    """The assembler's text of one form or window."""
    if " / " in text:
        out = []
        for part in text.split(" / "):
            if part.startswith("L") and ":" in part:
                label, part = part.split(":", 1)
                out.append(label + ":")
                part = part.strip()
            if not part:
                continue
            mnem = part.split()[0]
            if mnem in JUMPS:
                out.append(part.lower().replace("short l", "short L")
                           .replace(" l", " L"))
            else:
                out.append(nasm_text(part))
        return "\n".join(out)
    mnem = text.split()[0]
    if mnem in JUMPS:
        return "%s %sL1\nhlt\nL1:" % (mnem.lower(), "" if mnem == "JCXZ" else "short ")
    src = tc.Source(" CSEG\r\n " + text + "\r\n", "form", False)
    tr = tc.Translator(src, src, False, {}, False)
    tr.data_names.update(NAMES)
    return tr.instruction(src.code[0])


def assemble(text, work, k):
    base = os.path.join(work, "f%d" % k)
    with open(base + ".nasm", "w") as f:
        f.write("bits 16\n")
        for name, off in NAMES.items():
            f.write("$%s equ 0x%04X\n" % (name, off))
        f.write("%s\nhlt\n" % nasm_text(text))
    subprocess.run(["nasm", "-f", "bin", "-o", base + ".bin", base + ".nasm"],
                   check=True)
    with open(base + ".bin", "rb") as f:
        return f.read()


def draw_state(text, rnd):
    def value():
        return rnd.choice(EDGES + [rnd.randrange(0x10000)] * 3 +
                          [rnd.randrange(16)])
    regs = {r: value() for r in ("AX", "CX", "DX", "BX", "SI", "DI")}
    regs["DS"] = 0x1000
    regs["SS"] = 0x3000
    regs["ES"] = rnd.choice([0x1000, 0x5000])
    regs["CS"] = CODE
    regs["SP"] = 0x8000 + 2 * rnd.randrange(64)
    regs["BP"] = 0xE000 + 2 * rnd.randrange(64)
    if "LEAVE" in text:
        regs["BP"] = regs["SP"] + 2 * rnd.randrange(8)
    for r in ("BX", "SI", "DI"):
        # the 8086 wraps a word at offset FFFF within the segment, the
        # emulated processor does not: keep addresses away from both ends
        regs[r] = 0x20 + (regs[r] & 0x3FDF)
    if "REP" in text or "JCXZ" in text:
        regs["CX"] = rnd.randrange(6)
    if "CL" in text.split(",")[-1] or text.endswith("CL"):
        regs["CX"] = (regs["CX"] & 0xFF00) | rnd.choice(
            COUNTS + [rnd.randrange(32), rnd.randrange(32, 256)])
    if text.startswith("DIV") or text.startswith("IDIV"):
        # mostly quotients that fit
        if rnd.random() < 0.7:
            regs["DX"] = rnd.choice([0, 0xFFFF, rnd.randrange(16)])
    flags = {f: rnd.randrange(2) for f in FLAG_BITS}
    return regs, flags


def touched(regs):
    """The bytes around every address a form may use: (start, length)."""
    offs = [regs["SI"], regs["DI"], regs["BX"], regs["SP"], regs["BP"],
            regs["BX"] + regs["SI"], regs["BX"] + regs["DI"],
            regs["BP"] + regs["SI"], regs["BP"] + regs["DI"]]
    offs += [o + regs[r] for o in NAMES.values() for r in ("BX", "SI", "DI")]
    offs += list(NAMES.values())
    addrs = set()
    for seg in ("DS", "ES", "SS"):
        for off in offs:
            lin = (regs[seg] << 4) + (off & 0xFFFF)
            for d in range(-12, 20):
                addrs.add((lin + d) & 0xFFFFF)
    runs = []
    for a in sorted(addrs):
        if runs and runs[-1][0] + runs[-1][1] == a:
            runs[-1][1] += 1
        else:
            runs.append([a, 1])
    return runs


def emulate(code, regs, flags, memory, is_jump):
    """The state after the form on the emulator, or its fault."""
    uc = Uc(UC_ARCH_X86, UC_MODE_16)
    uc.mem_map(0, 0x100000)
    for start, data in memory:
        uc.mem_write(start, bytes(data))
    uc.mem_write(CODE << 4, code)
    for r in REGS:
        uc.reg_write(getattr(X, "UC_X86_REG_" + r), regs[r])
    uc.reg_write(X.UC_X86_REG_IP, 0)
    fl = 0x2
    for f, on in flags.items():
        if on:
            fl |= FLAG_BITS[f]
    uc.reg_write(X.UC_X86_REG_FLAGS, fl)
    fault = []

    def intr(uc, no, user):
        fault.append(no)
        uc.emu_stop()

    uc.hook_add(UC_HOOK_INTR, intr)
    try:
        if is_jump:
            uc.emu_start(CODE << 4, 0xFFFFF, 0, 1)
        else:
            uc.emu_start(CODE << 4, (CODE << 4) + len(code) - 1, 0, 0)
    except UcError as e:
        return {"error": str(e)}
    if fault:
        return {"fault": fault[0]}
    out = {r: uc.reg_read(getattr(X, "UC_X86_REG_" + r)) for r in REGS}
    efl = uc.reg_read(X.UC_X86_REG_FLAGS)
    out["flags"] = {f: int(bool(efl & b)) for f, b in FLAG_BITS.items()}
    out["memory"] = [(start, list(uc.mem_read(start, len(data))))
                     for start, data in memory]
    if is_jump:
        # the short jump is two bytes, the hlt after it one
        out["taken"] = int(uc.reg_read(X.UC_X86_REG_IP) == 3)
    return out


def parse_eval(line):
    out = {}
    for item in line.split(" "):
        k, _, v = item.partition("=")
        out[k] = v
    return out


def compare(text, mine, emu):
    """Differences between the semantics and the emulator (a list)."""
    if "error" in emu:
        return ["emulator: " + emu["error"]]
    if mine.get("ok") != "1":
        if mine.get("ok") != "0":
            return ["ok is %s" % mine.get("ok")]
        return []
    if "fault" in emu:
        return ["the emulator faults (interrupt %d), the semantics say ok"
                % emu["fault"]]
    problems = []
    for r in REGS:
        if int(mine[r], 16) != emu[r]:
            problems.append("%s %s/%04X" % (r, mine[r], emu[r]))
    for f, v in emu["flags"].items():
        if mine[f] == "?":
            continue
        if int(mine[f]) != v:
            problems.append("%s %s/%d" % (f, mine[f], v))
    for start, data in emu["memory"]:
        got = mine["M:%05X" % start]
        for i, b in enumerate(data):
            m = int(got[2 * i:2 * i + 2], 16)
            if m != b:
                problems.append("byte %05X %02X/%02X" % (start + i, m, b))
    if "taken" in emu and mine.get("taken") != str(emu["taken"]):
        problems.append("taken %s/%d" % (mine.get("taken"), emu["taken"]))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("prove_eval")
    ap.add_argument("--states", type=int, default=24)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", default=None)
    a = ap.parse_args()
    forms = [f for f in FORMS + WINDOWS if a.only is None or f == a.only]
    cases = []
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            codes = list(pool.map(lambda k: assemble(forms[k], work, k),
                                  range(len(forms))))
        for k, text in enumerate(forms):
            code = codes[k]
            for s in range(a.states):
                rnd = random.Random(a.seed * 1000003 + k * 1000 + s)
                regs, flags = draw_state(text, rnd)
                memory = [(start, [rnd.choice([0, 0xFF, 0x80, 0x7F,
                                               rnd.randrange(256)])
                                   for _ in range(n)])
                          for start, n in touched(regs)]
                emu = emulate(code, regs, flags, memory,
                              text.split()[0] in JUMPS and " / " not in text)
                items = ["%s=%04X" % (r, regs[r]) for r in REGS]
                items += ["%s=%d" % (f, v) for f, v in flags.items()]
                items += ["S:%s=%04X" % (n, o) for n, o in NAMES.items()]
                if text.startswith("REP") and s % 2 and " / " not in text:
                    # CX unknown to the semantics: the loop unrolled up to
                    # the limit, the count put in afterwards
                    items.append("LIMIT=%d" % rnd.choice([3, 5, 8]))
                items += ["M:%05X=%s" % (start, "".join("%02X" % b
                                                        for b in data))
                          for start, data in memory]
                cases.append((text, regs, flags, emu,
                              text + "|" + " ".join(items)))
    if os.environ.get("PROVE_DUMP"):
        with open(os.environ["PROVE_DUMP"], "w") as f:
            f.write("\n".join(c[4] for c in cases) + "\n")
    p = subprocess.run([a.prove_eval], input="\n".join(c[4] for c in cases)
                       + "\n", stdout=subprocess.PIPE, text=True, check=True)
    results = p.stdout.split("\n")
    failed = {}
    not_ok = {}
    for (text, regs, flags, emu, _), line in zip(cases, results):
        if text in failed:
            continue
        if line.startswith("refused=") or line.startswith("error="):
            failed[text] = line
            continue
        mine = parse_eval(line)
        if mine.get("ok") == "0":
            not_ok[text] = not_ok.get(text, 0) + 1
        problems = compare(text, mine, emu)
        if problems:
            r = " ".join("%s=%04X" % (k, regs[k]) for k in REGS[:8])
            failed[text] = "%s (semantics/emulator) from %s flags %s" % (
                ", ".join(problems), r,
                "".join(f[0] for f, v in flags.items() if v))
    for text in forms:
        if text in failed:
            print("FAIL %s: %s" % (text, failed[text]))
        elif not_ok.get(text, 0) == a.states:
            failed[text] = "never ok"
            print("FAIL %s: ok is false in every state" % text)
    print("semantics: %d instruction forms, %d states each" % (
        len(forms), a.states))
    print("%d passed, %d failed" % (len(forms) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
