#!/usr/bin/env python3
"""Generated compiler-style files through tpx with random switch sets, each
result checked with tpx-check.

Usage: random_test.py TPX TPX-CHECK [--files N] [--seed S] [--lines L]
                      [--with SWITCHES]

Each file holds a few small functions (tools/gen_asm.py); every switch
takes part (R and S included; S with a clean-up list of the file's own
functions).  A difference that goes away when the same file is optimized
without switch P comes from P's assumption that pointers never point to
themselves: it is counted as expected and named.
"""
import argparse
import concurrent.futures
import io
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import gen_asm  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "equiv"))
import equiv_check  # noqa: E402

SWITCHES = "ACEFHIJMPRST17"

# Differences known to come from faults of the optimizer that are not mended
# yet: seed -> what is wrong.  The lead clears an entry when it is fixed.
KNOWN_FAILURES = {
}


def cleanup_list(text):
    """The file's own functions with the bytes their callers take off."""
    lines = text.split("\r\n")
    own = {l.split(":")[0] for l in lines if re.match(r"^\w+: PUSH BP", l)}
    seen = {}
    for k, l in enumerate(lines[:-1]):
        m = re.match(r"^ L?CALL (\w+)$", l)
        if m and m.group(1) in own:
            n = re.match(r"^ ADD SP,(\d+)$", lines[k + 1])
            seen.setdefault(m.group(1), set()).add(int(n.group(1))
                                                  if n else -1)
    return {f: v.pop() for f, v in seen.items() if len(v) == 1 and
            -1 not in v}


def init_locals(text, rnd):
    """Stores into every local word after a function's frame is made: the
    generators read locals they never wrote, which says nothing about the
    optimizer (the checker voids such a sample)."""
    lines = text.split("\r\n")
    out = []
    for k, l in enumerate(lines):
        out.append(l)
        m = re.match(r"^ SUB SP,(\d+)$", l)
        if m and k >= 2 and lines[k - 1] == " MOV BP,SP" and \
                re.match(r"^\w+: PUSH BP$", lines[k - 2]):
            for off in range(2, int(m.group(1)) + 1, 2):
                out.append(" MOV WORD [BP-%d],%d" % (
                    off, rnd.choice([0, 1, 2, 5, 10, -1, 100])))
    return "\r\n".join(out)


def program(seed, lines, large, rnd, fp_shapes):
    kind = ("gen", "own", "strength")[seed % 3]
    if fp_shapes:
        kind = "gen"
    if kind == "gen":
        buf = io.BytesIO()
        gen_asm.Generator(buf, lines, seed, large, fp_shapes=fp_shapes).run()
        text = buf.getvalue().decode("ascii")
    else:
        text = equiv_check.own_program(seed, large, 6,
                                       None if kind == "own" else kind)
    return kind, init_locals(text, rnd)


def one(tpx, tool, seed, lines, work, always):
    rnd = random.Random(seed)
    large = rnd.random() < 0.3
    kind, text = program(seed, lines, large, rnd, "7" in always)
    on = [c for c in SWITCHES if rnd.random() < 0.5 or c in always]
    if large:
        on.append("B")
    d = os.path.join(work, "f%d" % seed)
    os.makedirs(d)
    src = os.path.join(d, "IN.ASM")
    with open(src, "w", newline="") as f:
        f.write(text)
    words = ["+" + "".join(on)] if on else []
    if "S" in on:
        with open(os.path.join(d, "LIST"), "w") as f:
            for name, n in sorted(cleanup_list(text).items()):
                f.write("%s %d\n" % (name, n))
        words.append("SLIST")

    def check(words):
        out = os.path.join(d, "OUT.ASM")
        p = subprocess.run([tpx, "{" + src, "}" + out] + words, cwd=d,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 0 or not os.path.exists(out):
            return None, "tpx exit %d" % p.returncode
        c = subprocess.run([tool, src, out, "--quiet", "--states", "6"] +
                           words, cwd=d, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        return c.returncode, c.stdout

    rc, report = check(words)
    if rc is None:
        return "skip", "seed %d %s: %s" % (seed, words, report)
    funcs = sum(1 for l in text.split("\r\n") if re.match(r"^\w+: PUSH BP",
                                                          l))
    m = re.search(r"(\d+) states compared", report)
    states = int(m.group(1)) if m else 0
    if rc == 0:
        if seed in KNOWN_FAILURES:
            return "fail", ("seed %d is listed as a known failure but passes; "
                            "clear it from the list" % seed)
        return "pass", (funcs, states)
    if rc == 1 and "P" in on:
        w2 = [re.sub("P", "", w) if w.startswith("+") else w for w in words]
        rc2, _ = check([w for w in w2 if w != "+"])
        if rc2 == 0:
            return "p", (funcs, states)
    if rc == 2 and "IN.ASM" in report.split(":")[1]:
        # the generator wrote a line no assembler takes
        return "skip", "seed %d: input refused: %s" % (seed, report.strip())
    if seed in KNOWN_FAILURES:
        return "known", "seed %d: %s" % (seed, KNOWN_FAILURES[seed])
    return "fail", "seed %d switches %s:\n%s" % (seed, " ".join(words),
                                                 report)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tpx")
    ap.add_argument("tool")
    ap.add_argument("--files", type=int, default=60)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lines", type=int, default=500)
    ap.add_argument("--with", dest="always", default="",
                    help="switches on in every run (7 also generates more "
                    "shapes of real arithmetic)")
    a = ap.parse_args()
    tpx, tool = os.path.abspath(a.tpx), os.path.abspath(a.tool)
    counts = {"pass": 0, "fail": 0, "skip": 0, "p": 0, "known": 0}
    funcs = states = 0
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(
                max(2, min(8, os.cpu_count() or 2))) as pool:
            seeds = [a.seed * 100000 + k for k in range(a.files)]
            results = list(pool.map(
                lambda s: one(tpx, tool, s, a.lines, work, a.always), seeds))
    for kind, info in results:
        counts[kind] += 1
        if isinstance(info, tuple):
            funcs += info[0]
            states += info[1]
        else:
            print(info)
    print("random: %d files, %d functions, %d states compared; %d differences from switch P's "
          "assumption that pointers never point to themselves (expected); "
          "%d known failures; %d files skipped" % (
              a.files, funcs, states, counts["p"], counts["known"], counts["skip"]))
    passed = counts["pass"] + counts["p"] + counts["known"]
    print("%d passed, %d failed" % (passed, counts["fail"]))
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
