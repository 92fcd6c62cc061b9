#!/usr/bin/env python3
"""Output of large generated files against stored digests.

tools/gen_asm.py (seed 1) writes a small-model and a large-model input of
150 thousand lines each; tpx runs on them with several switch sets and the
SHA-256 of what it writes (the output file and the console text) must be the
stored one.  The work that makes tpx faster must not change a byte of its
output, and this file is large enough to pass through every buffer refill,
the heap's reuse of released blocks over and over, and long runs of every
rule family.  One default run reads the input from a pipe and writes to
standard output, where reads come back short.

Where the digests come from: the binary built from 3f7fcb4, the state whose
output the golden cases were checked against, before the speed work on line
records, reading and writing (kept as /work/ref/tpx-ref-3f7fcb4 on the
development machine).  They were not taken from a run of the code they now
test.  The two earlier speed commits were checked the same way: 1892e73 and
7277e24 (the slab heap) give identical output on all of these runs, and so
do 5a93442 and d9b8712 (reading a span of the buffer at a time).  The
commits between 7277e24 and 3f7fcb4 that add rules change the output on
purpose, so 1892e73 is not compared with 3f7fcb4.

The inputs' own digests are stored too: when the generator changes, the
test says so, rather than reporting a change of the optimizer.  The
digests must then be derived again, from the reference binary:
    large_file_digest_test.py --derive REFERENCE_TPX
prints the tables below for it.

A commit that changes the output on purpose (a rule mended or added, whose
golden cases were derived by hand) derives the digests again from its own
build the same way, says so in its commit message, and keeps that change
apart from any work meant to keep the output.  A commit meant to keep the
output (speed, memory, clean-ups) never touches the tables.
"""
import hashlib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from tpxrun import Checks, Folder, run  # noqa: E402

GENERATOR = os.path.join(HERE, "..", "..", "tools", "gen_asm.py")
LINES = 150000
SEED = 1

# model -> SHA-256 of the generated input
INPUTS = {
    "small": "9fa5c13d4b5cb829c6ff679b5de718cab693a3c242bcd78e6192f5494fbf286e",
    "large": "0ffcfe4e938c9c7f48474941164d3b08d2c8633ae5fa2f441032594743715737",
}

# (model, switches, how) -> (exit code, SHA-256 of the output, of the console)
# how: "file" runs {in }out, "pipe" feeds the input through a pipe to standard
# input and takes the output from standard output (the console text is then
# on the error output).
RUNS = {
    ("small", "", "file"): (0, "822897ebf07c69f5c27d60c8abac57169405aa23809f0af7f77769f515b1deb2",
        "9fbf5faf5523971176822b7f5d2f9738045801df16a799e6abaf5ac8b3eb3b45"),
    ("small", "", "pipe"): (0, "822897ebf07c69f5c27d60c8abac57169405aa23809f0af7f77769f515b1deb2",
        "9fbf5faf5523971176822b7f5d2f9738045801df16a799e6abaf5ac8b3eb3b45"),
    ("small", "+1", "file"): (0, "b213d3c26fdb725f2f51c5ffc1b0fdf3a2f5dde5f86175bb295394159411c2f5",
        "d6e55db68fa10e249f0e1c943be87085e0094062b731c524b5836d7ec93b3829"),
    ("small", "+R", "file"): (0, "e03aad53918c16d06ec0dd19b18c6e4ccfaf5c769e4a9c028a43c85bdec8b6b4",
        "d94449c21d5a4db2073b1004f25f42cae56583b48d17da0d44c6f4edd6303451"),
    ("small", "+ACEFHIJMPST17", "file"): (0, "da13ca53715ee14b6891f00f0e049f1364eca15bf19536089749e89b1bac303f",
        "fc3c24e82aa1750ff5363cfbdc6238ba947057e6a61028be107f0be69fdad833"),
    ("large", "+B", "file"): (0, "b5ad17129ba440b3d1a17c0896dee601760c02083f6a2850fc5585fb4bb1fb6c",
        "2cc573643f893285ae2b45e7dbf7789714daa52ef3bffb05ee66c0bf348736da"),
    ("large", "+ACEFHIJMPST17B", "file"): (0, "2113855809d1617234dec9a2b5559749d336b90ed68369e5e84a36c3094e7d82",
        "5349324b380c9cb897dfe143f57632d577acadae94a34b0c1471cac54a268368"),
}

CASES = [
    ("small", "", "file"),
    ("small", "", "pipe"),
    ("small", "+1", "file"),
    ("small", "+R", "file"),
    ("small", "+ACEFHIJMPST17", "file"),
    ("large", "+B", "file"),
    ("large", "+ACEFHIJMPST17B", "file"),
]


def sha(data):
    return hashlib.sha256(data).hexdigest()


def generate(folder, model):
    name = model + ".asm"
    args = [sys.executable, GENERATOR, "--lines", str(LINES), "--seed", str(SEED),
            "-o", folder.file(name)]
    if model == "large":
        args.append("--large")
    subprocess.run(args, check=True, env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                          "PYTHONHASHSEED": "0"})
    return name


def run_case(tpx, folder, model, switches, how):
    """(exit code, output digest, console digest) of one run."""
    words = [switches] if switches else []
    source = model + ".asm"
    if how == "pipe":
        with open(folder.file(source), "rb") as f:
            data = f.read()
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                environment[name] = os.environ[name]
        r = subprocess.run([tpx] + words, cwd=folder.path, env=environment,
                           input=data, capture_output=True, timeout=600)
        return r.returncode, sha(r.stdout), sha(r.stderr)
    r = run(tpx, folder, ["{" + source, "}out.asm"] + words, timeout=600)
    output = folder.read("out.asm")
    if output is None:
        output = b""
    else:
        os.remove(folder.file("out.asm"))
    return r.returncode, sha(output), sha(r.stdout)


def derive(tpx):
    with Folder() as folder:
        print("INPUTS = {")
        for model in ("small", "large"):
            print('    "%s": "%s",' % (model, sha(folder.read(generate(folder, model)))))
        print("}")
        print("RUNS = {")
        for case in CASES:
            rc, out, console = run_case(tpx, folder, *case)
            print('    ("%s", "%s", "%s"): (%d, "%s",\n        "%s"),' % (case + (rc, out, console)))
        print("}")
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--derive":
        return derive(os.path.abspath(sys.argv[2]))
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("large file digests")
    with Folder() as folder:
        inputs_kept = True
        for model in ("small", "large"):
            digest = sha(folder.read(generate(folder, model)))
            if digest != INPUTS[model]:
                inputs_kept = False
                checks.true("tools/gen_asm.py no longer writes the %s-model input the digests "
                            "were derived from (%s): derive them again from the reference "
                            "binary" % (model, digest), False)
        if inputs_kept:
            for case in CASES:
                checks.equal("%s model, switches %s, %s" % (case[0], case[1] or "(default)", case[2]),
                             RUNS[case], run_case(tpx, folder, *case))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
