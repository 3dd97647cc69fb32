#!/usr/bin/env python3
"""Soak: many random sessions on the real program over telnet, side by side.

Each run starts the door with a PCBOARD.SYS in layout B and a listening
telnet line on loopback, plays a random walk of a caller through the reading
room (menu numbers, W, H, Enter, N/NS at More, long texts) and ends it in a
random way at a random moment: E, a close, a reset, a half-close, SIGHUP,
SIGTERM, a Ctrl-K storm, a flood of random bytes or of telnet commands, a
caller that stops reading. Every run checks the door's end (within a bound),
its status, the PCBOARD.SYS write-back (length unchanged, only the bytes the
door may change differ, minutes left and credit as expected), leftover
processes and the door's peak memory. A failing run's seed replays it:
scripts/soak.sh 1 --seed SEED.
"""
import argparse
import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

MENU = b"[E]nde : "
MORE = b"More:"
ENTER = b"Weitermachen"
EXIT_BOUND = 60            # seconds a door may take to end after the caller's end
MINUTES_LEFT, CREDIT = 42, 3
# Offsets the door may write back: the sysop's toggles and flag, the credit
# word and the minutes-left word.
MAY_CHANGE = set(range(0, 9)) | {78, 79, 109, 110}
ENDS = ["E", "close", "reset", "half-close", "SIGHUP", "SIGTERM", "ctrl-k-storm", "random-flood",
        "telnet-flood", "stops-reading"]


def pcboard_sys():
    image = bytearray(b" " * 128)

    def put(offset, data):
        image[offset:offset + len(data)] = data

    def word(offset, value):
        image[offset:offset + 2] = struct.pack("<h", value)
    put(0, b"-1 0-1 0N"); put(9, b"-1"); put(11, b"Y"); put(12, b"U"); put(13, b"38400"); put(18, b"38400")
    word(23, 7); put(25, b"ERIKA"); put(40, b"SECRET"); word(52, 600); word(54, -12); put(56, b"10:00")
    word(61, 60); word(63, 1024); image[65] = 2; put(66, b"ABCDE"); put(71, b"FGHIJ"); word(76, 5)
    word(78, CREDIT); put(80, b"GER"); put(84, b"ERIKA MUSTER"); word(109, MINUTES_LEFT); image[111] = 3
    put(112, b"04:30"); put(117, b" 0 0"); put(121, b"MEMO"); put(125, b"1")
    return bytes(image)


