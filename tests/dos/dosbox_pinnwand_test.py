#!/usr/bin/env python3
"""PINNWAND.COM and PINNWAND.EXE in a headless DOSBox: a caller on the null
modem reads the wall and pins a line with each, after the same BBS program
(bbs.asm) prepared the line as for the reading room. What must hold: both
show the wall's lines and end with their goodbye, and the wall then holds
its old lines and the two new ones, whole and CR LF ended. Called without
arguments, each names itself in its usage by the path DOS started it by.

Usage: dosbox_pinnwand_test.py DOS_BUILD_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import dosbox_session_test as dosbox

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
    work = tempfile.mkdtemp(prefix="tolvar-pinnwand-")
    failures = []
    try:
        folder = os.path.join(work, "dos")
        os.makedirs(folder)
        for name in ("PINNWAND.COM", "PINNWAND.EXE"):
            shutil.copy(os.path.join(dos_build, name), folder)
        with open(os.path.join(folder, "PCBOARD.SYS"), "wb") as f:
            f.write(dosbox.pcboard_sys())
        with open(os.path.join(folder, "PINNWAND.TXT"), "wb") as f:
            f.write(WALL)
        subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(folder, "BBS.COM"),
                        os.path.join(dosbox.HERE, "bbs.asm")], check=True)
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
        for name, path in (("COMUSAGE.OUT", b"C:\\PINNWAND.COM"), ("EXEUSAGE.OUT", b"C:\\DOORS\\PINNWAND.EXE")):
            with open(os.path.join(folder, name), "rb") as f:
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
