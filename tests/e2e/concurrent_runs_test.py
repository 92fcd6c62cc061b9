#!/usr/bin/env python3
"""Temporary files: runs that share a folder must not touch each other's
spill files, nor anything else that bears a temporary name.

- Two runs at once in one folder, each with an input that spills every
  temporary stream, each give the output of a run alone; no temporary file
  is left behind.
- Symbolic links planted under the temporary names are never written
  through, and a file of another run under such a name is neither
  overwritten nor deleted."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import BANNER, SUMMARY, Checks, Folder, make_program, run  # noqa: E402


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("concurrent runs")
    programs = [make_program("a", 6000, 2000, 4000), make_program("b", 5000, 2500, 5000)]
    with Folder() as folder:
        for i, p in enumerate(programs):
            folder.write("in%d.asm" % i, p.input_bytes())
        for round_number in range(6):
            runs = [subprocess.Popen([tpx, "{in%d.asm" % i, "}out%d.asm" % i], cwd=folder.path,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
                    for i in range(len(programs))]
            for i, r in enumerate(runs):
                out, err = r.communicate(timeout=120)
                what = "round %d, run %d" % (round_number, i)
                checks.equal(what + ": exit code", 0, r.returncode)
                checks.equal(what + ": console", BANNER + SUMMARY, out)
                checks.equal(what + ": output", programs[i].output_bytes(),
                             folder.read("out%d.asm" % i))
            checks.equal("round %d: files left" % round_number,
                         ["in0.asm", "in1.asm", "out0.asm", "out1.asm"], folder.names())

    with Folder() as folder:
        program = programs[0]
        folder.write("in.asm", program.input_bytes())
        folder.write("victim", b"not to be written\r\n")
        for n in (1, 3, 4):
            os.symlink("victim", folder.file("$TPXTMP$.%03d" % n))
        folder.write("$TPXTMP$.002", b"another run's file\r\n")
        r = run(tpx, folder, ["{in.asm", "}out.asm"])
        checks.equal("planted names: exit code", 0, r.returncode)
        checks.equal("planted names: output", program.output_bytes(), folder.read("out.asm"))
        checks.equal("planted names: the link target", b"not to be written\r\n", folder.read("victim"))
        checks.equal("planted names: the other file", b"another run's file\r\n",
                     folder.read("$TPXTMP$.002"))
        for n in (1, 3, 4):
            checks.true("planted names: link %d kept" % n,
                        os.path.islink(folder.file("$TPXTMP$.%03d" % n)))
        checks.equal("planted names: files left",
                     ["$TPXTMP$.001", "$TPXTMP$.002", "$TPXTMP$.003", "$TPXTMP$.004", "in.asm",
                      "out.asm", "victim"], folder.names())
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
