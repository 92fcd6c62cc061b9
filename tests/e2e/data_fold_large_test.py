#!/usr/bin/env python3
"""A data segment far larger than the constant list may hold, folded and
aligned: the run ends normally, every line is there, duplicates of the
constants the list holds are folded, and every label still addresses the
bytes it addressed in the input (the byte-image model of
data_fold_random_test.py).  The data stream and the output overflow their
buffers on the way, and no temporary file is left."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import Checks, Folder, crlf, run  # noqa: E402
from data_fold_random_test import (ALIGNMENT, Layout, check_labels,  # noqa: E402
                                   data_part, summary_data)


def program(rng, count):
    lines = [" DSEG"]
    for i in range(count):
        text = "".join(rng.choice("abcdefgh") for _ in range(rng.randint(4, 24)))
        lines.append("__%d DB '%s',0" % (i, text))
        if i % 7 == 0:
            lines.append("_w%d_ DW %d" % (i, i))
    # The first strings again, at the end.
    repeats = ["__%d DB %s" % (count + i, line.split(" DB ")[1])
               for i, line in enumerate(lines[1:200]) if " DB " in line]
    return lines + repeats, len(repeats)


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("large data segment")
    source, repeats = program(random.Random(5), 120000)
    before = Layout(source)
    with Folder() as folder:
        folder.write("big.asm", crlf(source))
        r = run(tpx, folder, ["{big.asm", "}big.out", "+F", "+T"], timeout=600)
        checks.equal("exit code", 0, r.returncode)
        output = data_part(folder.read("big.out") or b" CSEG\r\n")
        shown = [l for l in output if l != ALIGNMENT]
        checks.equal("lines", len(source), len(shown))
        folded = sum(1 for l in shown[-repeats:] if " EQU __" in l)
        checks.equal("the strings repeated at the end folded", repeats, folded)
        after = Layout(output)
        check_labels(checks, "large", before, after)
        checks.equal("data saved", before.size() - after.size(), summary_data(r.stdout))
        checks.equal("files left", ["big.asm", "big.out"], folder.names())
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
