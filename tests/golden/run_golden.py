#!/usr/bin/env python3
"""Runs one golden case through the real tpx executable.

A case is a folder holding:
  in.asm        the input
  args          optional: the switch words, one per line
  env           optional: environment entries NAME=value, one per line
  out.asm       the expected output file
  console.txt   optional: the expected console text
  rc            optional: the expected exit code (default 0)
  modes         optional: "file", "stdio" or both (default both)
Any other file of the case (a stack clean-up list, say) is copied beside
in.asm into the folder where the program runs.

Expected files are written with LF line ends; the program's CR LF ends are
checked and then compared as LF.  "file" mode runs `tpx {in }out args` and
reads the console from stdout; "stdio" mode runs `tpx args < in` and reads
the output from stdout and the console from stderr.
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def lines_of(path):
    data = read(path)
    if data is None:
        return []
    return [l for l in data.decode("latin-1").split("\n") if l != ""]


def normal(data, what, problems):
    # Every line end the program writes is CR LF.
    stripped = data.replace(b"\r\n", b"")
    if b"\n" in stripped:
        problems.append(f"{what}: a line end without CR")
    return data.replace(b"\r\n", b"\n")


def compare(what, expected, actual, problems):
    if expected == actual:
        return
    diff = difflib.unified_diff(
        expected.decode("latin-1").splitlines(keepends=True),
        actual.decode("latin-1").splitlines(keepends=True),
        f"expected {what}", f"actual {what}")
    problems.append("".join(diff) or f"{what} differs")


CASE_FILES = {"in.asm", "args", "env", "out.asm", "console.txt", "rc", "modes"}


def main():
    tpx, case = sys.argv[1], sys.argv[2]
    args = lines_of(os.path.join(case, "args"))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    for entry in lines_of(os.path.join(case, "env")):
        name, _, value = entry.partition("=")
        env[name] = value
    want_out = read(os.path.join(case, "out.asm"), b"")
    want_console = read(os.path.join(case, "console.txt"))
    want_rc = int((read(os.path.join(case, "rc"), b"0").decode()).strip() or 0)
    modes = (read(os.path.join(case, "modes"), b"file stdio").decode()).split()
    problems = []
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(case, "in.asm"), os.path.join(work, "in.asm"))
        extras = sorted(n for n in os.listdir(case)
                        if n not in CASE_FILES and os.path.isfile(os.path.join(case, n)))
        for name in extras:
            shutil.copy(os.path.join(case, name), os.path.join(work, name))
        if "file" in modes:
            r = subprocess.run([tpx, "{in.asm", "}out.asm"] + args, cwd=work, env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            if r.returncode != want_rc:
                problems.append(f"file mode: exit code {r.returncode}, expected {want_rc}")
            out = read(os.path.join(work, "out.asm"), b"")
            compare("output (file mode)", want_out, normal(out, "output", problems), problems)
            if want_console is not None:
                compare("console (file mode)", want_console,
                        normal(r.stdout, "console", problems), problems)
            if r.stderr:
                problems.append(f"file mode: unexpected stderr {r.stderr!r}")
            leftovers = [n for n in os.listdir(work)
                         if n not in ("in.asm", "out.asm") and n not in extras]
            if leftovers:
                problems.append(f"file mode: files left behind: {leftovers}")
        if "stdio" in modes:
            with open(os.path.join(work, "in.asm"), "rb") as f:
                r = subprocess.run([tpx] + args, cwd=work, env=env, stdin=f,
                                   capture_output=True, timeout=60)
            if r.returncode != want_rc:
                problems.append(f"stdio mode: exit code {r.returncode}, expected {want_rc}")
            compare("output (stdio mode)", want_out, normal(r.stdout, "output", problems), problems)
            if want_console is not None:
                compare("console (stdio mode)", want_console,
                        normal(r.stderr, "console", problems), problems)
    if problems:
        print(f"golden case {os.path.relpath(case, os.path.dirname(os.path.abspath(__file__)))} failed:")
        for p in problems:
            print(p)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
