#!/usr/bin/env python3
"""A deliberately wrong rule is refuted: tpx-prove-faulty turns ADD AX,1
into INC AX although the ADC after it reads the carry that INC leaves as it
was.  Its report must name the rewrite refuted, say that the carry differs
and give the state that shows it; tpx-prove itself makes no such rewrite
on the same file and refutes nothing.

Usage: faulty_rule_test.py TPX-PROVE TPX-PROVE-FAULTY
"""
import os
import subprocess
import sys
import tempfile

SOURCE = "\r\n".join([
    " DSEG", "_lo_ DW 0", "_hi_ DW 0", " CSEG",
    "_f_: MOV AX,WORD _lo_",
    " MOV DX,WORD _hi_",
    " ADD AX,1",
    " ADC DX,0",
    " MOV WORD _lo_,AX",
    " MOV WORD _hi_,DX",
    " _RET", ""])


def main():
    prove, faulty = (os.path.abspath(p) for p in sys.argv[1:3])
    problems = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "IN.ASM"), "w", newline="") as f:
            f.write(SOURCE)
        p = subprocess.run([faulty, "IN.ASM"], cwd=work, capture_output=True, text=True, timeout=120)
        out = p.stdout
        if p.returncode != 1:
            problems.append("faulty rule: exit code %d, not 1" % p.returncode)
        for want in ["line 7: Strength reduction applied: refuted",
                     "    ADD AX,1  =>  INC AX",
                     "    differs: CF",
                     "    initial: AX=",
                     "    input:   AX=",
                     "    output:  AX="]:
            if want not in out:
                problems.append("faulty rule: no %r in the report" % want)
        p = subprocess.run([prove, "IN.ASM"], cwd=work, capture_output=True, text=True, timeout=120)
        if p.returncode != 0 or "refuted" in p.stdout.split("summary:")[0]:
            problems.append("tpx-prove: exit code %d\n%s" % (p.returncode, p.stdout))
        if "INC AX" in p.stdout:
            problems.append("tpx-prove: ADD AX,1 became INC AX before the ADC")
    for pr in problems:
        print("FAIL:", pr)
    if problems:
        print(out)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
