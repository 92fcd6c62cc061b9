"""Helpers for the end-to-end scripts: run the real tpx executable in a
scratch folder, and build inputs whose output follows from a simple rule.

The inputs hold only lines that no optimisation touches: data lines, PUBLIC
lines, labels, directives and hand-written (lower-case) code.  For such an
input the output is the data part (every line outside the code segment, in
order), then the header (" CSEG", the two macro lines, the code segment's
PUBLIC lines), then the code lines unchanged.
"""
import os
import shutil
import subprocess
import sys
import tempfile

BANNER = b"TPX Optimizer   V3.06d\r\n"
SUMMARY = b"+O:                0%,0% code      0 data          0 calls\r\n"
HEADER = [" CSEG", "_CALL EQU CALL", "_RET EQU RET"]


def crlf(lines):
    return "".join(l + "\r\n" for l in lines).encode("latin-1")


class Program:
    """An input made of data lines, code-segment PUBLIC lines and code lines,
    interleaved in segments, with the output it must give."""

    def __init__(self, tag, data_lines, public_lines, code_lines, pieces=7):
        self.input_lines = []
        self.data, self.public, self.code = [], [], []
        for p in range(pieces):
            d = data_lines[p::pieces]
            pub = public_lines[p::pieces]
            c = code_lines[p::pieces]
            self.input_lines += [" DSEG"] + d + [" CSEG"] + pub + c
            self.data += [" DSEG"] + d
            self.public += pub
            self.code += c
        self.tag = tag

    def input_bytes(self):
        return crlf(self.input_lines)

    def output_bytes(self):
        return crlf(self.data + HEADER + self.public + self.code)


def make_program(tag, data_count, public_count, function_count):
    """A program large enough to overflow every buffer it passes through."""
    data = ["_%s_d%d_ DW %d,%d ; word %d" % (tag, i, i, i * 3, i) for i in range(data_count)]
    data += ["_%s_s%d_ DB 'text %d',0" % (tag, i, i) for i in range(data_count // 4)]
    public = [" PUBLIC %s_f%d_" % (tag, i) for i in range(public_count)]
    code = []
    for i in range(function_count):
        code += ["%s_f%d_:" % (tag, i),
                 " mov ax,word [bp+%d]" % (i % 64),
                 " add ax,%d" % i,
                 " EVEN",
                 " jmp %s_f%d_" % (tag, (i + 1) % function_count),
                 "%s_l%d_: db %d,%d" % (tag, i, i % 256, (i * 7) % 256)]
    return Program(tag, data, public, code)


class Folder:
    """A scratch folder, removed at the end."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tpx-e2e-")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def read(self, name):
        """The file's bytes, or None when there is no such file."""
        try:
            with open(self.file(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def names(self):
        return sorted(os.listdir(self.path))


def run(tpx, folder, args, stdin=None, env=None, limit=None, timeout=120):
    """Runs tpx in the folder; returns the completed process."""
    def preexec():
        if limit is not None:
            import resource
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            environment[name] = os.environ[name]
    environment.update(env or {})
    return subprocess.run([tpx] + args, cwd=folder.path, env=environment,
                          stdin=stdin if stdin is not None else subprocess.DEVNULL,
                          capture_output=True, timeout=timeout,
                          preexec_fn=preexec)


class Checks:
    """Collects failures and reports them at the end."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def equal(self, what, expected, actual):
        if expected != actual:
            self.failures.append("%s: expected %s, got %s" % (what, short(expected), short(actual)))

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)

    def finish(self):
        if self.failures:
            print("%s failed:" % self.name)
            for f in self.failures:
                print("  " + f)
            return 1
        print("%s: all checks passed" % self.name)
        return 0


def short(value):
    """A value for a report: long texts shown around their first difference."""
    text = repr(value)
    return text if len(text) < 300 else text[:140] + " ... " + text[-140:] + " (%d long)" % len(value)


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n if len(a) != len(b) else -1
