#!/usr/bin/env python3
"""Run with no input name and a terminal as standard input, the program
shows its settings and ends with 0; given an input name it runs normally."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import BANNER, SUMMARY, Checks, Folder, crlf, run  # noqa: E402

ROWS_OFF = [
    "  -A   Do NOT allocate maximum buffers (preserve COMMAND.COM)",
    "  -B   Do NOT optimize for the big (large) memory model",
    "  -C   Do NOT add optimization comments to the output",
    "  -E   Do NOT expand (non-f.p.) library function calls",
    "  -F   Do NOT fold duplicate constants in dseg",
    "  -H   Do NOT add CALL _HELP_ at function entrance",
    "  -I   Do NOT initialize the 8087/80287 with FINIT",
    "  -J   Do NOT collapse JMP chains (JMPs to JMPs)",
    "  -M   Do NOT replace CALL _MOVE/_LMOVE by REP MOVS",
    "  -P   Do NOT assume that pointers never point to themselves",
    "  -R   Do NOT remove redundant code (TPX runs faster)",
    "  -S   Do NOT clean stack at function return",
    "  -T   Do NOT optimize for time (optimize for space)",
    "  -1   Do NOT use 80188/186 instructions - only 8088/8086",
    "  -7   Do NOT replace floating-point library CALLs",
]


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("interactive input")
    master, slave = os.openpty()
    try:
        with Folder() as folder:
            default = BANNER + b"\r\nCurrent default settings are:\r\n\r\n" + crlf(
                ["  +O   OPTIMIZE! - the code will be modified", ""] + ROWS_OFF)
            r = run(tpx, folder, [], stdin=slave)
            checks.equal("listing: exit code", 0, r.returncode)
            checks.equal("listing: on the error output", default, r.stderr)
            checks.equal("listing: no code", b"", r.stdout)

            # The switches as read so far; O is not yet forced on.
            r = run(tpx, folder, ["-O", "+jc"], stdin=slave)
            listing = BANNER + b"\r\nCurrent default settings are:\r\n\r\n" + crlf(
                ["  -O   Do NOT optimize - code will NOT be modified", "",
                 "  +C   Add COMMENTS where optimizations are made",
                 "  +J   Collapse JMP chains (Remove JMPs to JMPs)", ""] +
                [row for row in ROWS_OFF if row[3] not in "CJ"])
            checks.equal("switches: exit code", 0, r.returncode)
            checks.equal("switches: listing", listing, r.stderr)

            # With a named output the console is the standard output.
            r = run(tpx, folder, ["}out.asm"], stdin=slave)
            checks.equal("named output: exit code", 0, r.returncode)
            checks.equal("named output: listing", default, r.stdout)
            checks.equal("named output: no file", [], folder.names())

            folder.write("in.asm", b" CSEG\r\nf_:\r\n ret\r\n")
            r = run(tpx, folder, ["{in.asm"], stdin=slave)
            checks.equal("input name: exit code", 0, r.returncode)
            checks.equal("input name: console", BANNER + SUMMARY, r.stderr)
            checks.equal("input name: output", crlf([" CSEG", "_CALL EQU CALL", "_RET EQU RET",
                                                     "f_:", " ret"]), r.stdout)
    finally:
        os.close(master)
        os.close(slave)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
