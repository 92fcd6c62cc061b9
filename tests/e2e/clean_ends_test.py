#!/usr/bin/env python3
"""Whatever ends a run, it leaves no file of its own behind and never a
half-written output; it treats the output's permissions as a plain
create-or-truncate would; it keeps working when started without standard
handles; and it stops cleanly when every temporary name is taken.

- SIGINT, SIGTERM and SIGHUP sent to a running tpx, and a pipe closed under
  it, remove its temporary files; it then ends by the signal, and the old
  output is untouched.
- A fatal error after the temporary files spilled removes them too.
- As an unprivileged user: a write-protected output is refused (the
  creation report, exit 255, nothing changed); a writable file in a folder
  the user cannot write is written in place; a file with a second hard link
  keeps the link; a replaced file keeps its mode.
- Standard output and error closed: console text does not end up in the
  output file.
- A folder in which every temporary name is taken: the creation report and
  exit 255, not an endless retry.
- Lines that end with a CR alone are read as lines.
"""
import os
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tpxrun import Checks, Folder, make_program, run  # noqa: E402

UNPRIVILEGED = 65534


def big_input(lines):
    """Ordinary code, large enough to take a few seconds."""
    body = []
    for i in range(lines // 8):
        body += ["f%d_: PUSH BP" % i, " MOV BP,SP", " MOV AX,WORD [BP+4]",
                 " ADD AX,%d" % (i % 50), " MOV WORD _x_,AX", " MOV AX,0",
                 " POP BP", " RET"]
    return ("\r\n".join([" DSEG", "_x_ DW 0", " CSEG"] + body) + "\r\n").encode()


def own_files(folder):
    return [n for n in folder.names() if n.startswith("$TPX") or ".$TPX$" in n]


def wait_for_temporaries(folder, proc, seconds=20):
    end = time.time() + seconds
    while time.time() < end and proc.poll() is None:
        if any(n.startswith("$TPXTMP$") for n in folder.names()):
            return True
        time.sleep(0.01)
    return False


def check_signals(tpx, checks):
    data = big_input(400000)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        with Folder() as folder:
            folder.write("in.asm", data)
            folder.write("out.asm", b"old output\r\n")
            proc = subprocess.Popen([tpx, "{in.asm", "}out.asm"], cwd=folder.path,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            spilled = wait_for_temporaries(folder, proc)
            checks.true("%s: temporary files were made" % sig.name, spilled)
            proc.send_signal(sig)
            rc = proc.wait(timeout=60)
            checks.equal("%s: ends by the signal" % sig.name, -sig, rc)
            checks.equal("%s: files left" % sig.name, [], own_files(folder))
            checks.equal("%s: old output" % sig.name, b"old output\r\n", folder.read("out.asm"))

    # tpx < big.asm | head: the reader goes away early.
    with Folder() as folder:
        folder.write("in.asm", data)
        with open(folder.file("in.asm"), "rb") as source:
            proc = subprocess.Popen([tpx, "T" + folder.path + "/"], cwd=folder.path,
                                    stdin=source, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            proc.stdout.read(100)
            proc.stdout.close()
            rc = proc.wait(timeout=60)
        checks.equal("closed pipe: ends by SIGPIPE", -signal.SIGPIPE, rc)
        checks.equal("closed pipe: files left", [], own_files(folder))


def check_fatal_error(tpx, checks):
    with Folder() as folder:
        folder.write("in.asm", big_input(40000))
        r = run(tpx, folder, ["{in.asm", "}missing/out.asm"])
        checks.equal("fatal error: exit code", 255, r.returncode)
        checks.true("fatal error: the report", b"Error creating output file" in r.stdout)
        checks.equal("fatal error: files left", [], own_files(folder))


def as_unprivileged():
    os.setgid(UNPRIVILEGED)
    os.setuid(UNPRIVILEGED)


def run_as(tpx, folder, args):
    return subprocess.run([tpx] + args, cwd=folder.path, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60,
                          preexec_fn=as_unprivileged if os.geteuid() == 0 else None)


def check_permissions(tpx, checks):
    if os.geteuid() != 0 and os.geteuid() == UNPRIVILEGED:
        return
    program = make_program("perm", 20, 2, 20)
    with Folder() as folder:
        os.chmod(folder.path, 0o755)
        inner = folder.file("w")
        os.mkdir(inner)
        os.chown(inner, UNPRIVILEGED, UNPRIVILEGED) if os.geteuid() == 0 else None
        work = Folder.__new__(Folder)
        work.path = inner
        work.write("in.asm", program.input_bytes())
        os.chmod(work.file("in.asm"), 0o644)

        # A write-protected file that the user owns is not replaced.
        work.write("ro.asm", b"keep me\r\n")
        os.chmod(work.file("ro.asm"), 0o444)
        if os.geteuid() == 0:
            os.chown(work.file("ro.asm"), UNPRIVILEGED, UNPRIVILEGED)
        r = run_as(tpx, work, ["{in.asm", "}ro.asm"])
        checks.equal("write-protected: exit code", 255, r.returncode)
        checks.true("write-protected: the report",
                    b"Error creating output file: ro.asm Error #5 (Access denied)" in r.stdout)
        checks.equal("write-protected: unchanged", b"keep me\r\n", work.read("ro.asm"))

        # A file with a second link keeps it, and is written in place.
        work.write("linked.asm", b"old\r\n")
        os.chmod(work.file("linked.asm"), 0o640)
        os.link(work.file("linked.asm"), work.file("other.asm"))
        if os.geteuid() == 0:
            os.chown(work.file("linked.asm"), UNPRIVILEGED, UNPRIVILEGED)
        inode = os.stat(work.file("linked.asm")).st_ino
        r = run_as(tpx, work, ["{in.asm", "}linked.asm"])
        checks.equal("hard link: exit code", 0, r.returncode)
        checks.equal("hard link: written", program.output_bytes(), work.read("linked.asm"))
        checks.equal("hard link: the other name too", program.output_bytes(), work.read("other.asm"))
        checks.equal("hard link: same file", inode, os.stat(work.file("linked.asm")).st_ino)
        checks.equal("hard link: mode", 0o640, stat.S_IMODE(os.stat(work.file("linked.asm")).st_mode))

        # A replaced file keeps its mode.
        work.write("plain.asm", b"old\r\n")
        os.chmod(work.file("plain.asm"), 0o604)
        if os.geteuid() == 0:
            os.chown(work.file("plain.asm"), UNPRIVILEGED, UNPRIVILEGED)
        r = run_as(tpx, work, ["{in.asm", "}plain.asm"])
        checks.equal("replaced: exit code", 0, r.returncode)
        checks.equal("replaced: mode", 0o604, stat.S_IMODE(os.stat(work.file("plain.asm")).st_mode))

        if os.geteuid() == 0:
            # A writable file in a folder the user cannot write.
            locked = Folder.__new__(Folder)
            locked.path = folder.file("locked")
            os.mkdir(locked.path)
            locked.write("in.asm", program.input_bytes())
            locked.write("out.asm", b"old\r\n")
            os.chmod(locked.file("out.asm"), 0o666)
            os.chmod(locked.path, 0o755)
            r = run_as(tpx, locked, ["{in.asm", "}out.asm", "T" + inner + "/"])
            checks.equal("locked folder: exit code", 0, r.returncode)
            checks.equal("locked folder: written in place", program.output_bytes(),
                         locked.read("out.asm"))
            checks.equal("locked folder: files left", ["in.asm", "out.asm"], locked.names())
        checks.equal("permissions: files left", [], own_files(work))


def check_closed_handles(tpx, checks):
    program = make_program("closed", 10, 1, 10)
    source = program.input_bytes().replace(b" CSEG\r\n", b" CSEG\r\nw_: MOV AX,BX\r\n", 1)
    with Folder() as folder:
        folder.write("in.asm", source)

        def close_standard():
            os.close(1)
            os.close(2)
        r = subprocess.run([tpx, "{in.asm", "}out.asm", "T" + folder.path + "/"], cwd=folder.path,
                           stdin=subprocess.DEVNULL, preexec_fn=close_standard, timeout=60)
        out = folder.read("out.asm") or b""
        checks.equal("closed handles: exit code (a warning)", 255, r.returncode)
        checks.true("closed handles: no console text in the output", b"TPX Optimizer" not in out)
        checks.true("closed handles: the output is whole", out.endswith(program.output_bytes()[-40:]))
        checks.equal("closed handles: files left", [], own_files(folder))


def temporary_names():
    for counter in range(65536):
        digits = str(counter)
        base = "$TPXTMP$.000"
        yield base[:len(base) - len(digits)] + digits


def check_every_name_taken(tpx, checks):
    with Folder() as folder:
        # The data lines overflow the data stream's 1 KB buffer.
        data = "".join("_d%d_ DW %d\r\n" % (i, i) for i in range(300)).encode()
        folder.write("in.asm", data + big_input(400))
        temps = Folder.__new__(Folder)
        temps.path = folder.file("t")
        os.mkdir(temps.path)
        for name in temporary_names():
            os.close(os.open(os.path.join(temps.path, name), os.O_CREAT | os.O_WRONLY, 0o600))
        r = run(tpx, folder, ["{in.asm", "}out.asm", "T" + temps.path + "/"])
        checks.equal("every name taken: exit code", 255, r.returncode)
        checks.true("every name taken: the report", b"Error creating output file" in r.stdout)
        checks.equal("every name taken: no output", None, folder.read("out.asm"))


def check_cr_line_ends(tpx, checks):
    program = make_program("cr", 10, 1, 10)
    with Folder() as folder:
        folder.write("crlf.asm", program.input_bytes())
        folder.write("cr.asm", program.input_bytes().replace(b"\r\n", b"\r"))
        a = run(tpx, folder, ["{crlf.asm", "}a.asm"])
        b = run(tpx, folder, ["{cr.asm", "}b.asm"])
        checks.equal("CR line ends: exit code", 0, b.returncode)
        checks.equal("CR line ends: same output as CR LF", folder.read("a.asm"), folder.read("b.asm"))
        checks.equal("CR line ends: same summary", a.stdout, b.stdout)


def main():
    tpx = os.path.abspath(sys.argv[1])
    checks = Checks("clean ends")
    check_signals(tpx, checks)
    check_fatal_error(tpx, checks)
    check_permissions(tpx, checks)
    check_closed_handles(tpx, checks)
    check_every_name_taken(tpx, checks)
    check_cr_line_ends(tpx, checks)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
