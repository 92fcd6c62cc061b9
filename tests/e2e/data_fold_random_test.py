#!/usr/bin/env python3
"""Random data segments through the real executable: every label must still
address the bytes it addressed before folding and alignment.

Each program is a data part only: string constants built from a small
alphabet (so that many are duplicates or ends of others), reals from a few
words, other labelled and unlabelled data, segment lines, PUBLIC lines and
comments, with now and then a string whose bytes depend on the assembler
(a doubled quote, double quotes, an empty string, an expression, a DUP).
It runs with switches F, T, C and none of them.  For the input and the
output the byte image of each group of lines (the data segment, and all
other lines) is laid out, by a model of DB/DW/DQ/RB/RW/EQU and, where nasm
is installed, by nasm as well.  Checked:

- every label of the input addresses, in the output, the same bytes in the
  same group (a folded label through its EQU);
- the summary's data field is the number of bytes the images shrank by;
- lines are only ever replaced by "label EQU ..." (switch F, data segment),
  kept as a comment before it (switch C), or preceded by the alignment line
  (switch T);
- with switch T every labelled line that is neither a DB line, an RB of an
  odd count nor a folded line starts at an even offset of its group, up to
  the first line of the group whose bytes depend on the assembler, and
  after that line nothing of the group is aligned.

Usage: data_fold_random_test.py TPX [--count N] [--seed S]
"""
import os
import random
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import Checks, Folder, crlf, run  # noqa: E402

ALIGNMENT = " DB 0 ; {TPX: Even address alignment}"
DUPLICATE = ";     Duplicate string or real -->"
SWITCH_SETS = [["+F"], ["+F", "+T"], ["+F", "+C", "+T"], ["+T"], []]


# ---- the programs -----------------------------------------------------------

class Generator:
    def __init__(self, rng, with_dup):
        self.rng = rng
        self.with_dup = with_dup
        self.number = 0
        self.uncertain = set()  # lines whose bytes depend on the assembler

    def name(self, form):
        self.number += 1
        return form % self.number

    def quoted(self):
        r = self.rng
        text = "".join(r.choice("aab,;\"") if r.random() < 0.2 else r.choice("ab")
                       for _ in range(r.randint(1, 4)))
        return "'" + text + "'"

    def uncertain_item(self):
        forms = ["'x''y'", "'''a'", '"ab"', "''", "'a'+1"]
        if self.with_dup:
            forms.append("2 DUP(5)")
        return self.rng.choice(forms)

    def string_list(self):
        r = self.rng
        items = []
        for _ in range(r.choice([0, 1, 1, 1, 2, 2, 3])):
            items.append(self.quoted() if r.random() < 0.7 else r.choice(["5", "15", "7", "0FH", "0"]))
        uncertain = r.random() < 0.05
        if uncertain:
            items.insert(r.randint(0, len(items)), self.uncertain_item())
        return ",".join(items + ["0"]), uncertain

    def line(self):
        r = self.rng
        k = r.random()
        if k < 0.45:
            items, uncertain = self.string_list()
            line = self.name("__%d") + " DB " + items
            if r.random() < 0.03:
                line += " "
            if uncertain:
                self.uncertain.add(line)
            return line
        if k < 0.60:
            words = ",".join(r.choice(["0000H", "3FF0H", "4000H"]) for _ in range(4))
            return self.name("_F%d") + " DW " + words
        if k < 0.93:
            return r.choice([
                lambda: self.name("_x%d_") + " DB 1",
                lambda: self.name("_x%d_") + " DB 1,2",
                lambda: self.name("_x%d_") + " DB 'odd'",
                lambda: self.name("_x%d_") + " DW 5",
                lambda: self.name("_x%d_") + " DW 1,2,3",
                lambda: self.name("_x%d_") + " DQ 0",
                lambda: self.name("_x%d_") + " RB %d" % r.randint(1, 4),
                lambda: self.name("_x%d_") + " RW 2",
                lambda: " RB %d" % r.randint(1, 3),
                lambda: " DB 3",
                lambda: " DW 1",
                lambda: self.name("_t%d_") + " EQU 5",
                lambda: self.name("_y%d_"),
                lambda: " PUBLIC _x1_",
                lambda: "; a comment, 'quoted'",
            ])()
        return r.choice([" DSEG", " ESEG"])

    def program(self):
        r = self.rng
        lines = [" DSEG"] if r.random() < 0.8 else []
        for _ in range(r.randint(5, 120)):
            lines.append(self.line())
        return lines


# ---- the byte image ---------------------------------------------------------

def split_items(text):
    items, start, quote = [], 0, None
    for i, c in enumerate(text):
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == ",":
            items.append(text[start:i])
            start = i + 1
        elif c == ";":
            return items + [text[start:i]]
    return items + [text[start:]]


def number(text):
    text = text.strip()
    if text.endswith("H"):
        return int(text[:-1], 16)
    return int(text)


