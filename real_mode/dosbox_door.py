#!/usr/bin/env python3
"""A door's DOS programs in a headless DOSBox with a scripted caller on the
null modem: what a door's own tests use (import it), and a command to run
DOS commands there by hand.

As a module:
    caller = Caller(1, [(b"heften? ", b"j\\r"), ...], b"Goodbye line")
    bbs_program(folder)                  # BBS.COM: "BBS B" prepares COM1
    dosbox_run(folder, caller, ["BBS B", "MYDOOR.COM PCBOARD.SYS > OUT.TXT"])
    caller.failure                       # None when the script played out
    caller.received[0]                   # the bytes of the first session

Each script step is (what the door shows, what the caller then types, or
None); a session ends with its goodbye line. `pcboard_sys()` is a caller on
COM1 at 38400 in the 128-byte PCBOARD.SYS layout.

As a command:
    python3 dosbox_door.py FOLDER PORT COMMAND...
runs the DOS commands on drive C: = FOLDER with COM1 a null modem that
connects to 127.0.0.1:PORT, where the caller (a raw TCP client such as
nc -l PORT) is listening; dosbox.conf and dosbox.log go beside FOLDER.
DOSBox and, for BBS.COM, nasm are needed.
"""
import os
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_LIMIT = 60          # seconds for one door, anywhere
DOSBOX_LIMIT = 240          # seconds for the whole DOSBox run


def pcboard_sys():
    """A remote caller on COM1 at 38400 in the 128-byte layout with the
    expert and time fields the door writes back."""
    image = bytearray(b" " * 128)

    def put(offset, data):
        image[offset:offset + len(data)] = data

    def word(offset, value):
        put(offset, (value & 0xFFFF).to_bytes(2, "little"))

    put(0, b"-1 0-1 0N"); put(9, b"-1"); put(11, b"Y"); put(12, b"U"); put(13, b"38400"); put(18, b"2400")
    word(23, 7); put(25, b"ERIKA"); put(40, b"GEHEIM"); word(52, 600); word(54, -12); put(56, b"10:00")
    word(61, 60); word(63, 1024); image[65] = 2; put(66, b"ABCDE"); put(71, b"FGHIJ"); word(76, 5); word(78, 3)
    # The event lies two hours ahead whatever the time of day, so it never
    # cuts the 42 minutes left.
    event = time.strftime("%H:%M", time.localtime(time.time() + 2 * 3600)).encode()
    put(80, b"GER"); put(84, b"ERIKA MUSTER"); word(109, 42); image[111] = 3; put(112, event); put(117, b"-1 0")
    put(121, b"MEMO"); put(125, b"1")
    return bytes(image)


def bbs_program(folder):
    """Assembles BBS.COM into `folder`: "BBS B" prepares COM1 as a BBS hands
    it to a door and waits for the carrier; "BBS A" records the state after."""
    subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(folder, "BBS.COM"), os.path.join(HERE, "bbs.asm")],
                   check=True)


class Caller:
    """Listens for the door's line and plays a script once per session, for
    as many sessions as are asked for, over one connection or several; a
    session ends with its goodbye line."""

    def __init__(self, sessions, script, goodbye):
        self.script = script
        self.goodbye = goodbye
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.sessions = sessions
        self.received = []              # the bytes of each session
        self.failure = None
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        try:
            self._play()
        except Exception as error:      # reported by the test, not lost in the thread
            self.failure = "caller: %r" % error

    def _play(self):
        self.listener.settimeout(DOSBOX_LIMIT)
        connection, _ = self.listener.accept()
        connection.settimeout(0.2)
        pending = b""
        for _ in range(self.sessions):
            data = pending
            looked = 0
            deadline = time.time() + SESSION_LIMIT
            steps = list(self.script) + [(self.goodbye, None)]
            while steps:
                cue, keys = steps[0]
                at = data.find(cue, looked)
                if at >= 0:
                    looked = at + len(cue)
                    steps.pop(0)
                    if keys is not None:
                        connection.sendall(keys)
                    continue
                if time.time() > deadline:
                    self.received.append(data)
                    self.failure = "caller: waited in vain for %r after %d bytes" % (cue, len(data))
                    return
                try:
                    chunk = connection.recv(4096)
                except socket.timeout:
                    continue
                if not chunk:
                    connection.close()
                    connection, _ = self.listener.accept()
                    connection.settimeout(0.2)
                    continue
                data += chunk
            # The session's last bytes follow the goodbye: the rest of its line.
            end = data.find(b"\n", looked)
            while end < 0 and time.time() < deadline:
                try:
                    chunk = connection.recv(4096)
                except socket.timeout:
                    chunk = b""
                data += chunk
                end = data.find(b"\n", looked)
            self.received.append(data[:end + 1])
            pending = data[end + 1:]
        self.trailing = pending
        linger = time.time() + getattr(self, "linger", 0)
        while time.time() < linger:
            try:
                chunk = connection.recv(4096)
            except socket.timeout:
                continue
            if not chunk:
                break
            self.trailing += chunk
        connection.close()

    def wait(self, limit):
        self.thread.join(limit)
        if self.thread.is_alive():
            self.failure = self.failure or "caller: still waiting at the end"


def run_commands(folder, port, commands, limit=DOSBOX_LIMIT):
    """Runs `commands` in a headless DOSBox on drive C: = `folder`, COM1 a
    null modem to 127.0.0.1:`port`; False when DOSBox did not finish."""
    config = os.path.join(folder, "..", "dosbox.conf")
    autoexec = ["mount c %s" % folder, "c:"] + commands + ["exit"]
    with open(config, "w") as f:
        f.write("[sdl]\nfullscreen=false\n[dosbox]\nmemsize=4\n[cpu]\ncycles=max\n"
                "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                "[serial]\nserial1=nullmodem server:127.0.0.1 port:%d usedtr:1\n"
                "serial2=disabled\nserial3=disabled\nserial4=disabled\n"
                "[autoexec]\n%s\n" % (port, "\n".join(autoexec)))
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with open(os.path.join(folder, "..", "dosbox.log"), "wb") as log:
        dosbox = subprocess.Popen(["dosbox", "-conf", config, "-noconsole"], env=environment,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            dosbox.wait(limit)
        except subprocess.TimeoutExpired:
            dosbox.kill()
            dosbox.wait()
            return False
    return True


def dosbox_run(folder, caller, commands):
    """Runs `commands` in a headless DOSBox on drive C: = `folder`, COM1 the
    null modem to `caller`; returns the caller once DOSBox is done."""
    if not run_commands(folder, caller.port, commands):
        caller.failure = caller.failure or "dosbox: did not finish"
    caller.wait(5)
    return caller


def main():
    if len(sys.argv) < 4:
        print("usage: python3 dosbox_door.py FOLDER PORT COMMAND...", file=sys.stderr)
        return 2
    folder, port, commands = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    return 0 if run_commands(folder, port, commands) else 1


if __name__ == "__main__":
    sys.exit(main())
