#!/usr/bin/env bash
# Serial-line figures of the real program with a caller on a loopback TCP
# line (telnet, unpaced): a 10 MB text shown non-stop, as a ratio to the same
# file sent over a plain socket; the keystroke echo round trip; the CPU while
# the caller idles at the menu. Prints, asserts nothing.
# Usage: scripts/bench_serial.sh [build-dir] [megabytes] [keystrokes] [idle-seconds]
# TOLVAR_BENCH_WRAP="perf record -g" runs the door under a profiler.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
megabytes=${2:-10}
keystrokes=${3:-2000}
idle=${4:-10}
work=$(mktemp -d)
trap 'kill "$door" 2>/dev/null || true; rm -rf "$work"' EXIT

printf 'BENCH BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n' > "$work/DORINFO1.DEF"
printf 'BIG.TXT\r\nGrosser Text\r\n' > "$work/TOLVAR.KFG"
printf 'Willkommen!\r\n' > "$work/tol_welc.ans"
python3 - "$work/BIG.TXT" "$megabytes" <<'EOF'
import sys
line = b"Tolvarin liest vor: eine Zeile Text fuer den Durchsatz, 0123456789.\r\n"
size = int(sys.argv[2]) * 1000 * 1000
with open(sys.argv[1], "wb") as out:
    out.write(line * (size // len(line)) + line[: size % len(line)])
EOF
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

(cd "$work" && TOLVAR_COM1="listen:127.0.0.1:$port,speed=max" TOLVAR_SCREEN=none TOLVAR_DRIVE_C="$work" \
    exec ${TOLVAR_BENCH_WRAP:-} "$build/tolvar" DORINFO1.DEF TOLVAR.KFG </dev/null >"$work/console.txt" 2>&1) &
door=$!

python3 - "$port" "$work/BIG.TXT" "$keystrokes" "$idle" "$door" <<'EOF'
import os, socket, statistics, sys, threading, time

port, path, keystrokes, idle, door = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
size = os.path.getsize(path)

def connect():
    for _ in range(400):
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            time.sleep(0.025)
    sys.exit("the door never listened")

class Caller:
    def __init__(self, sock):
        self.sock, self.seen, self.data = sock, 0, bytearray()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    def read(self):
        chunk = self.sock.recv(1 << 20)
        if not chunk:
            sys.exit("the door hung up")
        self.data += chunk
        return len(chunk)
    def wait_for(self, cue):
        while True:
            at = self.data.find(cue, self.seen)
            if at >= 0:
                self.seen = at + len(cue)
                return
            self.read()
    def type(self, keys):
        self.sock.sendall(keys)

def plain_socket_seconds():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    def send():
        peer, _ = server.accept()
        with open(path, "rb") as text:
            peer.sendfile(text)
        peer.close()
    sender = threading.Thread(target=send)
    sender.start()
    client = socket.create_connection(server.getsockname())
    start, got = time.perf_counter(), 0
    while True:
        chunk = client.recv(1 << 20)
        if not chunk:
            break
        got += len(chunk)
    seconds = time.perf_counter() - start
    sender.join()
    return seconds

def cpu_seconds():
    fields = open(f"/proc/{door}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

caller = Caller(connect())
caller.wait_for(b"Weitermachen")
caller.type(b"\r")
caller.wait_for(b"[E]nde : ")

# Keystroke echo: a key, then backspace, each waiting for the door's echo.
trips = []
for i in range(keystrokes):
    key, echo = (b"7", b"7") if i % 2 == 0 else (b"\x08", b"\x08 \x08")
    start = time.perf_counter()
    caller.type(key)
    caller.wait_for(echo)
    trips.append((time.perf_counter() - start) * 1000)
trips.sort()
print(f"keystroke echo round trip over {keystrokes} keys: median {statistics.median(trips):.3f} ms, "
      f"p99 {trips[int(len(trips) * 0.99) - 1]:.3f} ms (goal p99 <= 2 ms)")

# Idle at the menu.
before = cpu_seconds()
time.sleep(idle)
used = cpu_seconds() - before
print(f"CPU idling at the menu: {used:.3f} s in {idle} s = {100 * used / idle:.2f}% of a core (goal <= 1%)")

# The text, non-stop.
caller.type(b"1\r")
caller.wait_for(b"(NS)nonstop? ")
start = time.perf_counter()
caller.type(b"NS\r")
caller.wait_for(b"Weitermachen")
door_seconds = time.perf_counter() - start
plain = plain_socket_seconds()
print(f"{size / 1e6:.1f} MB non-stop: door {door_seconds:.3f} s ({size / door_seconds / 1e6:.2f} MB/s), "
      f"plain socket {plain:.3f} s ({size / plain / 1e6:.1f} MB/s), ratio {plain / door_seconds:.4f} (goal >= 0.5)")
caller.type(b"\r")
caller.wait_for(b"[E]nde : ")
caller.type(b"E\r")
caller.wait_for(b"Returning to system")
EOF
wait "$door" && echo "door exit status 0" || echo "door exit status $?"