def item_bytes(item):
    item = item.strip()
    m = re.fullmatch(r"(\d+) DUP\((.*)\)", item)
    if m:
        return item_bytes(m.group(2)) * int(m.group(1))
    m = re.fullmatch(r"'(.)'\+(\d+)", item)
    if m:
        return bytes([(ord(m.group(1)) + int(m.group(2))) & 0xFF])
    for q in "'\"":
        if len(item) >= 2 and item[0] == q and item[-1] == q:
            return item[1:-1].replace(q + q, q).encode("latin-1")
    return bytes([number(item) & 0xFF])


def split_line(line):
    """(label, directive, list) of a data line."""
    label, _, rest = line.partition(" ")
    rest = rest.lstrip(" ")
    directive, _, args = rest.partition(" ")
    return label, directive, args


def line_bytes(directive, args):
    if directive == "DB":
        return b"".join(item_bytes(i) for i in split_items(args))
    if directive == "DW":
        return b"".join((number(i) & 0xFFFF).to_bytes(2, "little") for i in split_items(args))
    if directive == "DQ":
        return b"".join(number(i).to_bytes(8, "little") for i in split_items(args))
    if directive == "RB":
        return bytes(number(args))
    if directive == "RW":
        return bytes(2 * number(args))
    return b""


class Layout:
    """Where each line and label of a data part lies: group "D" is the data
    segment, group "O" all other lines."""

    def __init__(self, lines):
        self.image = {"D": bytearray(), "O": bytearray()}
        self.labels = {}   # label -> (group, offset, size)
        self.aliases = {}  # label -> (group, expression)
        self.placed = []   # (line, group, offset) of every line
        group = "O"
        for line in lines:
            label, directive, args = split_line(line)
            if line.startswith(";"):
                self.placed.append((line, group, len(self.image[group])))
                continue
            if directive.startswith("DSEG"):
                group = "D"
            elif directive.startswith("ESEG"):
                group = "O"
            offset = len(self.image[group])
            self.placed.append((line, group, offset))
            data = line_bytes(directive, args)
            if label and directive == "EQU":
                self.aliases[label] = (group, args)
            elif label:
                self.labels[label] = (group, offset, len(data))
            self.image[group] += data

    def address(self, label):
        if label in self.labels:
            group, offset, _ = self.labels[label]
            return group, offset
        if label in self.aliases:
            group, expression = self.aliases[label]
            target, _, plus = expression.partition("+")
            if target not in self.labels:
                return None
            tgroup, offset, _ = self.labels[target]
            return tgroup, offset + (int(plus) if plus else 0)
        return None

    def size(self):
        return len(self.image["D"]) + len(self.image["O"])


# ---- the same with nasm -----------------------------------------------------

def nasm_group(nasm, folder, lines, group, labels, tag):
    """Assembles the lines of one group; returns (image, {label: offset},
    [offset of each marker]).  Every line is preceded by a marker label, so
    that the extent of each line is known from nasm's own layout."""
    source, current, index = [], "O", 0
    for line in lines:
        label, directive, args = split_line(line)
        if directive.startswith("DSEG"):
            current = "D"
        elif directive.startswith("ESEG"):
            current = "O"
        if current != group or line.startswith(";") or directive in ("DSEG", "ESEG", "PUBLIC"):
            continue
        source.append("tpxmark_%d:" % index)
        index += 1
        if not directive:
            source.append(label + ":")
        elif directive in ("RB", "RW"):
            unit = "db" if directive == "RB" else "dw"
            source.append("%s times %d %s 0" % (label, number(args), unit))
        else:
            source.append(line)
    source.append("tpxmark_%d:" % index)
    names = ["tpxmark_%d" % i for i in range(index + 1)] + labels
    source.append("tpxtable: dw " + ",".join(names) if names else "tpxtable:")
    path = folder.file(tag + ".asm")
    with open(path, "w") as f:
        f.write("\n".join(source) + "\n")
    out = folder.file(tag + ".bin")
    r = subprocess.run([nasm, "-f", "bin", "-w-all", "-o", out, path], capture_output=True)
    if r.returncode != 0:
        raise RuntimeError("nasm failed on %s: %s" % (tag, r.stderr.decode()))
    data = folder.read(tag + ".bin")
    body = data[: len(data) - 2 * len(names)]
    table = [int.from_bytes(data[len(body) + 2 * i: len(body) + 2 * i + 2], "little")
             for i in range(len(names))]
    marks = table[: index + 1]
    return body, dict(zip(labels, table[index + 1:])), marks


# ---- the checks -------------------------------------------------------------

def data_part(output):
    lines = output.decode("latin-1").split("\r\n")
    return lines[: lines.index(" CSEG")]


def summary_data(console):
    m = re.search(rb"code +(-?\d+) data", console)
    return int(m.group(1)) if m else None


