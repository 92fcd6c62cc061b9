#!/usr/bin/env python3
"""An input large enough to overflow every buffer on its way: the input and
code streams (63 KB each), the header and data streams (1 KB each) and the
output.  Its lines are ones no optimisation touches, so the output follows
from the routing rule alone (tpxrun.Program).  Checked in file mode, in
STDIN/STDOUT mode, and with the output replacing the input itself."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import BANNER, SUMMARY, Checks, Folder, make_program, run  # noqa: E402


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("large input")
    program = make_program("a", 8000, 3000, 6000)
    source = program.input_bytes()
    expected = program.output_bytes()
    checks.true("the input overflows the large buffers", len(source) > 8 * 63 * 1024)
    checks.true("the PUBLIC lines overflow the header buffer",
                sum(len(p) + 2 for p in program.public) > 16 * 1024)
    with Folder() as folder:
        folder.write("big.asm", source)
        r = run(tpx, folder, ["{big.asm", "}big.out"])
        checks.equal("file mode: exit code", 0, r.returncode)
        checks.equal("file mode: console", BANNER + SUMMARY, r.stdout)
        checks.equal("file mode: error output", b"", r.stderr)
        checks.equal("file mode: output", expected, folder.read("big.out"))
        checks.equal("file mode: files left", ["big.asm", "big.out"], folder.names())

        with open(folder.file("big.asm"), "rb") as stdin:
            r = run(tpx, folder, [], stdin=stdin)
        checks.equal("stdio mode: exit code", 0, r.returncode)
        checks.equal("stdio mode: console", BANNER + SUMMARY, r.stderr)
        checks.equal("stdio mode: output", expected, r.stdout)
        checks.equal("stdio mode: files left", ["big.asm", "big.out"], folder.names())

        # The input is read completely before the output replaces it.
        r = run(tpx, folder, ["{big.asm", "}big.asm"])
        checks.equal("in place: exit code", 0, r.returncode)
        checks.equal("in place: output", expected, folder.read("big.asm"))
        checks.equal("in place: files left", ["big.asm", "big.out"], folder.names())
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
