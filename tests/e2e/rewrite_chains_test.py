#!/usr/bin/env python3
"""Long runs of lines whose read-time rewrites each look at the next line
(constant loads into the parts of one register, stores between register
loads, additions to an index register, pushes before expanded calls): the
run ends normally however long the chain, and every line of the input is
accounted for in the output."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import Checks, Folder, run  # noqa: E402

# Each chain: its line maker and its length.  The stores are fewer: the
# main loop's own rules take longer over them.
CHAINS = {
    "constant pairs": (lambda i: " MOV AL,%d" % (i % 7) if i % 2 else " MOV AH,3", 200000),
    "stores": (lambda i: " MOV WORD [BP-2],0" if i % 2 else " MOV AX,%d" % i, 3000),
    "index additions": (lambda i: " ADD SI,2", 200000),
    "pushes": (lambda i: (" PUSH WORD [BP+4]", " CALL _inb_", " ADD SP,2")[i % 3], 99999),
}


def program(line, length):
    lines = [" CSEG", "main_: PUSH BP", " MOV BP,SP", " MOV SI,WORD [BP+6]"]
    lines += [line(i) for i in range(length)]
    lines += [" MOV AX,WORD [SI]", " POP BP", " RET"]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("rewrite chains")
    with Folder() as folder:
        for what, (line, length) in CHAINS.items():
            folder.write("in.asm", program(line, length))
            r = run(tpx, folder, ["{in.asm", "}out.asm", "+E", "+C"], timeout=300)
            checks.equal(what + ": exit code", 0, r.returncode)
            out = folder.read("out.asm") or b""
            checks.true(what + ": every line written", out.count(b"\r\n") > length)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
