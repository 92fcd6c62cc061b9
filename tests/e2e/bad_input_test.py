#!/usr/bin/env python3
"""Any bytes as input give a complete run: no crash, no hang, an exit code
of 0 or 255, and nothing left behind.  The inputs are random bytes and
random mixes of assembly lines, mnemonics, operands and odd characters
(seeded, so every run sees the same ones).  A NUL byte in a data line is
kept; one in a code line stops the run with a report that names the line,
and the output is not written."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import Checks, Folder, run  # noqa: E402

MNEMONICS = ["MOV", "PUSH", "POP", "CALL", "LCALL", "RET", "LRET", "LEA", "LES", "XOR", "ADD",
             "SUB", "CMP", "JMP", "JZ", "JNZ", "LINE", "REP", "MOVSB", "STOSW", "SHL", "IMUL",
             "DIV", "CWD", "INC", "DEC", "TEST", "IN", "OUT", "XCHG", "EVEN", "DB", "DW",
             "PUBLIC", "mov", "jmp", "FLD", "ENTER", "IMULI"]
OPERANDS = ["AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP", "ES", "DS", "AL", "AH", "CL",
            "0", "0000H", "1", "-2", "0FFH", "WORD [BP-4]", "BYTE [SI]", "ES:WORD [DI]",
            "WORD ES:[BX+SI+2]", "@WORD _p_", "OFFSET _buf_", "_x_", "';'", "','", "[", ":",
            "WORD _FTEMP[2]", "_FADD", "_MOVE_", "_SWITCH", "L1_", "L2_", "main_"]
ODD = ["\t", ";", "'", ",", ":", "\x1a", "\x00", "\xff", "\r", " ", "[", "]", "+", "-", "@"]


def random_line(rng):
    kind = rng.random()
    if kind < 0.05:
        return rng.choice([" CSEG", " DSEG", " ESEG"])
    if kind < 0.10:
        return rng.choice(["L1_:", "L2_:", "main_:", "f_:"]) + rng.choice(["", " PUSH BP", " RET"])
    words = [rng.choice(MNEMONICS)]
    ops = [rng.choice(OPERANDS) for _ in range(rng.randint(0, 3))]
    line = " " + words[0] + (" " + ",".join(ops) if ops else "")
    if rng.random() < 0.3:
        line += " ;" + "".join(rng.choice(ODD + ["x"]) for _ in range(rng.randint(0, 8)))
    if rng.random() < 0.1:
        pos = rng.randint(0, len(line))
        line = line[:pos] + rng.choice(ODD) + line[pos:]
    return line


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("bad input")
    rng = random.Random(20260101)
    inputs = []
    for _ in range(60):
        inputs.append(bytes(rng.randrange(256) for _ in range(rng.randint(0, 3000))))
    for _ in range(140):
        lines = [random_line(rng) for _ in range(rng.randint(1, 120))]
        inputs.append(("\r\n".join(lines)).encode("latin-1"))
    inputs.append(b"\x00" * 5000)
    inputs.append(b"x" * 100000)  # one line of 100 KB, without a line end
    switch_sets = [[], ["+C"], ["+B"], ["+CEM17"], ["+CHJRST"], ["+ABCEFHIJMPRST17"]]
    with Folder() as folder:
        for i, data in enumerate(inputs):
            folder.write("in.asm", data)
            args = ["{in.asm", "}out.asm"] + switch_sets[i % len(switch_sets)]
            r = run(tpx, folder, args, timeout=60)
            checks.true("input %d (%s): exit code %d" % (i, " ".join(args[2:]), r.returncode),
                        r.returncode in (0, 255))
            if r.returncode == 0:
                checks.true("input %d: output written" % i, os.path.exists(folder.file("out.asm")))
            leftovers = [n for n in folder.names() if n not in ("in.asm", "out.asm")
                         and not n.startswith("$TPXTMP$.")]
            checks.equal("input %d: files left" % i, [], leftovers)
            for name in folder.names():
                if name != "in.asm":
                    os.unlink(folder.file(name))

        folder.write("in.asm", b" DSEG\r\n_a_ DB 1\x002\r\n CSEG\r\nf_:\r\n mov ax,bx\r\n ret\r\nend_:\r\n")
        r = run(tpx, folder, ["{in.asm", "}out.asm"])
        checks.equal("NUL in a data line: exit code", 0, r.returncode)
        out = folder.read("out.asm") or b""
        checks.true("NUL in a data line: the line whole", b"_a_ DB 1\x002\r\n" in out)
        checks.true("NUL in a data line: the lines after", out.endswith(b"\r\n ret\r\nend_:\r\n"))

        os.unlink(folder.file("out.asm"))
        folder.write("in.asm", b" DSEG\r\n_a_ DB 1\r\n CSEG\r\nf_:\r\n mov\x00ax\r\n ret\r\n")
        r = run(tpx, folder, ["{in.asm", "}out.asm"])
        checks.equal("NUL in a code line: exit code", 255, r.returncode)
        checks.true("NUL in a code line: the report names it",
                    b"*** NUL character in line 5 of in.asm ***" in r.stdout)
        checks.true("NUL in a code line: no output", folder.read("out.asm") is None)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
