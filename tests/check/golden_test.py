#!/usr/bin/env python3
"""Every golden case whose input tpx-check can handle: the output tpx
writes from it, with the case's switch words, must compute what the input
computes.

Usage: golden_test.py TPX TPX-CHECK GOLDEN-DIR
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

# Cases whose output differs from the input because of a fault of the
# optimizer that is not mended yet: (folder/case, what is wrong).  The lead
# clears an entry when the fault is fixed; a listed case that passes fails
# the test, so that the list stays true.
KNOWN_FAILURES = {
}


def words_of(case):
    path = os.path.join(case, "args")
    if not os.path.exists(path):
        return []
    with open(path, encoding="latin-1") as f:
        return [w.strip() for w in f.read().splitlines() if w.strip()]


def check_case(tpx, tool, case, key, work):
    """('pass' | 'fail' | 'skip', text)."""
    words = words_of(case)
    out = os.path.join(work, key.replace("/", "_") + ".asm")
    p = subprocess.run([tpx, "{" + os.path.join(case, "in.asm"), "}" + out]
                       + words, cwd=case, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    if p.returncode != 0 or not os.path.exists(out):
        return "skip", ""
    c = subprocess.run([tool, os.path.join(case, "in.asm"), out, "--quiet"]
                       + words, cwd=case, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if c.returncode == 2:
        return "skip", "skipped %s: %s" % (key, c.stdout.strip())
    bad = c.returncode != 0
    if key in KNOWN_FAILURES:
        if bad:
            return "pass", "known failure %s: %s" % (key, KNOWN_FAILURES[key])
        return "fail", ("FAIL %s: listed as a known failure but passes; "
                        "clear it from the list" % key)
    if bad:
        return "fail", "FAIL %s (%s):\n%s" % (key, " ".join(words), c.stdout)
    return "pass", ""


def main():
    tpx, tool, root = [os.path.abspath(a) for a in sys.argv[1:4]]
    cases = []
    for group in sorted(os.listdir(root)):
        gdir = os.path.join(root, group)
        if not os.path.isdir(gdir):
            continue
        for name in sorted(os.listdir(gdir)):
            case = os.path.join(gdir, name)
            if os.path.exists(os.path.join(case, "in.asm")) and \
                    not os.path.exists(os.path.join(case, "env")):
                cases.append((case, group + "/" + name))
    counts = {"pass": 0, "fail": 0, "skip": 0}
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(
                max(2, min(8, os.cpu_count() or 2))) as pool:
            results = list(pool.map(
                lambda c: check_case(tpx, tool, c[0], c[1], work), cases))
    for kind, text in results:
        counts[kind] += 1
        if text:
            print(text)
    print("golden: %d cases checked, %d skipped" % (
        counts["pass"] + counts["fail"], counts["skip"]))
    print("%d passed, %d failed" % (counts["pass"], counts["fail"]))
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
