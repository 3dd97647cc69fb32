#!/usr/bin/env python3
"""A door outside this tree built for DOS from an installed kit alone: the
kit installed into a scratch root, the example door's project there
configured with find_package(TolvarinKit) and its dos_door() line, and the
PINNWAND.COM and PINNWAND.EXE so built played in DOSBox with the installed
runner. What must hold: both programs are built, nothing of the build names
this source tree, and both play the Pinnwand's session.

Usage: installed_kit_dos_test.py BUILD_FOLDER CMAKE
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))


def run(command, log, **options):
    result = subprocess.run(command, stdout=log, stderr=subprocess.STDOUT, **options)
    return result.returncode == 0


def main():
    build, cmake = sys.argv[1:3]
    failures = []
    work = tempfile.mkdtemp(prefix="tolvar-dos-kit-")
    try:
        root = os.path.join(work, "root")
        prefix = os.path.join(root, "usr")
        door = os.path.join(work, "door")
        door_build = os.path.join(work, "door-build")
        with open(os.path.join(work, "log.txt"), "w") as log:
            ok = run([cmake, "--install", build, "--prefix", "/usr"], log, env=dict(os.environ, DESTDIR=root))
            shutil.copytree(os.path.join(prefix, "share/doc/tolvarin/examples/pinnwand"), door)
            ok = ok and run([cmake, "-S", door, "-B", door_build, "-DCMAKE_PREFIX_PATH=" + prefix], log)
            ok = ok and run([cmake, "--build", door_build, "--target", "pinnwand_com", "pinnwand_exe"], log)
        if not ok:
            with open(os.path.join(work, "log.txt")) as log:
                failures.append("the door builds for DOS on the installed kit:\n" + log.read()[-3000:])
        else:
            for dirpath, _, names in os.walk(door_build):
                for name in names:
                    path = os.path.join(dirpath, name)
                    if name.endswith((".o", ".elf", ".COM", ".EXE")):
                        continue
                    with open(path, "rb") as f:
                        if SOURCE.encode() + b"/" in f.read():
                            failures.append("the door's build names this tree: %s" % path)
            played = subprocess.run([sys.executable, os.path.join(HERE, "dosbox_pinnwand_test.py"), door_build,
                                     "PINNWAND", os.path.join(prefix, "lib/tolvarin/dos")],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            print(played.stdout, end="")
            if played.returncode != 0:
                failures.append("both programs play the Pinnwand's session with the installed runner")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED  " + failure)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
