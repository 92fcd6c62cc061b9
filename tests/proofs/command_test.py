#!/usr/bin/env python3
"""tpx-prove's command line: its usage and input errors (exit code 2), and
the report of a run whose rewrites it cannot encode (exit code 0, each
rewrite listed with its rule and reason, a summary line by rule).

Usage: command_test.py TPX-PROVE
"""
import os
import subprocess
import sys
import tempfile


def run(prove, *args, cwd=None):
    p = subprocess.run([prove, *args], capture_output=True, text=True, cwd=cwd, timeout=120)
    return p.returncode, p.stdout, p.stderr


def main():
    prove = os.path.abspath(sys.argv[1])
    problems = []

    def expect(what, ok):
        if not ok:
            problems.append(what)

    with tempfile.TemporaryDirectory() as work:
        # Usage and input errors.
        for args, why in [((), "no input"), (("missing.asm",), "unreadable input"),
                          (("in.asm", "}out.asm"), "an output word"),
                          (("in.asm", "--timeout=x"), "a bad timeout")]:
            if args and args[0] == "in.asm":
                with open(os.path.join(work, "in.asm"), "w") as f:
                    f.write(" CSEG\n_f_: _RET\n")
            rc, out, err = run(prove, *args, cwd=work)
            expect(f"{why}: exit code {rc}, not 2", rc == 2)
            expect(f"{why}: nothing said on stderr", err.strip() != "")

        # Lines after a JMP that nothing jumps to are deleted: a rewrite that
        # is not straight-line code, reported with its reason.  Nothing is
        # left in the folder.
        path = os.path.join(work, "dead.asm")
        with open(path, "w") as f:
            f.write(" CSEG\r\n_f_: JMP L1\r\n MOV AX,1\r\nL1: _RET\r\n")
        before = sorted(os.listdir(work))
        rc, out, err = run(prove, "dead.asm", cwd=work)
        expect(f"dead code: exit code {rc}, not 0 ({err})", rc == 0)
        expect("dead code: the rewrite's line",
               "line 3: Dead code eliminated: not encodable (unreachable code after a jump)" in out)
        expect("dead code: the windows", "    MOV AX,1  =>  (nothing)" in out)
        expect("dead code: the summary", "summary: 1 rewrites: 0 proved, 0 refuted, "
               "1 not encodable, 0 unknown" in out)
        expect("dead code: the rule's counts",
               "  Dead code eliminated: 0 proved, 0 refuted, 1 not encodable, 0 unknown" in out)
        expect("files left behind", sorted(os.listdir(work)) == before)
        # --quiet lists only what is refuted or unknown.
        rc, out, err = run(prove, "dead.asm", "--quiet", cwd=work)
        expect("quiet: rewrites listed", "Dead code eliminated: not" not in out and "summary:" in out)

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
