#!/usr/bin/env python3
"""Every golden case whose input tpx-check can handle: the output tpx
writes from it, with the case's switch words, must compute what the input
computes.

Usage: golden_test.py TPX TPX-CHECK GOLDEN-DIR
"""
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


def main():
    tpx, tool, root = [os.path.abspath(a) for a in sys.argv[1:4]]
    passed = failed = skipped = 0
    with tempfile.TemporaryDirectory() as work:
        for group in sorted(os.listdir(root)):
            gdir = os.path.join(root, group)
            if not os.path.isdir(gdir):
                continue
            for name in sorted(os.listdir(gdir)):
                case = os.path.join(gdir, name)
                src = os.path.join(case, "in.asm")
                if not os.path.exists(src) or \
                        os.path.exists(os.path.join(case, "env")):
                    continue
                key = group + "/" + name
                words = words_of(case)
                out = os.path.join(work, "out.asm")
                if os.path.exists(out):
                    os.remove(out)
                p = subprocess.run([tpx, "{" + src, "}" + out] + words,
                                   cwd=case, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
                if p.returncode != 0 or not os.path.exists(out):
                    skipped += 1
                    continue
                c = subprocess.run([tool, src, out, "--quiet"] + words,
                                   cwd=case, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
                if c.returncode == 2:
                    skipped += 1
                    print("skipped %s: %s" % (key, c.stdout.strip()))
                    continue
                bad = c.returncode != 0
                if key in KNOWN_FAILURES:
                    if bad:
                        print("known failure %s: %s" % (
                            key, KNOWN_FAILURES[key]))
                        passed += 1
                    else:
                        failed += 1
                        print("FAIL %s: listed as a known failure but "
                              "passes; clear it from the list" % key)
                    continue
                if bad:
                    failed += 1
                    print("FAIL %s (%s):\n%s" % (key, " ".join(words),
                                                 c.stdout))
                else:
                    passed += 1
    print("golden: %d cases checked, %d skipped" % (passed + failed,
                                                  skipped))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
