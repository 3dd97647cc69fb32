#!/usr/bin/env python3
"""Reads ctest's output on standard input and shows what a person wants of
it: progress, each failing test's output in full, each skipped test with its
reason, and ctest's own summary ("100% tests passed, 0 tests failed out of
N"), which CI reads. The lines of tests that passed are left out.

Usage: ctest --output-on-failure --output-junit FILE ... | test_progress.py FILE
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

RESULT = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (\S+).*?(Passed|\*\*\*Skipped|\*\*\*Failed|\*\*\*\S+.*?|Failed.*?)\s+[\d.]+ sec")
START = re.compile(r"^\s*Start\s+\d+: ")
SUMMARY_START = re.compile(r"^\d+% tests passed")


def skip_reasons(junit_path):
    """Name to reason of each skipped test, from what it printed."""
    reasons = {}
    try:
        root = ElementTree.parse(junit_path).getroot()
    except (OSError, ElementTree.ParseError):
        return reasons
    for case in root.iter("testcase"):
        if case.get("status") != "notrun" and case.find("skipped") is None:
            continue
        output = case.findtext("system-out") or ""
        lines = output.splitlines()
        reason = ""
        for at, line in enumerate(lines):
            if line.rstrip().endswith("Skipped") and at + 1 < len(lines):
                reason = lines[at + 1].strip()
                break
        reasons[case.get("name")] = reason or "(it gave no reason)"
    return reasons


def main():
    junit_path = sys.argv[1] if len(sys.argv) > 1 else ""
    tty = sys.stdout.isatty()
    done = total = 0
    shown_step = -1
    skipped = []
    in_summary = False
    echo_failure = False   # the lines after a failed test's result are its output
    for raw in sys.stdin:
        line = raw.rstrip("\n")
        if SUMMARY_START.match(line):
            in_summary = True
        if in_summary:
            if tty:
                sys.stdout.write("\r\033[K")
                tty = False
            print(line)
            continue
        result = RESULT.match(line)
        if result:
            done, total = int(result.group(1)), int(result.group(2))
            verdict = result.group(4)
            echo_failure = "Passed" not in verdict and "Skipped" not in verdict
            if "Skipped" in verdict:
                skipped.append(result.group(3))
            if echo_failure:
                if tty:
                    sys.stdout.write("\r\033[K")
                print("FAILED: %s (%s)" % (result.group(3), verdict.strip("* ")))
            step = done * 10 // total
            if tty:
                sys.stdout.write("\r  %d/%d tests done" % (done, total))
                sys.stdout.flush()
            elif step != shown_step:
                shown_step = step
                print("  %d/%d tests done" % (done, total), flush=True)
            continue
        if START.match(line) or line.startswith("Test project "):
            echo_failure = False
            continue
        if echo_failure and line.strip():
            print("    " + line)
    if skipped:
        reasons = skip_reasons(junit_path)
        for name in skipped:
            print("skipped: %s: %s" % (name, reasons.get(name, "(it gave no reason)")))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
