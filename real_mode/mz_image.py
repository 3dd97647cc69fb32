#!/usr/bin/env python3
"""Puts an MZ header without relocations in front of the small-model image.

The linker script leaves the layout in symbols: the code's size in
paragraphs (where the data segment, and so SS, begins), the image's size
and the entry point. The data segment gets its whole 64 KiB through the
header's minimum allocation; SS:SP points at its top.
"""
import os
import struct
import subprocess
import sys


def symbols(nm, elf):
    out = subprocess.run([nm, "-P", elf], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3:
            table[fields[0]] = int(fields[2], 16)
    return table


def main():
    nm, objcopy, elf, out = sys.argv[1:5]
    table = symbols(nm, elf)
    raw = out + ".raw"
    subprocess.run([objcopy, "-O", "binary", elf, raw], check=True)
    with open(raw, "rb") as f:
        image = f.read()
    os.remove(raw)
    if len(image) != table["__image_size"]:
        sys.exit(f"mz_image: image is {len(image)} bytes, the linker laid out {table['__image_size']}")
    header_size = 32
    file_size = header_size + len(image)
    data_paragraph = table["__code_paragraphs"]
    load_paragraphs = (len(image) + 15) // 16
    needed = data_paragraph + 0x1000 - load_paragraphs
    header = struct.pack(
        "<2s13H",
        b"MZ",
        file_size % 512,              # bytes in the last page
        (file_size + 511) // 512,     # pages
        0,                            # relocations
        header_size // 16,            # header paragraphs
        needed,                       # minimum allocation beyond the image
        needed,                       # maximum allocation
        data_paragraph,               # SS, relative to the load segment
        table["__stack_top"],         # SP
        0,                            # checksum
        table["_start"],              # IP
        0,                            # CS
        0x1C,                         # relocation table offset
        0,                            # overlay
    )
    header += b"\0" * (header_size - len(header))
    with open(out, "wb") as f:
        f.write(header + image)


if __name__ == "__main__":
    main()
