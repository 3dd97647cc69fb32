#!/usr/bin/env python3
"""TOLVAR.COM and TOLVAR.EXE in a headless DOSBox against the Linux program.

One scripted caller listens on a loopback port and plays the same session
(welcome, menu, a long text with More and NS, help, page 2, E) against the
Linux program on a TCP line and against both DOS programs on DOSBox's
nullmodem COM1, where a small BBS program (real_mode/bbs.asm)
prepares the line and records the vectors, 8259 masks and UART registers
before and after each door. What must hold:
- the caller receives the same bytes from all three;
- PCBOARD.SYS is written back the same by all three;
- PORT:F:1 and PORT:D:0 end with error 8 when no driver is loaded;
- every hooked vector, both masks and COM1's IER, LCR and MCR are as before;
- the session log (TOLVAR_LOG) has the Linux program's lines, CR LF ended,
  and never the caller's password.

Usage: dosbox_session_test.py TOLVAR_BINARY DOS_BUILD_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "real_mode"))
from dosbox_door import SESSION_LIMIT, Caller, bbs_program, dosbox_run, pcboard_sys  # noqa: E402

# (what the door shows last, what the caller then types)
SCRIPT = [
    (b"Weitermachen", b"\r"),            # the welcome screen's Enter prompt
    (b"[E]nde : ", b"1\r"),              # the long text
    (b"nonstop? ", b"\r"),               # More: go on
    (b"nonstop? ", b"NS\r"),             # More: the rest non-stop
    (b"Weitermachen", b"\r"),
    (b"[E]nde : ", b"H\r"),              # help
    (b"Weitermachen", b"\r"),
    (b"[E]nde : ", b"W\r"),              # page 2
    (b"[E]nde : ", b"E\r"),              # leave
]
GOODBYE = b"Returning to system, Please wait..."


def lay_out_folder(folder):
    os.makedirs(folder)
    texts = [("LANG.TXT", "Ein langer Text")] + [("KURZ.TXT", "Kurzer Text %d" % n) for n in range(2, 19)]
    with open(os.path.join(folder, "TOLVAR.KFG"), "wb") as f:
        for path, title in texts:
            f.write(b"%s\r\n%s\r\n" % (path.encode(), title.encode()))
    with open(os.path.join(folder, "LANG.TXT"), "wb") as f:
        for n in range(1, 81):
            f.write(b"Zeile %2d eines langen Textes, der mehr als zwei Bildschirme f\x81llt.\r\n" % n)
    with open(os.path.join(folder, "KURZ.TXT"), "wb") as f:
        f.write(b"Ein kurzer Text.\r\n")
    with open(os.path.join(folder, "TOLVAR.HLP"), "wb") as f:
        f.write(b"\x1b[1;33mHilfe\x1b[0m: eine Zahl liest, W bl\x84ttert, E beendet.\r\n")
    with open(os.path.join(folder, "tol_welc.ans"), "wb") as f:
        f.write(b"\x1b[2J\x1b[1;32mWillkommen in der Lesestube!\x1b[0m\r\n")
    with open(os.path.join(folder, "PCBOARD.SYS"), "wb") as f:
        f.write(pcboard_sys())


def run_linux(tolvar, folder):
    caller = Caller(1, SCRIPT, GOODBYE)
    environment = {"PATH": "/usr/bin:/bin", "TOLVAR_SCREEN": "none",
                   "TOLVAR_COM1": "connect:127.0.0.1:%d,raw" % caller.port,
                   "TOLVAR_LOG": os.path.join(folder, "SESSION.LOG")}
    with open(os.path.join(folder, "sysop.txt"), "wb") as log:
        door = subprocess.Popen([tolvar, "PCBOARD.SYS", "TOLVAR.KFG"], cwd=folder, env=environment,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        caller.wait(SESSION_LIMIT)
        try:
            door.wait(SESSION_LIMIT)
        except subprocess.TimeoutExpired:
            door.kill()
            door.wait()
    return caller


def run_dosbox(folder):
    caller = Caller(2, SCRIPT, GOODBYE)
    commands = [
        "md FIRST",
        "set TOLVAR_LOG=C:\\SESSION.LOG",
        "copy PCBOARD.SYS FIRST\\PCBOARD.SYS",
        "BBS B",
        "TOLVAR.COM PCBOARD.SYS TOLVAR.KFG > COM.OUT",
        "BBS A",
        "ren STATEB.BIN COMB.BIN",
        "ren STATEA.BIN COMA.BIN",
        "ren PCBOARD.SYS COM.SYS",
        "copy FIRST\\PCBOARD.SYS PCBOARD.SYS",
        "BBS B",
        "TOLVAR.EXE PCBOARD.SYS TOLVAR.KFG > EXE.OUT",
        "BBS A",
        "ren STATEB.BIN EXEB.BIN",
        "ren STATEA.BIN EXEA.BIN",
        "TOLVAR.COM FIRST\\PCBOARD.SYS TOLVAR.KFG PORT:F:1 > COMF.OUT",
        "TOLVAR.COM FIRST\\PCBOARD.SYS TOLVAR.KFG PORT:D:0 > COMD.OUT",
        "TOLVAR.EXE FIRST\\PCBOARD.SYS TOLVAR.KFG PORT:F:1 > EXEF.OUT",
        "TOLVAR.EXE FIRST\\PCBOARD.SYS TOLVAR.KFG PORT:D:0 > EXED.OUT",
    ]
    return dosbox_run(folder, caller, commands)


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def main():
    tolvar, dos_build = sys.argv[1:3]
    failures = []
    checks = 0

    def check(ok, what):
        nonlocal checks
        checks += 1
        print(("ok      " if ok else "FAILED  ") + what)
        if not ok:
            failures.append(what)

    work = tempfile.mkdtemp(prefix="tolvar-dosbox-")
    try:
        linux = os.path.join(work, "linux")
        dos = os.path.join(work, "dos")
        lay_out_folder(linux)
        lay_out_folder(dos)
        for name in ("TOLVAR.COM", "TOLVAR.EXE"):
            shutil.copy(os.path.join(dos_build, name), dos)
        bbs_program(dos)

        on_linux = run_linux(tolvar, linux)
        check(on_linux.failure is None, "the Linux program plays the session (%s)" % on_linux.failure)
        started = time.time()
        in_dosbox = run_dosbox(dos)
        print("DOSBox ran %.0f s" % (time.time() - started))
        check(in_dosbox.failure is None, "both DOS programs play the session (%s)" % in_dosbox.failure)

        expected = on_linux.received[0] if on_linux.received else b""
        for n, program in enumerate(("TOLVAR.COM", "TOLVAR.EXE")):
            got = in_dosbox.received[n] if n < len(in_dosbox.received) else b""
            same = got == expected and len(expected) > 2000
            if not same:
                differs = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]),
                               min(len(got), len(expected)))
                print("  %s: %d bytes, Linux %d; first difference at %d:\n  %r\n  %r" % (
                    program, len(got), len(expected), differs, got[differs - 40:differs + 80],
                    expected[differs - 40:differs + 80]))
            check(same, "%s sends the caller the Linux program's %d bytes" % (program, len(expected)))

        # The minutes left (offset 109) go back as the clock has them: one
        # less when a session crossed the turn of a minute.
        def without_minutes_left(image):
            return image and image[:109] + image[111:]

        def minutes_left(image):
            return image and int.from_bytes(image[109:111], "little", signed=True)

        written_back = read(linux, "PCBOARD.SYS")
        check(minutes_left(written_back) in (41, 42), "the Linux program writes PCBOARD.SYS back")
        for program, name in (("TOLVAR.COM", "COM.SYS"), ("TOLVAR.EXE", "PCBOARD.SYS")):
            image = read(dos, name)
            check(without_minutes_left(image) == without_minutes_left(written_back) and minutes_left(image) in (41, 42),
                  "%s writes PCBOARD.SYS back as on Linux" % program)

        for name in ("COMF", "COMD", "EXEF", "EXED"):
            output = read(dos, name + ".OUT") or b""
            check(b"Fehlernummer : 8" in output, "%s ends with error 8 (%r)" % (name, output[-60:]))

        def events(log, line_end):
            lines = (log or b"").split(line_end)
            whole = lines[-1] == b"" and all(len(line) > 20 and line[4:5] == b"-" and line[13:14] == b":"
                                             for line in lines[:-1])
            return whole, [line[20:] for line in lines[:-1]]

        linux_whole, linux_events = events(read(linux, "SESSION.LOG"), b"\n")
        check(linux_whole and len(linux_events) == 4, "the Linux program logs its session (%r)" % linux_events)
        dos_whole, dos_events = events(read(dos, "SESSION.LOG"), b"\r\n")
        failure = b"node 3 open failed code 8 FIRST\\PCBOARD.SYS"
        check(dos_whole and dos_events == linux_events * 2 + [failure] * 4,
              "both DOS programs log what the Linux program logs (%r)" % dos_events)
        check(b"GEHEIM" not in (read(linux, "SESSION.LOG") or b"") + (read(dos, "SESSION.LOG") or b""),
              "no log holds the caller's password")

        for program in ("COM", "EXE"):
            before, after = read(dos, program + "B.BIN"), read(dos, program + "A.BIN")
            check(before is not None and len(before) == 33 and before == after,
                  "%s leaves vectors, 8259 masks and COM1's IER, LCR, MCR as it found them (%s / %s)" % (
                      program, before and before.hex(), after and after.hex()))
    finally:
        if failures and os.environ.get("TOLVAR_KEEP_DOSBOX_FOLDER"):
            print("folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
