#!/usr/bin/env python3
"""The DB/DW lines that tpx writes for 80186 instructions (switch 1) hold
the bytes a real assembler makes of the instruction itself.

A table of ENTER, LEAVE, IMULI, PUSH of constants and shifts by counts
covers every register, every addressing form and mode, byte and word
constants and both signs.  tpx runs over it with switches 1 and C, so each
encoded instruction is written as its byte lines with the instruction kept
as the comment of the last one.  Both are assembled with nasm (the kept
instruction translated to nasm's syntax) and their bytes compared.

nasm picks the shortest displacement; the encoder writes a word
displacement for -128, so the table leaves that one value out, and an
explicit +0 is given to nasm as a byte displacement.
"""
import os
import re
import subprocess
import sys
import tempfile

NAMES = {"_x_": 0x1234, "_t_": 0x2345, "_a_": 0x3456, "_tab_": 0x4567}

WORD_REGS = ["AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"]
BYTE_REGS = ["AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"]
BASES = ["[BX]", "[SI]", "[DI]", "[BP]", "[BX+SI]", "[BX+DI]", "[BP+SI]", "[BP+DI]",
         "[SI+BX]", "[DI+BP]"]
DISPLACEMENTS = ["", "+4", "-6", "+127", "-127", "+200", "-300", "+0"]


def memory_forms(size):
    forms = [f"{size} _x_", f"{size} _x_[2]", f"ES:{size} _x_"]
    for base in BASES:
        for d in DISPLACEMENTS:
            forms.append(f"{size} {base[:-1]}{d}]")
        forms.append(f"{size} _t_{base}")
        forms.append(f"ES:{size} {base[:-1]}+8]")
    return forms


def table():
    lines = []
    for n in ["0", "6", "300", "65535"]:
        lines.append(f"ENTER {n},0")
    lines.append("LEAVE")
    for k in ["5", "-3", "127", "-128", "128", "-129", "1000", "0FF80H", "0FFFFH", "7FFFH"]:
        lines.append(f"PUSH {k}")
    lines.append("PUSH OFFSET _tab_")
    counts = ["2", "3", "7", "0AH"]
    for m in ["SHL", "SHR", "SAR", "ROL", "ROR"]:
        for r in WORD_REGS + BYTE_REGS:
            lines.append(f"{m} {r},{counts[len(lines) % len(counts)]}")
        for t in memory_forms("WORD") + memory_forms("BYTE"):
            lines.append(f"{m} {t},{counts[len(lines) % len(counts)]}")
    constants = ["10", "-3", "127", "-128", "128", "300", "-300", "0FFF0H", "65533"]
    for r in WORD_REGS:
        for s in WORD_REGS + memory_forms("WORD"):
            lines.append(f"IMULI {r},{s},{constants[len(lines) % len(constants)]}")
    return lines


def nasm_operand(t):
    t = t.strip()
    if re.fullmatch(r"[A-Z]{2}", t):
        return t.lower()
    if t.startswith("OFFSET "):
        return t[7:]
    m = re.fullmatch(r"(ES:)?(BYTE|WORD) (.*)", t)
    if not m:
        return re.sub(r"^(-?[0-9A-F]+)H$", r"\1h", t)
    prefix, size, addr = m.groups()
    name, _, inside = addr.partition("[")
    inside = inside.rstrip("]")
    parts = [p for p in [name, inside.lower()] if p]
    expr = "+".join(parts).replace("+-", "-")
    seg = "es:" if prefix else ""
    # An explicit zero displacement is kept as a byte; nasm would drop it.
    force = "byte " if re.search(r"[+-]0$", inside) else ""
    return f"{size.lower()} [{force}{seg}{expr}]"


def nasm_instruction(kept):
    mnemonic, _, rest = kept.strip().partition(" ")
    ops = [nasm_operand(o) for o in rest.split(",")] if rest else []
    mnemonic = {"IMULI": "imul"}.get(mnemonic, mnemonic.lower())
    if mnemonic == "push" and ops and not ops[0].startswith("["):
        ops[0] = "word " + ops[0]
    return f"{mnemonic} {', '.join(ops)}"


def assemble(folder, body):
    src = os.path.join(folder, "t.s")
    out = os.path.join(folder, "t.bin")
    head = "bits 16\ncpu 186\n" + "".join(f"{k} equ {v}\n" for k, v in NAMES.items())
    with open(src, "w") as f:
        f.write(head + body + "\n")
    r = subprocess.run(["nasm", "-f", "bin", "-o", out, src], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"nasm refused:\n{body}\n{r.stderr}")
    with open(out, "rb") as f:
        return f.read()


def encoded_groups(output):
    """(byte lines, kept instruction) for every encoded instruction."""
    groups, pending = [], []
    for line in output.split("\r\n"):
        m = re.match(r" (D[BW] .*?)(?: ;  (.*))?$", line)
        if not m:
            pending = []
            continue
        data, kept = m.groups()
        if data.startswith("DB 38 ; ES:"):
            pending.append("DB 38")
            continue
        pending.append(data)
        if kept:
            groups.append((pending, kept))
            pending = []
    return groups


def main():
    tpx = sys.argv[1]
    instructions = table()
    loads = [f" MOV {r},WORD _v{i}_" for i, r in enumerate(["AX", "BX", "CX", "DX", "SI", "DI"])]
    source = [" CSEG", "f_: PUSH BP", " MOV BP,SP"] + loads + [" " + i for i in instructions]
    source += [" POP BP", " RET"]
    with tempfile.TemporaryDirectory() as folder:
        inp = os.path.join(folder, "in.asm")
        outp = os.path.join(folder, "out.asm")
        with open(inp, "wb") as f:
            f.write("".join(l + "\r\n" for l in source).encode())
        r = subprocess.run([tpx, "{" + inp, "}" + outp, "+1C"], capture_output=True)
        if r.returncode != 0:
            print(r.stdout.decode(errors="replace"))
            return 1
        output = open(outp, "rb").read().decode("latin-1")
        groups = encoded_groups(output)
        kept = {k for _, k in groups}
        missing = [i for i in instructions if i not in kept]
        failures = []
        ours = assemble(folder, "\n".join(" " + l for g, _ in groups for l in g))
        theirs_parts = []
        for data, k in groups:
            theirs_parts.append(nasm_instruction(k))
        theirs = assemble(folder, "\n".join(theirs_parts))
        if ours != theirs:
            # Find the instructions that differ, one at a time.
            for data, k in groups:
                a = assemble(folder, "\n".join(data))
                b = assemble(folder, nasm_instruction(k))
                if a != b:
                    failures.append(f"{k}: tpx {data} = {a.hex()}, nasm {nasm_instruction(k)} = {b.hex()}")
        for f in failures[:40]:
            print(f)
        if missing:
            print(f"{len(missing)} instructions of the table were not written encoded, e.g.:")
            for m in missing[:20]:
                print("  ", m)
        print(f"{len(groups)} encoded instructions compared, {len(failures)} differ")
        return 1 if failures or missing else 0


if __name__ == "__main__":
    sys.exit(main())
