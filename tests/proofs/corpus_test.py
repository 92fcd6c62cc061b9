#!/usr/bin/env python3
"""Every rewrite tpx makes on the golden inputs and on generated files,
proved with tpx-prove; a refuted rewrite fails the test.

Usage: corpus_test.py TPX-PROVE GOLDEN-DIR [--seeds N] [--lines L]
                      [--jobs J] [--table]

The golden inputs run with their own switches.  The generated files
(tools/gen_asm.py, small and large model, and the differential check's own
generator) run with every switch set the goldens use and a few random
ones.  The list-file switch S is left out of the generated runs (it needs a
clean-up list of the file's functions).  --table prints the results by rule
over the generated files.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import gen_asm  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "equiv"))
import equiv_check  # noqa: E402

# Refutations of rewrites the optimizer makes that are not mended yet, by
# shape: (rule, pattern of the windows "before  =>  after", what differs)
# -> what is wrong.  The lead clears an entry when the rule is fixed (or
# when the facts the recorder gives are enough for its proof).
KNOWN_FAILURES = [
    ("Instruction replaced|Instructions combined", r"REP MOVSB", r"^memory$",
     "REP MOVSB of a known count made word moves: the bytes differ where "
     "the source and destination overlap by one byte"),
    ("Instruction replaced", r"^LES \w+,DWORD [^/]* / PUSH ES / PUSH ", r"^memory$",
     "LES / PUSH ES / PUSH r split into two loads and pushes: the first push "
     "may write over the pointer when the stack and the data overlap (the "
     "proof assumes nothing of where the stack lies)"),
    ("Instructions combined", r"PUSH .* / POP ", r"^(AX|DX|DI)$",
     "PUSH/POP pairing: a push, or a store between the push and the pop, may "
     "write over the word the pairing loads instead (a BP operand or a data "
     "name): the proof assumes nothing of where the frame, the stack and "
     "the data lie"),
]

CASE_FILES = {"in.asm", "args", "env", "out.asm", "console.txt", "rc", "modes"}
REFUTED = re.compile(r"^(.*?): (.*): refuted")
UNKNOWN = re.compile(r"^(.*?): (.*): unknown")
RULE_LINE = re.compile(r"^  (.*): (\d+) proved, (\d+) refuted, (\d+) not encodable, (\d+) unknown$")
REASON = re.compile(r"^.*?: (.*): not encodable \((.*)\)$")


def known_failure(rule, block):
    """The explanation of a known refutation, or None."""
    windows = block[1].strip() if len(block) > 1 else ""
    differs = next((l.split("differs:", 1)[1].strip() for l in block if "differs:" in l), "")
    for r, pattern, what, why in KNOWN_FAILURES:
        if re.fullmatch(r, rule) and re.search(pattern, windows) and \
                all(re.search(what, d.strip()) for d in differs.split(",")):
            return why
    return None


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [l.strip() for l in f.read().splitlines() if l.strip()]


def run_prove(prove, folder, words, env=None):
    e = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    e.update(env or {})
    p = subprocess.run([prove, "IN.ASM", *words], cwd=folder, env=e,
                       capture_output=True, text=True, timeout=600)
    return p.returncode, p.stdout, p.stderr


def golden_jobs(golden):
    for group in sorted(os.listdir(golden)):
        gdir = os.path.join(golden, group)
        if not os.path.isdir(gdir):
            continue
        for case in sorted(os.listdir(gdir)):
            cdir = os.path.join(gdir, case)
            if os.path.exists(os.path.join(cdir, "in.asm")):
                yield "golden", f"{group}/{case}", cdir


def switch_sets(golden):
    """The switch words of every golden case (list-file words left out)."""
    sets = set()
    for _, _, cdir in golden_jobs(golden):
        words = tuple(w for w in lines_of(os.path.join(cdir, "args"))
                      if w[0] in "+-")
        sets.add(words)
    return sorted(sets)


def prove_golden(prove, cdir, work):
    d = tempfile.mkdtemp(dir=work)
    for name in os.listdir(cdir):
        if os.path.isfile(os.path.join(cdir, name)) and name not in CASE_FILES - {"in.asm"}:
            shutil.copy(os.path.join(cdir, name), os.path.join(d, name))
    os.rename(os.path.join(d, "in.asm"), os.path.join(d, "IN.ASM"))
    env = dict(l.split("=", 1) for l in lines_of(os.path.join(cdir, "env")) if "=" in l)
    words = lines_of(os.path.join(cdir, "args"))
    expected_rc = int((lines_of(os.path.join(cdir, "rc")) or ["0"])[0])
    rc, out, err = run_prove(prove, d, words, env)
    shutil.rmtree(d, ignore_errors=True)
    # A case where tpx itself stops with an error is a usage error here.
    ok_rc = {0, 1} if expected_rc in (0, 255) else {0, 1, 2}
    return words, rc, out, err, ok_rc


def generated_file(seed, lines):
    large = seed % 2 == 0
    if seed % 3 == 0:
        return large, equiv_check.own_program(seed, large, 6)
    return large, gen_asm.generate(lines, seed, large).decode("ascii")


def prove_generated(prove, seed, lines, words, work):
    large, text = generated_file(seed, lines)
    d = tempfile.mkdtemp(dir=work)
    with open(os.path.join(d, "IN.ASM"), "w", newline="") as f:
        f.write(text)
    if large:
        words = list(words) + ["+B"]
    rc, out, err = run_prove(prove, d, list(words))
    shutil.rmtree(d, ignore_errors=True)
    return list(words), rc, out, err, {0, 1}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("prove")
    ap.add_argument("golden")
    ap.add_argument("--seeds", type=int, default=4)
    ap.add_argument("--lines", type=int, default=200)
    ap.add_argument("--random-sets", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--table", action="store_true")
    ap.add_argument("--show", type=int, default=20)
    a = ap.parse_args()
    prove = os.path.abspath(a.prove)

    rnd = random.Random(1)
    sets = switch_sets(a.golden)
    for _ in range(a.random_sets):
        on = "".join(c for c in "ACEFHIJMOPRT17" if rnd.random() < 0.5)
        sets.append(("+" + on,) if on else ())
    failures, known, unknown = [], [], []
    table = {}
    reasons = {}
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = {}
        for _, name, cdir in golden_jobs(a.golden):
            futures[pool.submit(prove_golden, prove, cdir, work)] = ("golden " + name, False)
        for seed in range(1, a.seeds + 1):
            for words in sets:
                futures[pool.submit(prove_generated, prove, seed, a.lines, words, work)] = \
                    ("seed %d" % seed, True)
        for fut in concurrent.futures.as_completed(futures):
            source, generated = futures[fut]
            words, rc, out, err, ok_rc = fut.result()
            what = "%s %s" % (source, " ".join(words))
            if rc not in ok_rc:
                failures.append("%s: tpx-prove exit code %d\n%s%s" % (what, rc, out[-2000:], err[-2000:]))
                continue
            lines = out.splitlines()
            for k, line in enumerate(lines):
                m = REFUTED.match(line)
                if m:
                    block = [line]
                    for more in lines[k + 1:]:
                        if not more.startswith("    "):
                            break
                        block.append(more)
                    why = known_failure(m.group(2), block)
                    (known if why else failures).append(
                        "%s: %s%s" % (what, "\n".join(block), "\n    known: " + why if why else ""))
                if UNKNOWN.match(line):
                    unknown.append("%s: %s" % (what, line))
                if generated:
                    m = RULE_LINE.match(line)
                    if m:
                        t = table.setdefault(m.group(1), [0, 0, 0, 0])
                        for i in range(4):
                            t[i] += int(m.group(i + 2))
                    m = REASON.match(line)
                    if m:
                        r = re.sub(r'"[^"]*"', '"..."', m.group(2))
                        reasons.setdefault(m.group(1), {}).setdefault(r, 0)
                        reasons[m.group(1)][r] += 1
    if a.table:
        print("%-32s %7s %7s %7s %7s" % ("rule", "proved", "refuted", "n.enc.", "unknown"))
        for rule, t in sorted(table.items()):
            print("%-32s %7d %7d %7d %7d" % (rule, *t))
        print()
        for rule, rs in sorted(reasons.items()):
            for r, n in sorted(rs.items(), key=lambda x: -x[1])[:4]:
                print("%-32s %5d  %s" % (rule, n, r))
    for k in known:
        print("known:", k.splitlines()[0], "--", k.splitlines()[-1].strip()[7:60])
    for u in unknown[:20]:
        print("unknown:", u)
    for f in failures[:a.show]:
        print("FAIL:", f)
    print("%d runs, %d refuted or failed, %d known, %d unknown" % (
        len(futures), len(failures), len(known), len(unknown)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
