#!/usr/bin/env bash
# Sysop-terminal figures of the real program in screen mode on a
# pseudo-terminal of 80x25 with the real clock: the time from start until
# the welcome screen's text has been written to the terminal, and the CPU
# (user + system) while the door waits at the menu, with the bytes the
# terminal receives in that wait. Then what a long text shown non-stop
# costs: its time and the bytes drawn, which show that the screen is not
# redrawn per character. Prints, asserts nothing.
# Usage: scripts/bench_terminal.sh [starts] [idle-seconds] [text-lines]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/build_release.sh" tolvar)
starts=${1:-10}
idle=${2:-10}
lines=${3:-30000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/samples/DORINFO1.DEF" "$top/samples/tol_welc.ans" "$top/samples/TOLVAR.HLP" "$work/"
printf 'LANG.TXT\r\nEin langer Text\r\n' > "$work/TOLVAR.KFG"
python3 - "$work/LANG.TXT" "$lines" <<'EOF'
import sys
with open(sys.argv[1], "w") as out:
    for n in range(1, int(sys.argv[2]) + 1):
        out.write("Zeile %d eines langen Textes, non-stop gezeigt.\r\n" % n)
EOF

python3 - "$build/tolvar" "$top/samples" "$starts" "$idle" "$work" <<'EOF'
import fcntl, os, select, signal, statistics, struct, sys, termios, time

binary, samples, starts, idle, long_text = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
ticks = os.sysconf("SC_CLK_TCK")

def start_door(folder=samples):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    began = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.chdir(folder)
        env = dict(os.environ, TERM="xterm-256color")
        env.pop("TOLVAR_SCREEN", None)
        os.execve(binary, [binary, "DORINFO1.DEF", "TOLVAR.KFG"], env)
    os.close(slave)
    return pid, master, began

def read_until(master, marker, limit=10.0):
    seen = b""
    end = time.perf_counter() + limit
    while marker not in seen[-4096:]:
        left = end - time.perf_counter()
        if left <= 0:
            raise SystemExit("gave up waiting for %r" % marker)
        if select.select([master], [], [], left)[0]:
            seen += os.read(master, 65536)
    return seen, time.perf_counter()

def drain(master, seconds):
    """Reads for `seconds`; returns the byte count."""
    got = 0
    end = time.perf_counter() + seconds
    while (left := end - time.perf_counter()) > 0:
        if select.select([master], [], [], left)[0]:
            got += len(os.read(master, 65536))
    return got

def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime, stime

def to_menu(master):
    read_until(master, welcome)
    os.write(master, b"\r")
    read_until(master, b"Anzahl der Texte")

def finish(pid, master):
    os.write(master, b"e\r")
    try:
        read_until(master, b"Returning to system", 5)
    except SystemExit:
        os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(master)

welcome = "Willkommen in der Lesestube".encode()
times = []
for _ in range(starts):
    pid, master, began = start_door()
    _, drawn = read_until(master, welcome)
    times.append((drawn - began) * 1000)
    os.write(master, b"\r")
    read_until(master, b"Anzahl der Texte")
    finish(pid, master)
print("start to welcome screen drawn (%d starts): min %.1f ms, median %.1f ms, max %.1f ms (goal <= 30 ms)"
      % (starts, min(times), statistics.median(times), max(times)))

pid, master, _ = start_door()
to_menu(master)
drain(master, 0.5)   # let the menu settle
before = cpu_ticks(pid)
waited_from = time.perf_counter()
written = drain(master, idle)
waited = time.perf_counter() - waited_from
used = (cpu_ticks(pid) - before) / ticks
print("waiting at the menu for %.1f s: CPU %.3f s = %.2f%% of a core (goal <= 1%%), %d bytes to the terminal"
      % (waited, used, 100 * used / waited, written))
finish(pid, master)

pid, master, _ = start_door(long_text)
to_menu(master)
os.write(master, b"1\r")
read_until(master, b"More")
size = os.path.getsize(os.path.join(long_text, "LANG.TXT"))
began = time.perf_counter()
os.write(master, b"ns\r")
shown, ended = read_until(master, "Drücke".encode(), 300)
print("a %.1f MB text shown non-stop: %.2f s, %d bytes to the terminal (%.1f%% of the text)"
      % (size / 1e6, ended - began, len(shown), 100 * len(shown) / size))
os.write(master, b"\r")
read_until(master, b"Anzahl der Texte")
finish(pid, master)
EOF
