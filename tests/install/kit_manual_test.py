#!/usr/bin/env python3
"""The door authors' manual against the installed kit: the kit installed
into a scratch root, every function its headers declare (outside a class or
struct body) must have an entry in the installed manual, a heading line
"### ..." that names it as `name(`. What fails: a call added to a header
without its entry, or an entry's heading that misspells the call.

Usage: kit_manual_test.py BUILD_FOLDER CMAKE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def declared_functions(header_text):
    """Names of the functions declared at namespace level."""
    text = re.sub(r"//[^\n]*", "", header_text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("#"))
    text = re.sub(r"__attribute__\s*\(\(.*?\)\)", "", text)
    names = []
    stack = []                  # "namespace" or "block" for each open brace
    statement = ""
    for c in text:
        if c == "{":
            kind = "namespace" if re.search(r"\bnamespace\s*[\w:]*\s*$", statement) else "block"
            if kind == "block" and all(k == "namespace" for k in stack):
                # A function defined in the header is declared too.
                take(statement, names)
            stack.append(kind)
            statement = ""
        elif c == "}":
            if stack:
                stack.pop()
            statement = ""
        elif c == ";":
            if all(k == "namespace" for k in stack):
                take(statement, names)
            statement = ""
        else:
            statement += c
    return names


def take(statement, names):
    statement = " ".join(statement.split())
    if not statement or re.match(r"(typedef|using|enum|struct|class|template|static_assert)\b", statement):
        return
    found = re.match(r"[^()=]*?\b(~?\w+)\s*\(", statement)
    if found and found.group(1) not in ("operator", "alignas", "decltype"):
        names.append(found.group(1))


def main():
    build, cmake = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="tolvar-manual-")
    failures = []
    try:
        subprocess.run([cmake, "--install", build, "--prefix", "/usr"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, DESTDIR=work))
        include = os.path.join(work, "usr/include/tolvarin")
        with open(os.path.join(work, "usr/share/doc/tolvarin/kit.md"), encoding="utf-8") as f:
            headings = [line for line in f.read().split("\n") if line.startswith("### ")]
        count = 0
        for folder, _, files in sorted(os.walk(include)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    functions = declared_functions(f.read())
                for function in dict.fromkeys(functions):
                    count += 1
                    if not any("`%s(" % function in heading or "`pc::%s(" % function in heading
                               for heading in headings):
                        failures.append("%s: %s has no entry" % (os.path.relpath(path, include), function))
        if count < 100:
            failures.append("only %d functions found in the installed headers" % count)
        print("%d functions declared" % count)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED  " + failure)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
