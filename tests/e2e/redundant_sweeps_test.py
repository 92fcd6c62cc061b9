#!/usr/bin/env python3
"""Switch R on compiler-style files of many functions gives what the sweeps
over the block file give, followed step by step: the code part of the
output without R, put through a plain model of the sweeps (two windows of
64 lines, one block compared with every later block per sweep, sweeps until
nothing changes), must be the code part of the output with R, with and
without switch C."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from tpxrun import Checks, Folder, run  # noqa: E402
import gen_asm  # noqa: E402

REDUNDANT = ";        Redundant, eliminated -->"
WINDOW = 64


class Window:
    """A ring of 64 slots: [label number, annotated, text]."""

    def __init__(self, model):
        self.slots = []
        self.model = model

    def emit_oldest(self, out):
        label, annotated, text = self.slots.pop(0)
        if annotated and not self.model.comments:
            return
        if label:
            out.append("_TPX_%d:" % label)
        out.append((REDUNDANT if annotated else "") + text)

    def empty(self, out):
        while self.slots:
            self.emit_oldest(out)

    def read(self, source, spill):
        if len(self.slots) == WINDOW:
            self.emit_oldest(spill)
        line = source.read()
        if line is None:
            return None
        self.slots.append([0, False, line])
        if line[0] not in "; ":
            self.empty(spill)
        return line

    def tail(self):
        """Indexes of the lines that begin with a blank, newest first."""
        return [i for i in range(len(self.slots) - 1, -1, -1) if self.slots[i][2][0] != ";"]


class File:
    def __init__(self, lines=None):
        self.lines = lines or []
        self.at = 0

    def read(self):
        if self.at == len(self.lines):
            return None
        self.at += 1
        return self.lines[self.at - 1]


class Sweeps:
    def __init__(self, comments, label_number):
        self.comments = comments
        self.label_number = label_number
        self.targets = {}

    def count(self, name):
        self.targets[name] = self.targets[name] + 1 if name in self.targets else 0

    def common(self, a, b):
        n = 0
        for i, j in zip(a.tail(), b.tail()):
            x, y = a.slots[i][2], b.slots[j][2]
            if x[0] != " " or y[0] != " " or x != y:
                break
            n += 1
        return n

    def sweep(self, source, done, nxt):
        a, b = Window(self), Window(self)
        while True:
            line = a.read(source, done)
            if line is None:
                a.empty(done)
                return False
            if line[0] == " " and (line.startswith(" JMP") or line.startswith(" _RET")):
                if line.startswith(" JMP") and self.targets.get(line[5:], -1) == 0:
                    continue
                break
        end, key = line, line[1:3]
        while True:
            q = b.read(source, nxt)
            if q is None:
                break
            if q[0] == ";" or q[1:3] != key:
                continue
            n = self.common(a, b)
            if n < 2:
                continue
            for i in b.tail()[:n]:
                b.slots[i][1] = True
            b.empty(nxt)
            slot = a.slots[a.tail()[n - 1]]
            if not slot[0]:
                self.label_number += 1
                slot[0] = self.label_number
            nxt.append(" JMP _TPX_%d" % slot[0])
            self.count("_TPX_%d" % slot[0])
        if end.startswith(" JMP"):
            self.targets.pop(end[5:], None)
        a.empty(done)
        b.empty(nxt)
        return True

    def run(self, code):
        source, main, blocks = File(code), [], []
        a = Window(self)
        while True:
            line = a.read(source, main)
            if line is None:
                break
            if line.startswith(" JMP") or line.startswith(" _RET"):
                main.append(":TPX")
                a.empty(blocks)
                blocks.append(":TPX")
                if line.startswith(" JMP"):
                    self.count(line[5:])
            elif line.startswith(" J"):
                a.empty(main)
        a.empty(main)
        source, done = File(blocks), []
        while True:
            nxt = []
            if not self.sweep(source, done, nxt):
                break
            source = File(nxt)
        out, done = [], File(done)
        for line in main:
            if line != ":TPX":
                out.append(line)
                continue
            while True:
                d = done.read()
                if d is None or d == ":TPX":
                    break
                out.append(d)
        return out


def code_part(output):
    """The lines after the header (segment line, macro lines, PUBLIC lines)."""
    lines = [l for l in output.decode("latin-1").split("\r\n") if l]
    k = lines.index("_CALL EQU CALL") + 2
    while k < len(lines) and lines[k].startswith(" PUBLIC"):
        k += 1
    return lines[k:]


def first_difference(want, got):
    """Where two line lists first differ, with the lines around it."""
    k = next((i for i, (x, y) in enumerate(zip(want, got)) if x != y), min(len(want), len(got)))
    around = lambda ls: " / ".join(ls[max(k - 3, 0):k + 3])
    return "at line %d:\n    model: %s\n    tpx:   %s" % (k, around(want), around(got))


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("redundant-code sweeps")
    with Folder() as folder:
        for seed, lines in ((11, 6000), (12, 20000)):
            folder.write("in.asm", gen_asm.generate(lines, seed, False))
            for comments in ([], ["+C"]):
                what = "seed %d%s" % (seed, " +C" if comments else "")
                plain = run(tpx, folder, ["{in.asm", "}plain.asm"] + comments)
                swept = run(tpx, folder, ["{in.asm", "}swept.asm", "+R"] + comments)
                checks.equal(what + ": exit codes", (0, 0), (plain.returncode, swept.returncode))
                before = code_part(folder.read("plain.asm"))
                used = [int(n) for l in before for n in re.findall(r"_TPX_(\d+)", l)]
                want = Sweeps(bool(comments), max(used, default=0)).run(before)
                got = code_part(folder.read("swept.asm"))
                checks.true(what + ": R removed something", len(got) < len(before) or comments)
                checks.true(what + ": some tails shared", any(" JMP _TPX_" in l for l in got))
                checks.true(what + ": code part differs " + first_difference(want, got),
                            want == got)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