def lay_out(folder):
    long_text = b"".join(b"Zeile %d eines langen Textes\r\n" % i for i in range(1, 400))
    files = {
        "PCBOARD.SYS": pcboard_sys(),
        "TOLVAR.KFG": b"KURZ.TXT\r\nEin kurzer Text\r\nLANG.TXT\r\nEin langer Text\r\nMITTEL.TXT\r\nMittel\r\n",
        "KURZ.TXT": b"Ein kurzer Text.\r\n",
        "LANG.TXT": long_text,
        "MITTEL.TXT": long_text[:3000],
        "TOLVAR.HLP": b"Hilfe.\r\n" * 30,
        "tol_welc.ans": b"\x1b[2JWillkommen!\r\n",
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    os.utime(os.path.join(folder, "PCBOARD.SYS"), (1000, 1000))


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class Caller:
    """The caller's end: what arrived (telnet commands left out), and typing."""

    def __init__(self, sock):
        self.sock = sock
        self.text = b""
        self.looked = 0
        self.alive = True

    def read(self, timeout):
        self.sock.settimeout(timeout)
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return True
        except OSError:
            self.alive = False
            return False
        if not data:
            self.alive = False
            return False
        self.text += data.replace(b"\xff\xff", b"\x00")   # good enough to find the cues
        return True

    def wait_for_any(self, cues, limit):
        until = time.time() + limit
        while time.time() < until:
            found = [(self.text.find(c, self.looked), c) for c in cues]
            found = [f for f in found if f[0] >= 0]
            if found:
                at, cue = min(found)
                self.looked = at + len(cue)
                return cue
            if not self.read(0.2):
                return None
        return None

    def type(self, data):
        try:
            self.sock.sendall(data)
            return True
        except OSError:
            self.alive = False
            return False


def walk(caller, rng, steps):
    """A random walk from the welcome screen on; False when the door stopped answering."""
    for _ in range(steps):
        cue = caller.wait_for_any([MENU, MORE, ENTER], 20)
        if cue is None:
            return False
        if cue == MENU:
            caller.type(rng.choice([b"1\r", b"2\r", b"3\r", b"W\r", b"H\r", b"\r", b"2\r\n", b"3\r\x00"]))
        elif cue == MORE:
            caller.type(rng.choice([b"\r", b"N\r", b"NS\r", b"Y\r"]))
        else:
            caller.type(b"\r")
    return True


def to_menu_and_leave(caller):
    # A Ctrl-K cuts whatever the door is showing, its prompts too, so after a
    # storm the door may wait at a prompt the caller never saw. A caller who
    # sees nothing presses Enter; a door that still shows nothing is hung.
    nudges = 0
    for _ in range(20):
        cue = caller.wait_for_any([MENU, MORE, ENTER], 5)
        if cue is None:
            if nudges == 4:
                return
            nudges += 1
            caller.type(b"\r")
            continue
        if cue == MENU:
            caller.type(b"E\r")
            return
        caller.type(b"N\r" if cue == MORE else b"\r")


def end_session(kind, caller, door, rng):
    sock = caller.sock
    if kind == "E":
        to_menu_and_leave(caller)
    elif kind == "close":
        sock.close()
    elif kind == "reset":
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        sock.close()
    elif kind == "half-close":
        sock.shutdown(socket.SHUT_WR)
    elif kind in ("SIGHUP", "SIGTERM"):
        door.send_signal(getattr(signal, kind))
    elif kind == "ctrl-k-storm":
        for _ in range(rng.randint(5, 50)):
            caller.type(b"\x0b" * rng.randint(1, 20))
            caller.read(0.01)
        to_menu_and_leave(caller)
    elif kind == "random-flood":
        caller.type(bytes(rng.getrandbits(8) for _ in range(rng.randint(1000, 200000))))
        sock.close()
    elif kind == "telnet-flood":
        commands = [b"\xff\xfb", b"\xff\xfc", b"\xff\xfd", b"\xff\xfe"]
        flood = b"".join(rng.choice(commands) + bytes([rng.getrandbits(8)]) for _ in range(rng.randint(10000, 300000)))
        sock.setblocking(False)
        sent, until = 0, time.time() + 3
        while sent < len(flood) and time.time() < until:
            try:
                sent += sock.send(flood[sent:sent + 65536])
            except BlockingIOError:
                time.sleep(0.01)
            except OSError:
                break
        sock.close()
    elif kind == "stops-reading":
        # Asks for the long text and never reads again; after a while the BBS gives up on it.
        caller.type(b"2\rNS\r")
        time.sleep(rng.uniform(0.5, 3))
        door.send_signal(signal.SIGHUP if rng.random() < 0.5 else signal.SIGTERM)


def memory_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def leftovers(folder):
    found = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/cwd" % entry).startswith(folder):
                found += 1
        except OSError:
            pass
    return found


def check_write_back(folder, status, seconds):
    """None when the drop file is as it must be, else what is wrong."""
    path = os.path.join(folder, "PCBOARD.SYS")
    before = pcboard_sys()
    with open(path, "rb") as f:
        after = f.read()
    written = os.stat(path).st_mtime != 1000
    if len(after) != len(before):
        return "corrupt: length %d" % len(after)
    changed = [i for i in range(len(after)) if after[i] != before[i] and i not in MAY_CHANGE]
    if changed:
        return "corrupt: bytes %s changed" % changed[:8]
    if status == 0 and not written:
        return "lost: the session ran but PCBOARD.SYS was not written back"
    if written:
        minutes = struct.unpack("<h", after[109:111])[0]
        credit = struct.unpack("<h", after[78:80])[0]
        if not MINUTES_LEFT - (int(seconds) // 60 + 2) <= minutes <= MINUTES_LEFT:
            return "corrupt: %d minutes left" % minutes
        if credit != CREDIT:
            return "corrupt: credit %d" % credit
    return None


def start_listening_door(binary, folder):
    """The door waiting for its caller on a port of its own.

    A port found free may be taken by someone else (another run's door, a
    client's own end) before the door binds it; then the door ends at once,
    and a caller sent to that port would reach another run's door. So the
    caller goes only once the door says it waits, and a door that could not
    listen is started again on another port."""
    path = os.path.join(folder, "sysop.txt")
    for _ in range(10):
        port = free_port()
        environment = {"PATH": "/usr/bin:/bin", "TOLVAR_SCREEN": "none",
                       "TOLVAR_COM1": "listen:127.0.0.1:%d" % port}
        log = open(path, "wb")
        door = subprocess.Popen([binary, "PCBOARD.SYS", "TOLVAR.KFG"], cwd=folder, env=environment,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        until = time.time() + EXIT_BOUND
        while door.poll() is None and time.time() < until:
            with open(path, "rb") as written:
                if b"waiting for a caller" in written.read():
                    return door, log, port
            time.sleep(0.01)
        with open(path, "rb") as written:
            if door.poll() is None or b"cannot listen" not in written.read():
                return door, log, port
        log.close()
    return door, log, port


def one_run(binary, seed):
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(prefix="tolvar-soak-")
    result = {"seed": seed, "status": None, "hang": False, "write_back": None, "leftover": 0, "memory": 0}
    try:
        lay_out(folder)
        door, log, port = start_listening_door(binary, folder)
        started = time.time()
        watching = True

        def watch_memory():
            while watching:
                result["memory"] = max(result["memory"], memory_kb(door.pid))
                time.sleep(0.05)
        watcher = threading.Thread(target=watch_memory, daemon=True)
        watcher.start()
        sock = None
        for _ in range(200):
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                time.sleep(0.025)
        result["end"] = kind = rng.choice(ENDS)
        if sock is not None:
            caller = Caller(sock)
            walk(caller, rng, rng.randint(0, 12))
            end_session(kind, caller, door, rng)
            # The caller keeps reading (unless it stopped) so the door can finish.
            until = time.time() + EXIT_BOUND
            while door.poll() is None and time.time() < until:
                if kind != "stops-reading" and caller.alive and sock.fileno() >= 0:
                    caller.read(0.1)
                else:
                    time.sleep(0.1)
        try:
            result["status"] = door.wait(timeout=max(1, EXIT_BOUND - (time.time() - started)))
        except subprocess.TimeoutExpired:
            result["hang"] = True
            door.kill()
            door.wait()
        watching = False
        watcher.join()
        if sock is not None:
            sock.close()
        log.close()
        result["write_back"] = check_write_back(folder, result["status"], time.time() - started)
        result["leftover"] = leftovers(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result


def failed(result):
    return result["hang"] or result["status"] not in (0, 5) or result["write_back"] or result["leftover"]


def main():
    parser = argparse.ArgumentParser(description="random sessions on the real program")
    parser.add_argument("runs", nargs="?", type=int, default=200)
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "tolvar"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=None, help="first run's seed (the others follow it)")
    parser.add_argument("--max-seconds", type=int, default=3600, help="no new run starts after this")
    arguments = parser.parse_args()
    arguments.binary = os.path.abspath(arguments.binary)
    first = arguments.seed if arguments.seed is not None else random.randrange(1 << 30)
    seeds = list(range(first, first + arguments.runs))
    results, lock = [], threading.Lock()
    deadline = time.time() + arguments.max_seconds

    def worker():
        while True:
            with lock:
                if not seeds or time.time() > deadline:
                    return
                seed = seeds.pop(0)
            result = one_run(arguments.binary, seed)
            with lock:
                results.append(result)

    started = time.time()
    threads = [threading.Thread(target=worker) for _ in range(arguments.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    statuses = {}
    for r in results:
        key = "hang" if r["hang"] else str(r["status"])
        statuses[key] = statuses.get(key, 0) + 1
    failures = [r for r in results if failed(r)]
    print("runs:                 %d in %.0f s (%d side by side), first seed %d" % (
        len(results), time.time() - started, arguments.jobs, first))
    print("hangs:                %d" % sum(r["hang"] for r in results))
    print("exit statuses:        %s" % ", ".join("%s: %d" % kv for kv in sorted(statuses.items())))
    print("lost write-backs:     %d" % sum(1 for r in results if (r["write_back"] or "").startswith("lost")))
    print("corrupt write-backs:  %d" % sum(1 for r in results if (r["write_back"] or "").startswith("corrupt")))
    print("leftover processes:   %d" % sum(r["leftover"] for r in results))
    print("peak memory:          %d KiB" % max([r["memory"] for r in results] or [0]))
    for r in failures:
        print("FAILED seed %d (end %s): status %s%s%s%s" % (
            r["seed"], r.get("end"), r["status"], " hang" if r["hang"] else "",
            " " + r["write_back"] if r["write_back"] else "", " leftovers" if r["leftover"] else ""))
    return 1 if failures or not results else 0


if __name__ == "__main__":
    sys.exit(main())
