#!/usr/bin/env python3
"""How much stack and heap the DOS reading room really uses, against what
com.ld and exe.ld reserve. TOLPROBE.COM and TOLPROBE.EXE are TOLVAR.* built
with the memory probe: heap and stack marked at start-up, the heap's highest
block kept, and one line "stack USED of RESERVED heap USED of RESERVED"
appended to MEMORY.LOG at exit. Both play the session of
dosbox_session_test.py with a full catalogue of long titles, once on the
PCBOARD.SYS of that test (its image, the work buffer and the write-back's
copy of the old file on the heap) and once on a DOOR.SYS with every line
filled (the whole text file and the field copies on the heap), the sysop
pressing F5 for a shell as it starts (a child program in memory while the
door's interrupt handlers run below it on the door's stack). The caller's
line interrupts come throughout. PINPROBE.COM, the wall door with the
probe, plays the wall's session on the same reservations.

What must hold: every run reports, and for each the use plus the margin is
within what is reserved, so that a change that eats into either is told
here and not by a caller's crash.

Usage: dosbox_memory_test.py DOS_BUILD_FOLDER
"""
import os
import re
import shutil
import sys
import tempfile
import time

import dosbox_pinnwand_test as pinnwand
import dosbox_session_test as dosbox

# What a run must leave free of each reservation: room for interrupt
# handlers nesting deeper than in any session here (a timer tick on top of
# a line interrupt inside a DOS call), a BIOS or a driver that pushes more
# than DOSBox's, and drop files longer than the ones below.
STACK_MARGIN = 1024
HEAP_MARGIN = 1024
CATALOGUE_SIZE = 50


def door_sys():
    """A DOOR.SYS of 52 lines, each as long as its field lets it be."""
    event = time.strftime("%H:%M", time.localtime(time.time() + 2 * 3600))
    lines = ["COM1:", "38400", "8", "7", "38400", "Y", "N", "Y", "Y", "ERIKA MUSTERMANN-LANGNAME",
             "BAD OLDESLOE-AM-LANGEN-SEE", "04531 123456789", "04531 987654321", "GEHEIMPASSWORT",
             "110", "12345", "12/31/26", "2520", "42", "GR", "23", "Y", "1,2,3,4,5,6,7,8,9,10,11,12,13",
             "13", "12/31/29", "1234", "Z", "12345", "23456", "1024", "9999", "01/01/70",
             "C:\\BBS\\MAIN\\VERZEICHNIS\\", "C:\\BBS\\GEN\\VERZEICHNIS\\", "SYSOP MIT LANGEM NAMEN",
             "DER LANGE ALIAS", event, "Y", "N", "Y", "7", "0", "12/30/26", "10:00", "09:00", "999", "12",
             "123456", "654321", "Ein Kommentar, so lang wie ein Kommentar hier sein kann", "0", "10"]
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def lay_out_folder(folder):
    dosbox.lay_out_folder(folder)
    # A full catalogue with long titles: the menu the door draws the most of.
    texts = [("LANG.TXT", "Ein langer Text")] + [
        ("KURZ.TXT", "Kurzer Text %02d mit einem Titel, der die Zeile des Men\x81s fast f\x81llt" % n)
        for n in range(2, CATALOGUE_SIZE + 1)]
    with open(os.path.join(folder, "TOLVAR.KFG"), "wb") as f:
        for path, title in texts:
            f.write(b"%s\r\n%s\r\n" % (path.encode(), title.encode("latin-1")))
    with open(os.path.join(folder, "DOOR.SYS"), "wb") as f:
        f.write(door_sys())


def main():
    dos_build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="tolvar-memory-")
    failures = []
    checks = 0

    def check(ok, what):
        nonlocal checks
        checks += 1
        print(("ok      " if ok else "FAILED  ") + what)
        if not ok:
            failures.append(what)

    try:
        folder = os.path.join(work, "dos")
        lay_out_folder(folder)
        for name in ("TOLPROBE.COM", "TOLPROBE.EXE"):
            shutil.copy(os.path.join(dos_build, name), folder)
        dosbox.bbs_program(folder)
        runs = ["TOLPROBE.COM PCBOARD.SYS", "TOLPROBE.EXE PCBOARD.SYS", "TOLPROBE.COM DOOR.SYS",
                "TOLPROBE.EXE DOOR.SYS"]
        commands = ["copy PCBOARD.SYS FIRST.SYS"]
        for n, run in enumerate(runs):
            # F5 and the shell's EXIT wait in the keyboard for the text drop
            # file's runs.
            commands += ["copy FIRST.SYS PCBOARD.SYS", "BBS K" if "DOOR" in run else "BBS B",
                         "%s TOLVAR.KFG > RUN%d.OUT" % (run, n)]
        caller = dosbox.Caller(len(runs), dosbox.SCRIPT, dosbox.GOODBYE)
        dosbox.dosbox_run(folder, caller, commands)
        check(caller.failure is None, "the probe plays all %d sessions (%s)" % (len(runs), caller.failure))

        for n, run in enumerate(runs):
            if "DOOR" in run:
                # The shell's prompt goes where the door's output goes.
                output = dosbox.read(folder, "RUN%d.OUT" % n) or b""
                check(b"C:\\>" in output, "%s: the sysop's shell ran (%r)" % (run, output[-80:]))

        # The second door on the same start-up and reservations: a caller
        # reads the wall and pins a line.
        with open(os.path.join(folder, "PINNWAND.TXT"), "wb") as f:
            f.write(pinnwand.WALL)
        shutil.copy(os.path.join(dos_build, "PINPROBE.COM"), folder)
        wall_caller = dosbox.Caller(1, pinnwand.SCRIPT, pinnwand.GOODBYE)
        dosbox.dosbox_run(folder, wall_caller, ["copy FIRST.SYS PCBOARD.SYS", "BBS B",
                                                "PINPROBE.COM PCBOARD.SYS PINNWAND.TXT > WALL.OUT"])
        check(wall_caller.failure is None, "the wall's probe plays its session (%s)" % wall_caller.failure)
        runs.append("PINPROBE.COM PCBOARD.SYS")

        log = dosbox.read(folder, "MEMORY.LOG") or b""
        reports = re.findall(rb"stack (\d+) of (\d+) heap (\d+) of (\d+)\r\n", log)
        check(len(reports) == len(runs), "every run reports its memory (%r)" % log)
        for run, report in zip(runs, reports):
            stack, stack_reserved, heap, heap_reserved = (int(n) for n in report)
            print("  %-24s stack %5d of %5d, heap %5d of %5d" % (run, stack, stack_reserved, heap, heap_reserved))
            check(stack + STACK_MARGIN <= stack_reserved,
                  "%s: stack %d + margin %d within the %d reserved" % (run, stack, STACK_MARGIN, stack_reserved))
            check(heap + HEAP_MARGIN <= heap_reserved,
                  "%s: heap %d + margin %d within the %d reserved" % (run, heap, HEAP_MARGIN, heap_reserved))
            check(stack > 0 and heap > 0, "%s: the probe saw stack and heap in use" % run)
    finally:
        if failures and os.environ.get("TOLVAR_KEEP_DOSBOX_FOLDER"):
            print("folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