def check_lines(checks, what, switches, source, output):
    """The output is the input with lines replaced by EQU lines, comments
    before them and alignment lines before labelled lines; returns the
    output without the comments and alignment lines."""
    kept = []
    for i, line in enumerate(output):
        if line == ALIGNMENT:
            checks.true("%s: alignment without T" % what, "+T" in switches)
            nxt = output[i + 1] if i + 1 < len(output) else ""
            checks.true("%s: alignment line before %r" % (what, nxt), nxt[:1] not in ("", " ", ";"))
            continue
        if line.startswith(DUPLICATE):
            checks.true("%s: duplicate comment without C" % what, "+C" in switches)
            folded = output[i + 1] if i + 1 < len(output) else ""
            checks.true("%s: comment %r not before the EQU of its label" % (what, line),
                        folded.startswith(line[len(DUPLICATE):].split(" ")[0] + " EQU "))
            continue
        kept.append(line)
    checks.equal("%s: line count" % what, len(source), len(kept))
    for before, after in zip(source, kept):
        if before == after:
            continue
        label = before.split(" ")[0]
        checks.true("%s: %r became %r" % (what, before, after),
                    "+F" in switches and after.startswith(label + " EQU ") and
                    re.match(r"(__|_F)\d* D[BW] ", before) is not None)
    return kept


def check_labels(checks, what, before, after):
    for label, (group, offset, size) in before.labels.items():
        place = after.address(label)
        if place is None:
            checks.true("%s: label %s lost" % (what, label), False)
            continue
        g, o = place
        checks.true("%s: %s moved to the other group" % (what, label), g == group)
        want = bytes(before.image[group][offset: offset + size])
        got = bytes(after.image[g][o: o + size])
        checks.true("%s: %s addresses %r, was %r" % (what, label, got, want), want == got)


def check_alignment(checks, what, layout, uncertain, folded):
    unknown = set()
    for line, group, offset in layout.placed:
        if line in uncertain:
            unknown.add(group)
        checks.true("%s: aligned where the parity is unknown" % what,
                    not (line == ALIGNMENT and group in unknown))
        label, directive, args = split_line(line)
        if not label or line.startswith(";") or label in folded or group in unknown:
            continue
        if directive == "DB" or (directive == "RB" and number(args) % 2 == 1):
            continue
        checks.true("%s: %r at odd offset %d" % (what, line, offset), offset % 2 == 0)


def check_nasm(checks, what, nasm, folder, source, output, before):
    for group in ("D", "O"):
        labels = [l for l, (g, _, size) in before.labels.items() if g == group and size > 0]
        image_in, at_in, marks = nasm_group(nasm, folder, source, group, labels, "in" + group)
        image_out, at_out, _ = nasm_group(nasm, folder, output, group, labels, "out" + group)
        extent = {}
        # The extent of a label is that of its line in nasm's layout of the input.
        starts = sorted(set(marks))
        for label in labels:
            start = at_in[label]
            later = [m for m in starts if m > start]
            extent[label] = (later[0] if later else len(image_in)) - start
        for label in labels:
            a, b, n = at_in[label], at_out[label], extent[label]
            checks.true("%s (nasm): %s addresses %r, was %r" % (what, label, image_out[b:b + n],
                                                                 image_in[a:a + n]),
                        image_in[a:a + n] == image_out[b:b + n])


def main():
    args = sys.argv[1:]
    tpx = os.path.abspath(args[0])
    count, seed = 60, 17
    if "--count" in args:
        count = int(args[args.index("--count") + 1])
    if "--seed" in args:
        seed = int(args[args.index("--seed") + 1])
    nasm = shutil.which("nasm")
    rng = random.Random(seed)
    checks = Checks("data folding, random")
    folds = offset_folds = alignments = 0
    with Folder() as folder:
        for n in range(count):
            gen = Generator(rng, with_dup=nasm is None or n % 2 == 0)
            source = gen.program()
            before = Layout(source)
            folder.write("in.asm", crlf(source))
            for switches in SWITCH_SETS:
                what = "program %d %s" % (n, " ".join(switches) or "(no switch)")
                r = run(tpx, folder, ["{in.asm", "}out.asm"] + switches)
                checks.equal("%s: exit code" % what, 0, r.returncode)
                if r.returncode != 0:
                    continue
                output = data_part(folder.read("out.asm"))
                kept = check_lines(checks, what, switches, source, output)
                shown = [l for l in output if not l.startswith(DUPLICATE)]
                after = Layout(shown)
                check_labels(checks, what, before, after)
                checks.equal("%s: data saved" % what, before.size() - after.size(),
                             summary_data(r.stdout))
                folded = {b.split(" ")[0] for b, a in zip(source, kept) if b != a}
                folds += len(folded)
                offset_folds += sum(1 for a in kept if re.search(r" EQU \S+\+\d+$", a))
                alignments += output.count(ALIGNMENT)
                if "+T" in switches:
                    check_alignment(checks, what, after, gen.uncertain, folded)
                if nasm and not gen.with_dup:
                    check_nasm(checks, what, nasm, folder, source, shown, before)
                if checks.failures:
                    print("\n".join(source))
                    return checks.finish()
    # The programs are only a test when they fold and align.
    checks.true("no string was folded onto the end of another", offset_folds > 0)
    checks.true("hardly anything folded (%d)" % folds, folds > count)
    checks.true("nothing aligned", alignments > 0)
    print("%d programs: %d folds (%d at an offset), %d alignment lines%s" %
          (count, folds, offset_folds, alignments, ", checked by nasm too" if nasm else ""))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
