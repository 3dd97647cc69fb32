#!/usr/bin/env bash
# Serial-line figures of the real program (release build) with callers on
# loopback telnet lines, side by side in one run:
#   - unpaced: a text shown non-stop, bytes/s against the same file over a
#     plain socket; the keystroke echo round trip; the CPU idling at the menu
#   - paced at 2400 and 38400 bit/s: the CPU while a text is shown non-stop,
#     through the door's own UART driver, a FOSSIL driver and a DigiBoard
#     driver
#   - PC entries and UART interrupts per byte sent, as the PC counts them
#   - N paced callers (38400) reading at once: the slowest one's rate against
#     the line rate
#   - callers who stop reading in the middle of a text (38400): the CPU of a
#     door held by a full line, once it is held, on a telnet line with each of
#     the three drivers, a serial device (a pseudo-terminal), standard input
#     and output, and a socket handed over as a descriptor
# CPU figures are the scheduler's run time (/proc/PID/schedstat). Prints,
# asserts nothing.
# Usage: scripts/bench_serial.sh [callers] [megabytes] [paced-seconds] [keystrokes] [idle-seconds] [stall-seconds]
# TOLVAR_BENCH_WRAP="perf record -g" runs the unpaced door under a profiler.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/build_release.sh" tolvar)
callers=${1:-8}
megabytes=${2:-10}
paced_seconds=${3:-20}
keystrokes=${4:-2000}
idle=${5:-10}
stall_seconds=${6:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'BENCH BBS\r\nSYS\r\nOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n' > "$work/DORINFO1.DEF"
printf 'BIG.TXT\r\nGrosser Text\r\nLONG.TXT\r\nLanger Text\r\n' > "$work/TOLVAR.KFG"
printf 'Willkommen!\r\n' > "$work/tol_welc.ans"
python3 - "$work" "$megabytes" <<'EOF_TEXTS'
import sys
line = b"Tolvarin liest vor: eine Zeile Text fuer den Durchsatz, 0123456789.\r\n"
def write(name, size):
    with open(f"{sys.argv[1]}/{name}", "wb") as out:
        out.write(line * (size // len(line)) + line[: size % len(line)])
write("BIG.TXT", int(sys.argv[2]) * 1000 * 1000)
write("LONG.TXT", 1000 * 1000)   # longer than any paced window shows, and than a stalled caller's wait
EOF_TEXTS

exec python3 - "$build/tolvar" "$work" "$callers" "$paced_seconds" "$keystrokes" "$idle" "$stall_seconds" <<'EOF_BENCH'
import fcntl, os, pty, selectors, shlex, socket, statistics, subprocess, sys, threading, time

binary, work = sys.argv[1], sys.argv[2]
callers, paced_seconds, keystrokes, idle, stall_seconds = (int(a) for a in sys.argv[3:8])
wrap = shlex.split(os.environ.get("TOLVAR_BENCH_WRAP", ""))
size = os.path.getsize(f"{work}/BIG.TXT")
doors = 0

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def tcp_pair():
    """Both ends of a loopback TCP connection: the caller's and the door's."""
    with socket.socket() as server:
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        caller = socket.create_connection(server.getsockname())
        door, _ = server.accept()
    return caller, door

# The INT 14h driver a door is started with: its switch and its port option.
DRIVERS = {"uart": ([], []), "fossil": (["--fossil"], ["PORT:F:1"]), "digi": (["--digi"], ["PORT:D:0"])}
F_SETPIPE_SZ = 1031

class Door:
    """One door and its caller: on a listening telnet line ("telnet"), a telnet
    connection the BBS hands over ("telnet_fd"), standard input and output
    ("stdio"), a local socket handed over ("fd") or a serial device, the slave
    of a pseudo-terminal ("serial"). `small_buffers` makes the buffers on the
    caller's way small, so a caller who stops reading fills them soon (a
    listening door's own socket grows its buffer as it likes)."""
    def __init__(self, speed, wrapped=False, driver="uart", line="telnet", small_buffers=False):
        global doors
        doors += 1
        self.counts = f"{work}/counts.{doors}"
        switches, port_option = DRIVERS[driver]
        env = dict(os.environ, TOLVAR_SCREEN="none", TOLVAR_DRIVE_C=work, TOLVAR_COUNTS=self.counts)
        command = (wrap if wrapped else []) + [binary] + switches + ["DORINFO1.DEF", "TOLVAR.KFG"] + port_option
        streams = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if line == "telnet":
            port = free_port()
            env["TOLVAR_COM1"] = f"listen:127.0.0.1:{port},speed={speed}"
        elif line == "stdio":
            env["TOLVAR_COM1"] = f"stdio,speed={speed}"
            streams.update(stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        elif line in ("fd", "telnet_fd"):
            ours, theirs = socket.socketpair() if line == "fd" else tcp_pair()
            if small_buffers:
                # The smallest a local socket takes; TCP a few segments' worth.
                # (A TCP receiver with so small a buffer announces room again
                # only when TCP's window probe asks, which after a long stall
                # comes half a minute later: the caller's first key after it
                # waits that long, the door sends at once when told.)
                theirs.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 if line == "fd" else 16384)
                ours.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 if line == "fd" else 4096)
            env["TOLVAR_COM1"] = f"fd:{theirs.fileno()},speed={speed}"
            streams["pass_fds"] = [theirs.fileno()]
        elif line == "serial":
            # The slave stays open here too: a master whose slave nobody has
            # open (the door not started yet) reads as an error.
            master, self.slave = pty.openpty()
            env["TOLVAR_COM1"] = f"serial:{os.ttyname(self.slave)},speed={speed}"
        self.process = subprocess.Popen(command, cwd=work, env=env, **streams)
        if line == "telnet":
            self.sock = socket.socket()
            for _ in range(400):
                try:
                    self.sock.connect(("127.0.0.1", port))
                    break
                except OSError:
                    time.sleep(0.025)
            else:
                sys.exit("a door never listened")
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.input = self.output = self.sock.fileno()
        elif line == "stdio":
            self.input, self.output = self.process.stdout.fileno(), self.process.stdin.fileno()
            if small_buffers:
                fcntl.fcntl(self.input, F_SETPIPE_SZ, 4096)
        elif line in ("fd", "telnet_fd"):
            theirs.close()
            self.sock = ours
            self.input = self.output = ours.fileno()
        else:
            self.input = self.output = master
        self.data, self.seen = bytearray(), 0

    def fileno(self):
        return self.input

    def read(self):
        try:
            chunk = os.read(self.input, 1 << 20)
        except OSError:   # a pseudo-terminal's slave closed
            chunk = b""
        if not chunk:
            sys.exit("a door hung up")
        self.data += chunk
        return len(chunk)

    def wait_for(self, cue):
        # Each chunk is searched once (with the cue's length before it), and
        # what is behind a cue found is dropped: a long text costs no more.
        while (at := self.data.find(cue, self.seen)) < 0:
            self.seen = max(self.seen, len(self.data) - len(cue))
            self.read()
        del self.data[: at + len(cue)]
        self.seen = 0

    def type(self, keys):
        while keys:
            keys = keys[os.write(self.output, keys):]

    def to_menu(self):
        self.wait_for(b"Weitermachen")
        self.type(b"\r")
        self.wait_for(b"[E]nde : ")

    def start_text(self, number):
        self.type(f"{number}\r".encode())
        self.wait_for(b"(NS)nonstop? ")
        self.type(b"NS\r")

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/schedstat") as stat:
            return int(stat.read().split()[0]) / 1e9

    def bytes_written(self):
        """What the door has written so far, to its line and its sysop's console."""
        with open(f"/proc/{self.process.pid}/io") as io:
            return next(int(line.split()[1]) for line in io if line.startswith("wchar"))

    def stop_text(self):
        self.type(b"\x0b")   # Ctrl-K
        self.wait_for(b"Weitermachen")
        self.type(b"\r")
        self.wait_for(b"[E]nde : ")

    def finish(self):
        """Leaves the door; returns the PC's counts."""
        self.type(b"E\r")
        self.wait_for(b"Returning to system")
        self.process.wait(timeout=60)
        with open(self.counts) as numbers:
            return {name: int(value) for name, value in (line.split() for line in numbers)}

def per_byte(counts):
    sent = max(1, counts["uart_bytes_sent"])
    return f"{counts['entries'] / sent:.1f} PC entries and {counts['uart_interrupts'] / sent:.3f} UART interrupts per byte"

def plain_socket_seconds(path):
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
    start = time.perf_counter()
    while client.recv(1 << 20):
        pass
    seconds = time.perf_counter() - start
    sender.join()
    return seconds

# Unpaced: echo, idle, the big text.
door = Door("max", wrapped=True)
door.to_menu()
trips = []
for i in range(keystrokes):
    key, echo = (b"7", b"7") if i % 2 == 0 else (b"\x08", b"\x08 \x08")
    start = time.perf_counter()
    door.type(key)
    door.wait_for(echo)
    trips.append((time.perf_counter() - start) * 1000)
trips.sort()
print(f"keystroke echo round trip over {keystrokes} keys: median {statistics.median(trips):.3f} ms, "
      f"p99 {trips[int(len(trips) * 0.99) - 1]:.3f} ms (goal p99 <= 2 ms)")
before = door.cpu_seconds()
time.sleep(idle)
used = door.cpu_seconds() - before
print(f"CPU idling at the menu: {used * 1000:.1f} ms in {idle} s = {100 * used / idle:.3f}% of a core (goal <= 1%)")
door.type(b"\r")   # the echo test left a line to end
door.wait_for(b"[E]nde : ")
door.start_text(1)
start = time.perf_counter()
cpu_before = door.cpu_seconds()
door.wait_for(b"Weitermachen")
door_seconds = time.perf_counter() - start
door_cpu = door.cpu_seconds() - cpu_before
door.type(b"\r")
door.wait_for(b"[E]nde : ")
counts = door.finish()
plain = plain_socket_seconds(f"{work}/BIG.TXT")
print(f"unpaced, {size / 1e6:.1f} MB non-stop: door {door_seconds:.3f} s = {size / door_seconds / 1e6:.2f} MB/s "
      f"(goal >= 10 MB/s), {door_cpu:.2f} CPU s; plain socket {plain:.3f} s = {size / plain / 1e6:.0f} MB/s; "
      f"ratio {plain / door_seconds:.4f}")
print(f"unpaced: {per_byte(counts)}")

# Paced, one caller at a time.
def start_long_text(doors):
    """Every door's caller starts the long text non-stop, side by side."""
    for d in doors:
        d.to_menu()
    for d in doors:
        d.start_text(2)
    for d in doors:
        d.wait_for(b"Tolvarin liest vor")

def paced_window(doors, seconds):
    """Reads every door's caller for `seconds`; returns bytes and CPU seconds of each."""
    selector = selectors.DefaultSelector()
    for d in doors:
        selector.register(d, selectors.EVENT_READ, d)
    got = {d: 0 for d in doors}
    cpu = {d: d.cpu_seconds() for d in doors}
    end = time.perf_counter() + seconds
    while (left := end - time.perf_counter()) > 0:
        for key, _ in selector.select(left):
            got[key.data] += key.data.read()
    selector.close()
    return {d: (got[d], d.cpu_seconds() - cpu[d]) for d in doors}

for driver, name in (("uart", "the door's UART driver"), ("fossil", "a FOSSIL driver"), ("digi", "a DigiBoard driver")):
    for speed in (2400, 38400):
        door = Door(speed, driver=driver)
        start_long_text([door])
        [(got, cpu)] = paced_window([door], paced_seconds).values()
        door.stop_text()
        counts = door.finish()
        line_rate = speed / 10
        print(f"paced {speed} bit/s through {name}, a text non-stop for {paced_seconds} s: CPU "
              f"{100 * cpu / paced_seconds:.2f}% of a core (goal <= 2% at 38400), {got / paced_seconds:.0f} B/s = "
              f"{100 * got / paced_seconds / line_rate:.1f}% of the line rate; {per_byte(counts)}")

# Paced, many callers at once.
doors_at_once = [Door(38400) for _ in range(callers)]
start_long_text(doors_at_once)
window = max(10, paced_seconds // 2)
results = paced_window(doors_at_once, window)
rates = sorted(got / window for got, _ in results.values())
cpu = sum(used for _, used in results.values())
print(f"{callers} paced callers at 38400 bit/s at once for {window} s on {os.cpu_count()} cores: slowest "
      f"{rates[0]:.0f} B/s = {100 * rates[0] / 3840:.1f}% of the line rate (goal >= 99%), median "
      f"{statistics.median(rates):.0f} B/s, CPU of all {100 * cpu / window:.1f}% of a core")
for d in doors_at_once:
    d.stop_text()
    d.finish()

# Callers who stop reading, side by side.
def held(doors, settled=2.0, limit=180):
    """Waits until no door has written anything for `settled` seconds: its line
    and everything on the way are full, and the door waits for its line (while
    it still sends, it also mirrors the text on its sysop's console). Returns
    the doors that never settled within `limit` seconds."""
    last = {d: (d.bytes_written(), time.perf_counter()) for d in doors}
    waiting = set(doors)
    end = time.perf_counter() + limit
    while waiting and time.perf_counter() < end:
        time.sleep(0.25)
        for d in list(waiting):
            written, since = last[d]
            now_written = d.bytes_written()
            if now_written != written:
                last[d] = (now_written, time.perf_counter())
            elif time.perf_counter() - since >= settled:
                waiting.discard(d)
    return waiting

stall_kinds = (("telnet_fd", "uart", "telnet, UART driver"), ("telnet_fd", "fossil", "telnet, FOSSIL driver"),
               ("telnet_fd", "digi", "telnet, DigiBoard driver"), ("serial", "uart", "serial device"),
               ("stdio", "uart", "stdio"), ("fd", "uart", "fd: local socket"))
stalled = {Door(38400, driver=driver, line=line, small_buffers=True): label for line, driver, label in stall_kinds}
start_long_text(stalled)
never = held(stalled)
before = {d: d.cpu_seconds() for d in stalled}
time.sleep(stall_seconds)
figures = "; ".join(f"{label} " + ("never held" if d in never else
                                    f"{100 * (d.cpu_seconds() - before[d]) / stall_seconds:.3f}%")
                    for d, label in stalled.items())
print(f"callers who stopped reading (38400 bit/s), the door held by its full line for {stall_seconds} s, "
      f"CPU of a core: {figures} (goal: about nothing)")
for d in stalled:
    d.stop_text()
    d.finish()
EOF_BENCH
