#!/usr/bin/env python3
"""The Windows zip holds what a sysop installs from: tolvar.exe (a PE
program for x86-64), every sample as it is in the source tree, and the
manual as plain text with CR LF lines, nothing of groff's overstrike or
escape sequences in it."""
import pathlib
import sys
import zipfile

zip_path, samples = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
problems = []
with zipfile.ZipFile(zip_path) as archive:
    names = archive.namelist()
    top = {name.split("/")[0] for name in names}
    if len(top) != 1:
        problems.append(f"more than one top folder: {sorted(top)}")
    root = sorted(top)[0]
    exe = archive.read(f"{root}/tolvar.exe")
    # MZ, then at the offset at 0x3C the PE header, machine 0x8664.
    pe = int.from_bytes(exe[0x3C:0x40], "little")
    if exe[:2] != b"MZ" or exe[pe:pe + 4] != b"PE\0\0" or exe[pe + 4:pe + 6] != b"\x64\x86":
        problems.append("tolvar.exe is no x86-64 Windows program")
    for sample in sorted(p for p in samples.rglob("*") if p.is_file()):
        name = f"{root}/samples/{sample.relative_to(samples).as_posix()}"
        if name not in names:
            problems.append(f"{name} is missing")
        elif archive.read(name) != sample.read_bytes():
            problems.append(f"{name} differs from the source tree's")
    manual = archive.read(f"{root}/TOLVAR.TXT")
    if b"TOLVAR" not in manual.upper() or b"DOOR32.SYS" not in manual:
        problems.append("TOLVAR.TXT is not the manual")
    if b"\x08" in manual or b"\x1b" in manual:
        problems.append("TOLVAR.TXT has overstrike or escape sequences")
    if manual.count(b"\n") != manual.count(b"\r\n"):
        problems.append("TOLVAR.TXT has lines that do not end in CR LF")
for problem in problems:
    print(problem)
print(f"{len(names)} files in {zip_path.name}, {len(problems)} problems")
sys.exit(1 if problems else 0)
