#!/usr/bin/env python3
"""The passes over the finished code (switches J and R) and the stack
clean-up (switch S) on an input large enough that the code stream and the
scratch files of the passes spill to disk: every run ends normally, the
temporary files are gone afterwards (from the folder named by the T word
too), and the runs in file mode and in STDIN/STDOUT mode agree."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from tpxrun import BANNER, Checks, Folder, run  # noqa: E402
import gen_asm  # noqa: E402

CALL_RE = re.compile(r"^ CALL ([a-z]\w*_)$")
ADD_RE = re.compile(r"^ ADD SP,(\d+)$")


def cleanup_list(lines):
    """The functions whose every call is followed by the same ADD SP,n."""
    seen = {}
    for k, line in enumerate(lines):
        m = CALL_RE.match(line)
        if not m:
            continue
        a = ADD_RE.match(lines[k + 1]) if k + 1 < len(lines) else None
        seen.setdefault(m.group(1), set()).add(int(a.group(1)) if a else None)
    return {f: ns.pop() for f, ns in seen.items() if len(ns) == 1 and None not in ns}


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("flow passes")
    source = gen_asm.generate(40000, 7, False)
    text = source.decode("latin-1") if isinstance(source, bytes) else source
    lines = text.replace("\r\n", "\n").split("\n")
    listed = cleanup_list(lines)
    checks.true("some functions can clean their stack", len(listed) > 3)
    listing = "".join("%s %d\r\n" % kv for kv in sorted(listed.items()))
    with Folder() as folder:
        folder.write("big.asm", text.encode("latin-1"))
        folder.write("clean.lst", listing.encode("latin-1"))
        os.mkdir(folder.file("TMP"))
        given = ["big.asm", "clean.lst", "TMP"]
        plain = run(tpx, folder, ["{big.asm", "}plain.out"])
        checks.equal("plain run: exit code", 0, plain.returncode)
        os.remove(folder.file("plain.out"))
        for words in (["+R"], ["+J"], ["+J", "+R", "+C"], ["+S", "Sclean.lst"],
                      ["+J", "+R", "+S", "Sclean.lst", "TTMP/"]):
            what = " ".join(words)
            r = run(tpx, folder, ["{big.asm", "}big.out"] + words)
            checks.equal(what + ": exit code", 0, r.returncode)
            checks.true(what + ": banner", r.stdout.startswith(BANNER))
            out = folder.read("big.out") or b""
            checks.true(what + ": output written", len(out) > 4 * 63 * 1024)
            checks.equal(what + ": files left", ["TMP", "big.asm", "big.out", "clean.lst"],
                         folder.names())
            checks.equal(what + ": temporary folder", [], os.listdir(folder.file("TMP")))
            with open(folder.file("big.asm"), "rb") as stdin:
                s = run(tpx, folder, words, stdin=stdin)
            checks.equal(what + ": stdio mode exit code", 0, s.returncode)
            checks.true(what + ": stdio mode output", s.stdout == out)
            checks.equal(what + ": stdio mode files left",
                         ["TMP", "big.asm", "big.out", "clean.lst"], folder.names())
            os.remove(folder.file("big.out"))
        checks.equal("files at the end", sorted(given), folder.names())
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
