#!/usr/bin/env python3
"""The output file is replaced only by a complete output.

- A run that fails while writing (a file-size limit) exits with 255 and the
  file report, and leaves the previous output untouched, or the input when
  it was also the output; the unfinished file is gone.
- A temporary file that cannot be written stops the run the same way.
- An output in a missing folder is reported as a missing path.
- A successful run replaces the file whole, keeps its permissions, writes
  through a symbolic link to the file it names, and writes straight into an
  output that is no regular file (a pipe)."""
import os
import stat
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import BANNER, SUMMARY, Checks, Folder, Program, run  # noqa: E402


def program(code_functions, data_lines):
    """Code of about 40 bytes a function; the data stays under 1 KB unless
    asked for more."""
    data = ["_x%d_ DW %d" % (i, i) for i in range(data_lines)]
    code = []
    for i in range(code_functions):
        code += ["f%d_:" % i, " mov ax,%d" % i, " ret"]
    return Program("p", data, [" PUBLIC main_"], code, pieces=1)


def report(message, name, number, text):
    return BANNER + ("\r\n*** %s%s Error #%d (%s) ***\r\n\a" % (message, name, number, text)).encode()


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("output replacement")
    # About 40 KB of output: it stays in the 63 KB output buffer and is
    # written by one call, which the limit cuts at 20 KB.
    big = program(1200, 10)
    checks.true("the output is larger than the limit", len(big.output_bytes()) > 30000)
    limit = 20 * 1024
    with Folder() as folder:
        folder.write("prog.asm", big.input_bytes())
        folder.write("out.asm", b"previous output\r\n")
        r = run(tpx, folder, ["{prog.asm", "}out.asm"], limit=limit)
        checks.equal("size limit: exit code", 255, r.returncode)
        checks.equal("size limit: report", report("Error writing output file: ", "out.asm", 0,
                                                  "Disk full"), r.stdout)
        checks.equal("size limit: previous output", b"previous output\r\n", folder.read("out.asm"))
        checks.equal("size limit: files left", ["out.asm", "prog.asm"], folder.names())

        r = run(tpx, folder, ["{prog.asm", "}prog.asm"], limit=limit)
        checks.equal("in place: exit code", 255, r.returncode)
        checks.equal("in place: report", report("Error writing output file: ", "prog.asm", 0,
                                                "Disk full"), r.stdout)
        checks.equal("in place: the input", big.input_bytes(), folder.read("prog.asm"))
        checks.equal("in place: files left", ["out.asm", "prog.asm"], folder.names())

    with Folder() as folder:
        # The data stream (1 KB) spills: its second full buffer finds no room.
        spilling = program(10, 200)
        folder.write("prog.asm", spilling.input_bytes())
        folder.write("out.asm", b"previous output\r\n")
        r = run(tpx, folder, ["{prog.asm", "}out.asm"], limit=1024)
        checks.equal("temporary file: exit code", 255, r.returncode)
        checks.equal("temporary file: report", report("Error writing output file: ", "$TPXTMP$.004", 0,
                                                      "Disk full"), r.stdout)
        checks.equal("temporary file: previous output", b"previous output\r\n",
                     folder.read("out.asm"))

    with Folder() as folder:
        small = program(3, 3)
        folder.write("prog.asm", small.input_bytes())
        r = run(tpx, folder, ["{prog.asm", "}nowhere/out.asm"])
        checks.equal("missing folder: exit code", 255, r.returncode)
        checks.equal("missing folder: report", report("Error creating output file: ", "nowhere/out.asm",
                                                      3, "Path not found"), r.stdout)
        checks.equal("missing folder: files left", ["prog.asm"], folder.names())

        folder.write("out.asm", b"old and longer than the new output " * 100)
        os.chmod(folder.file("out.asm"), 0o640)
        r = run(tpx, folder, ["{prog.asm", "}out.asm"])
        checks.equal("replaced: exit code", 0, r.returncode)
        checks.equal("replaced: console", BANNER + SUMMARY, r.stdout)
        checks.equal("replaced: output", small.output_bytes(), folder.read("out.asm"))
        checks.equal("replaced: permissions", 0o640, stat.S_IMODE(os.stat(folder.file("out.asm")).st_mode))

        os.mkdir(folder.file("real"))
        folder.write("real/target.asm", b"old\r\n")
        os.symlink("real/target.asm", folder.file("link.asm"))
        r = run(tpx, folder, ["{prog.asm", "}link.asm"])
        checks.equal("link: exit code", 0, r.returncode)
        checks.true("link: still a link", os.path.islink(folder.file("link.asm")))
        checks.equal("link: the file it names", small.output_bytes(), folder.read("real/target.asm"))
        checks.equal("link: files left", ["link.asm", "out.asm", "prog.asm", "real"], folder.names())
        checks.equal("link: files beside the target", ["target.asm"],
                     sorted(os.listdir(folder.file("real"))))

        os.mkfifo(folder.file("pipe"))
        received = []

        def drain():
            with open(folder.file("pipe"), "rb") as f:
                received.append(f.read())
        reader = threading.Thread(target=drain)
        reader.start()
        r = run(tpx, folder, ["{prog.asm", "}pipe"])
        reader.join(timeout=60)
        checks.equal("pipe: exit code", 0, r.returncode)
        checks.equal("pipe: output", [small.output_bytes()], received)
        checks.true("pipe: still a pipe", stat.S_ISFIFO(os.lstat(folder.file("pipe")).st_mode))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
