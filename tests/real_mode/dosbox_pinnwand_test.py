#!/usr/bin/env python3
"""PINNWAND.COM and PINNWAND.EXE in a headless DOSBox: a caller on the null
modem reads the wall and pins a line with each, after the same BBS program
(bbs.asm) prepared the line as for the reading room. What must hold: both
show the wall's lines and end with their goodbye, and the wall then holds
its old lines and the two new ones, whole and CR LF ended. Called without
arguments, each names itself in its usage by the path DOS started it by.

NAME is the programs' name (PINNWAND unless told); KIT_DOS_FOLDER the
folder of the DOSBox runner (dosbox_door.py, bbs.asm), this tree's real_mode/
unless told, so that a door built on an installed kit is played with the
installed runner.

Usage: dosbox_pinnwand_test.py DOS_BUILD_FOLDER [NAME [KIT_DOS_FOLDER]]
"""
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "..", "..", "real_mode"))
import dosbox_door as dosbox  # noqa: E402

SCRIPT = [
    (b"Zeile 3", None),
    (b"heften? ", b"j\r"),
    (b"Dein Spruch: ", b"aus DOSBox\r"),
    (b"Angeheftet. Danke!", None),
    (b"Weitermachen", b"\r"),
]
GOODBYE = b"Zur\x81ck zum System, bitte warten..."
WALL = b"".join(b"24.12.26 ANRUFER: Zeile %d\r\n" % n for n in range(1, 4))


def main():
    dos_build = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else "PINNWAND"
    work = tempfile.mkdtemp(prefix="tolvar-pinnwand-")
    failures = []
    try:
        folder = os.path.join(work, "dos")
        os.makedirs(folder)
        for program in ("COM", "EXE"):
            shutil.copy(os.path.join(dos_build, "%s.%s" % (name, program)), os.path.join(folder, "PINNWAND." + program))
        with open(os.path.join(folder, "PCBOARD.SYS"), "wb") as f:
            f.write(dosbox.pcboard_sys())
        with open(os.path.join(folder, "PINNWAND.TXT"), "wb") as f:
            f.write(WALL)
        dosbox.bbs_program(folder)
        caller = dosbox.Caller(2, SCRIPT, GOODBYE)
        commands = ["copy PCBOARD.SYS FIRST.SYS",
                    "BBS B", "PINNWAND.COM PCBOARD.SYS PINNWAND.TXT > COM.OUT",
                    "copy FIRST.SYS PCBOARD.SYS",
                    "BBS B", "PINNWAND.EXE PCBOARD.SYS PINNWAND.TXT > EXE.OUT",
                    "PINNWAND.COM > COMUSAGE.OUT", "md DOORS", "copy PINNWAND.EXE DOORS",
                    "DOORS\\PINNWAND.EXE > EXEUSAGE.OUT"]
        dosbox.dosbox_run(folder, caller, commands)
        if caller.failure is not None:
            failures.append("both programs play the session (%s)" % caller.failure)
        with open(os.path.join(folder, "PINNWAND.TXT"), "rb") as f:
            wall = f.read()
        added = wall[len(WALL):]
        if not wall.startswith(WALL) or not re.fullmatch(rb"(\d\d\.\d\d\.\d\d ERIKA MUSTER: aus DOSBox\r\n){2}", added):
            failures.append("the wall keeps its lines and gets both new ones: %r" % wall)
        for output, path in (("COMUSAGE.OUT", b"C:\\PINNWAND.COM"), ("EXEUSAGE.OUT", b"C:\\DOORS\\PINNWAND.EXE")):
            with open(os.path.join(folder, output), "rb") as f:
                usage = f.read()
            if b"Syntax : " + path + b" <" not in usage:
                failures.append("the usage names the program by its path %r: %r" % (path, usage))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED  " + failure)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
