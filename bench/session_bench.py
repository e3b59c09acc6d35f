#!/usr/bin/python3
"""Whole-process figures of the door on a modem line (a pty), for a caller whose
terminal answers the cursor-position request:

  1. CPU time and wake-ups of a door idle at the main menu;
  2. key-to-echo latency at a text prompt, against a plain `cat` on a pty;
  3. connect to the opening screen's prompt, and Enter to the main menu;
  4. carrier loss at the main menu to process exit, the drop file written back;
  5. peak memory (VmHWM) of a short session;
  6. many nodes (256 by default) idle at the main menu: CPU in all, wake-ups
     and PSS per node;
  7. a telnet caller on an inherited socket named by DOOR32.SYS: key-to-echo
     against the pty line in the same run, and connect;
  8. a sysop's console attached (`nexal WATCH`): the caller's key-to-echo on a
     watched node against an unwatched one in the same run, and the bytes a
     second sent to the console while the caller scrolls a long display file.

It builds nothing: give it the binary (argument, $NEXAL_BINARY, or build/nexal).
Standard library only; Linux only (/proc, ptys, pidfd)."""

import argparse
import fcntl
import os
import pathlib
import re
import select
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

SOURCE = pathlib.Path(os.environ.get("NEXAL_SOURCE",
                                     pathlib.Path(__file__).resolve().parent.parent))

OPENING_PROMPT = "Press (ENTER) to Continue"
MENU = "Press 1 to 5, or a letter from A to Z"
SEARCH_PROMPT = "Enter Global SearchWord to Find in Business Cards :"
CARD_PROMPT = "[P]revious [N]ext [D]ownload or [Q]uit"
CURSOR_REQUEST = b"\x1b[6n"
CURSOR_ANSWER = b"\x1b[25;80R"
MINUTES_LEFT = 60
# The main menu gives up waiting for a key after 180 seconds and redraws itself.
MAX_IDLE_SECONDS = 170
# Typed letters are wiped before the prompt's 40 characters would end the answer.
KEYS_PER_BATCH = 20
BACKSPACE = b"\x08"

_ESCAPES = re.compile(r"\x1b\[[0-9;?]*[ -/]*[@-~]")
_UNFINISHED_ESCAPE = re.compile(r"\x1b[^@-~]*\Z")


class BenchError(Exception):
    pass


def visible(data):
    """The text of `data` without its escape sequences (an unfinished one at the end too)."""
    text = bytes(data).decode("cp437")
    return _UNFINISHED_ESCAPE.sub("", _ESCAPES.sub("", text))


def readable_fds(fds, timeout):
    """The descriptors of `fds` with something to read (or hung up) within `timeout` seconds."""
    poller = select.poll()
    for fd in fds:
        poller.register(fd, select.POLLIN)
    try:
        return [fd for fd, _ in poller.poll(max(timeout, 0) * 1000)]
    except InterruptedError:
        return []


def set_nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def set_window(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


# -- /proc ---------------------------------------------------------------------

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    """utime + stime of the whole process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def _tasks(pid):
    return [entry.name for entry in os.scandir(f"/proc/{pid}/task")]


def context_switches(pid):
    """(voluntary, involuntary) summed over the process's threads."""
    voluntary = involuntary = 0
    for task in _tasks(pid):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    voluntary += int(line.split()[1])
                elif line.startswith("nonvoluntary_ctxt_switches:"):
                    involuntary += int(line.split()[1])
    return voluntary, involuntary


def run_time_ns(pid):
    """CPU time in nanoseconds from the scheduler, finer than the clock ticks; None if absent."""
    total = 0
    try:
        for task in _tasks(pid):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total


def pss_kib(pid):
    """Proportional set size: the node's own pages plus its share of the shared ones."""
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    raise BenchError(f"no Pss in /proc/{pid}/smaps_rollup")


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise BenchError(f"no {field} in /proc/{pid}/status")


# -- the door on a pty ---------------------------------------------------------

class Door:
    """The door started for a remote caller on COM1 (a pty whose master we hold),
    in a scratch door folder, its local screen on a second pty or nowhere."""

    def __init__(self, binary, sysop_screen, demo=None):
        self.dir = None
        self.proc = None
        self.pidfd = None
        self.master = None
        self.local = None
        self.received = bytearray()
        self.last_read = 0.0
        self.answered = 0
        self.local_bytes = 0
        self.err = None
        try:
            self._start(binary, sysop_screen, demo)
        except BaseException:
            self.close()
            raise

    def _start(self, binary, sysop_screen, demo):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="nexal-bench-"))
        if demo is None:
            subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(self.dir)], check=True,
                           timeout=60, stdout=subprocess.DEVNULL)
        else:  # a copy of demo data laid once: many nodes start quicker
            shutil.copytree(demo, self.dir, dirs_exist_ok=True)
        self.door_sys = self.dir / "DOOR.SYS"
        lines = (SOURCE / "tests" / "data" / "dropfiles" / "mystic" / "DOOR.SYS") \
            .read_bytes().decode("cp437").split("\r\n")
        if lines[0] != "COM1:":
            raise BenchError("the sample DOOR.SYS is not for a caller on COM1:")
        lines[17] = str(MINUTES_LEFT * 60)
        lines[18] = str(MINUTES_LEFT)
        self.door_sys.write_bytes("\r\n".join(lines).encode("cp437"))
        (self.dir / "door.cfg").write_bytes(
            f"{self.door_sys}\r\nThe Bench BBS\r\nPat\r\nSysop\r\n".encode())

        self.master, slave = os.openpty()
        local_slave = None
        try:
            tty.setraw(slave)
            set_nonblocking(self.master)
            env = dict(os.environ, COM1=os.ttyname(slave))
            if sysop_screen:
                self.local, local_slave = os.openpty()
                set_window(local_slave, 25, 80)
                set_nonblocking(self.local)
                env["TERM"] = "xterm-256color"
                stdio = local_slave
            else:
                stdio = subprocess.DEVNULL
            self.err = open(self.dir / "door.err", "wb")
            self.started = time.perf_counter()
            # A process group of its own but not a session leader: opening the
            # line must not make it the door's controlling terminal.
            self.proc = subprocess.Popen([str(binary), "door.cfg"], cwd=self.dir, env=env,
                                         stdin=stdio, stdout=stdio, stderr=self.err,
                                         process_group=0)
        finally:
            # The door opens the line by name; the master stays readable as long
            # as it holds the slave.
            os.close(slave)
            if local_slave is not None:
                os.close(local_slave)
        self.pidfd = os.pidfd_open(self.proc.pid)

    @property
    def pid(self):
        return self.proc.pid

    # The line ---------------------------------------------------------------

    def pump(self, timeout, local=True):
        """Reads what has arrived, waiting up to `timeout` seconds for something.
        Answers cursor-position requests at once. True when the caller got bytes.
        The local screen is left unread when not `local` (the pty holds a few keys' worth)."""
        fds = [self.master] + ([self.local] if local and self.local is not None else [])
        readable = readable_fds(fds, timeout)
        got = False
        for fd in readable:
            try:
                data = os.read(fd, 65536)
            except BlockingIOError:
                continue
            except OSError:
                # EIO: nobody holds the slave (not opened yet, or the door is gone).
                if self.proc.poll() is not None:
                    raise BenchError(f"the door ended (status {self.proc.returncode})"
                                     f"{self._err_text()}")
                time.sleep(min(max(timeout, 0), 0.005))
                continue
            if fd == self.master:
                self.last_read = time.perf_counter()
                self.received += data
                got = True
            else:
                self.local_bytes += len(data)
        if got:
            self._answer_requests()
        return got

    def _answer_requests(self):
        requests = self.received.count(CURSOR_REQUEST)
        while self.answered < requests:
            self.send(CURSOR_ANSWER)
            self.answered += 1

    def send(self, data, timeout=5.0):
        view = memoryview(data)
        deadline = time.monotonic() + timeout
        while view:
            try:
                view = view[os.write(self.master, view):]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise BenchError("the door stopped taking input")
                self.pump(0.005)

    def mark(self):
        return len(self.received)

    def wait_text(self, needle, since=0, timeout=10.0):
        """The time of the read that brought `needle` (escape sequences aside)."""
        deadline = time.monotonic() + timeout
        while needle not in visible(self.received[since:]):
            left = deadline - time.monotonic()
            if left <= 0:
                tail = visible(self.received[-400:])
                raise BenchError(f"{needle!r} never reached the caller; last text:\n{tail}")
            self.pump(left)
        return self.last_read

    def settle(self, quiet=0.3, timeout=10.0):
        """Reads until the door has sent nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while True:
            now = time.monotonic()
            if now - last >= quiet:
                return
            if now > deadline:
                raise BenchError("the door never fell silent")
            if self.pump(min(quiet - (now - last), deadline - now)):
                last = time.monotonic()

    def to_main_menu(self, quiet=0.3):
        """(seconds to the opening prompt, seconds from Enter to the main menu)."""
        opening = self.wait_text(OPENING_PROMPT, timeout=15) - self.started
        at = self.mark()
        entered = time.perf_counter()
        self.send(b"\r")
        menu = self.wait_text(MENU, since=at) - entered
        self.settle(quiet=quiet)
        return opening, menu

    def hang_up(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None

    # The process ------------------------------------------------------------

    def wait_exit(self, timeout=10.0):
        """The time the process ended (it is reaped too)."""
        readable = readable_fds([self.pidfd], timeout)
        ended = time.perf_counter()
        if not readable:
            raise BenchError(f"the door did not end within {timeout} s")
        self.proc.wait(timeout=5)
        return ended

    def check_clean_end(self):
        if self.proc.returncode != 0:
            raise BenchError(f"the door ended with status {self.proc.returncode}"
                             f"{self._err_text()}")
        if (self.dir / "TESSALY.ERR").exists():
            raise BenchError("the door logged an error: "
                             + (self.dir / "TESSALY.ERR").read_text(errors="replace"))

    def _err_text(self):
        try:
            text = (self.dir / "door.err").read_text(errors="replace").strip()
        except OSError:
            return ""
        return f"; its standard error:\n{text}" if text else ""

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        for fd in (self.pidfd, self.master, self.local):
            if fd is not None:
                os.close(fd)
        self.pidfd = self.master = self.local = None
        if self.err is not None:
            self.err.close()
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# -- the door on an inherited telnet socket ----------------------------------------

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
OPT_BINARY, OPT_ECHO, OPT_SGA = 0, 1, 3


class SocketDoor(Door):
    """The door as a Linux BBS starts it: a telnet caller on loopback, the board's
    negotiation done, DOOR32.SYS naming the accepted socket's descriptor, which the
    door inherits; no terminal on standard input and output. We are the board and
    the caller's telnet client both."""

    def _start(self, binary, sysop_screen, demo):
        self.listener = self.conn = None
        self.telnet_state, self.verb, self.answered_options = "data", 0, set()
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="nexal-bench-"))
        subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(self.dir)], check=True,
                       timeout=60, stdout=subprocess.DEVNULL)
        self.listener = socket.create_server(("127.0.0.1", 0))
        client = socket.create_connection(self.listener.getsockname())
        self.master = client.detach()
        self.conn, _ = self.listener.accept()
        set_nonblocking(self.master)
        # The board's negotiation before it runs a door: echo, SGA, binary both ways.
        self.conn.sendall(bytes([IAC, WILL, OPT_ECHO, IAC, WILL, OPT_SGA, IAC, WILL, OPT_BINARY,
                                 IAC, DO, OPT_BINARY]))
        # All four answers read here, so that none is left for the door.
        wanted = [bytes([IAC, DO, OPT_ECHO]), bytes([IAC, DO, OPT_SGA]),
                  bytes([IAC, DO, OPT_BINARY]), bytes([IAC, WILL, OPT_BINARY])]
        agreed = bytearray()
        deadline = time.monotonic() + 5
        self.conn.settimeout(0.05)
        while not all(w in agreed for w in wanted):
            if time.monotonic() > deadline:
                raise BenchError(f"the telnet negotiation before the door went wrong: {agreed!r}")
            self.pump(0.05)
            try:
                agreed += self.conn.recv(4096)
            except TimeoutError:
                pass
        # A board hands its socket over blocking; the door sets what it needs.
        self.conn.setblocking(True)
        fd = self.conn.fileno()
        self.door_sys = self.dir / "door32.sys"
        self.door_sys.write_bytes(
            f"2\r\n{fd}\r\n115200\r\nThe Bench BBS 1.0\r\n7\r\nAnn Caller\r\nann\r\n"
            f"100\r\n{MINUTES_LEFT}\r\n1\r\n1\r\n".encode())
        (self.dir / "door.cfg").write_bytes(
            f"{self.dir}/DOOR32.SYS\r\nThe Bench BBS\r\nPat\r\nSysop\r\n".encode())
        self.err = open(self.dir / "door.err", "wb")
        self.started = time.perf_counter()
        self.proc = subprocess.Popen([str(binary), "door.cfg"], cwd=self.dir, pass_fds=(fd,),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self.err, process_group=0)
        self.pidfd = os.pidfd_open(self.proc.pid)

    def _telnet_answer(self, verb, option):
        # A client's answers, each once: echo, SGA and binary from the board; binary ours.
        if (verb, option) in self.answered_options:
            return
        self.answered_options.add((verb, option))
        if verb == WILL:
            answer = DO if option in (OPT_ECHO, OPT_SGA, OPT_BINARY) else DONT
        else:
            answer = WILL if option == OPT_BINARY else WONT
        self._write(bytes([IAC, answer, option]))

    def _untelnet(self, data):
        """The data of what came off the wire, telnet commands answered or dropped."""
        out = bytearray()
        for b in data:
            state = self.telnet_state
            if state == "data":
                if b == IAC:
                    self.telnet_state = "iac"
                else:
                    out.append(b)
            elif state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.telnet_state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self.verb, self.telnet_state = b, "option"
                else:
                    self.telnet_state = "sb" if b == SB else "data"
            elif state == "option":
                self.telnet_state = "data"
                if self.verb in (WILL, DO):
                    self._telnet_answer(self.verb, b)
            elif state == "sb":
                if b == IAC:
                    self.telnet_state = "sb-iac"
            else:  # sb-iac
                self.telnet_state = "data" if b == SE else "sb"
        return bytes(out)

    def pump(self, timeout, local=True):
        if not readable_fds([self.master], timeout):
            return False
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return False
        except OSError as error:
            raise BenchError(f"the caller's connection failed: {error}")
        if not data:
            if self.proc is not None and self.proc.poll() is not None:
                raise BenchError(f"the door ended (status {self.proc.returncode})"
                                 f"{self._err_text()}")
            raise BenchError("the door closed the caller's connection")
        read_at = time.perf_counter()
        text = self._untelnet(data)
        if not text:
            return False
        self.last_read = read_at
        self.received += text
        self._answer_requests()
        return True

    def _write(self, data, timeout=5.0):
        view = memoryview(data)
        deadline = time.monotonic() + timeout
        while view:
            try:
                view = view[os.write(self.master, view):]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise BenchError("the door stopped taking input")
                readable_fds([self.master], 0.005)

    def send(self, data, timeout=5.0):
        # Telnet's Enter is CR NUL; a data byte 255 is doubled.
        self._write(bytes(data).replace(b"\xff", b"\xff\xff").replace(b"\r", b"\r\x00"),
                    timeout)

    def close(self):
        super().close()
        for s in (self.conn, self.listener):
            if s is not None:
                s.close()
        self.conn = self.listener = None


def leave_socket(door):
    """"5" at the main menu: the orderly end, the connection left to the board."""
    door.send(b"5")
    door.wait_exit()
    door.check_clean_end()


def to_search_prompt(door):
    door.to_main_menu()
    at = door.mark()
    door.send(b"3")
    door.wait_text(SEARCH_PROMPT, since=at)
    door.settle(quiet=0.2)


def leave(door):
    """"5" at the main menu: the orderly end, drop file written back."""
    before = door.door_sys.stat().st_mtime_ns
    door.send(b"5")
    door.wait_exit()
    door.check_clean_end()
    if door.door_sys.stat().st_mtime_ns == before:
        raise BenchError("DOOR.SYS was not written back on leaving")


# -- a sysop's console -----------------------------------------------------------

CONSOLE_ATTACH = b"A\x00\x00"  # the console's attach request: type, 16-bit length 0


class Console:
    """A sysop's console on a node's socket, as `nexal WATCH 1` is: it attaches
    and takes in everything the node sends, counting the bytes."""

    def __init__(self, door_dir, node=1):
        path = pathlib.Path(door_dir) / ".nexal" / f"node{node}"
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(str(path))
        self.sock.sendall(CONSOLE_ATTACH)
        self.sock.setblocking(False)
        self.bytes = 0

    def drain(self):
        while True:
            try:
                data = self.sock.recv(1 << 20)
            except BlockingIOError:
                return
            if not data:
                raise BenchError("the node closed the console's connection")
            self.bytes += len(data)

    def close(self):
        self.sock.close()


class WatchedDoor(Door):
    """A door with a console attached; the console is read whenever the line is."""

    console = None

    def attach(self):
        self.console = Console(self.dir)

    def pump(self, timeout, local=True):
        got = super().pump(timeout, local)
        if self.console is not None:
            self.console.drain()
        return got

    def close(self):
        if self.console is not None:
            self.console.close()
        super().close()


# -- key-to-echo ----------------------------------------------------------------

class CatLine:
    """`cat` with a raw pty slave as standard input and output: the floor."""

    def __init__(self):
        self.master, slave = os.openpty()
        try:
            tty.setraw(slave)
            set_nonblocking(self.master)
            self.proc = subprocess.Popen(["cat"], stdin=slave, stdout=slave,
                                         stderr=subprocess.DEVNULL, process_group=0)
        except BaseException:
            os.close(self.master)
            raise
        finally:
            os.close(slave)
        self.received = bytearray()
        self.last_read = 0.0

    def pump(self, timeout, local=True):
        readable, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not readable:
            return False
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return False
        except OSError:
            raise BenchError("cat went away")
        self.last_read = time.perf_counter()
        self.received += data
        return True

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=5)
        os.close(self.master)


def drain(line, quiet):
    deadline = time.monotonic() + 10
    last = time.monotonic()
    while time.monotonic() - last < quiet:
        if time.monotonic() > deadline:
            raise BenchError("the line never fell silent")
        if line.pump(quiet):
            last = time.monotonic()


def echo_time(line, letter):
    """Types one letter; the seconds from its write to the read that brought its echo.
    We sleep while waiting: polling without sleeping would keep the CPU from the
    kernel worker that carries the byte through the pty."""
    wanted = (letter, letter.upper())
    while line.pump(0, local=False):  # nothing of the last key left unread
        pass
    at = len(line.received)
    sent = time.perf_counter()
    line.send(letter.encode())
    deadline = time.monotonic() + 5
    while not any(w in visible(line.received[at:]) for w in wanted):
        left = deadline - time.monotonic()
        if left <= 0:
            raise BenchError(f"no echo of {letter!r}")
        # Reading the sysop's screen meanwhile would take turns with the door on its CPU.
        line.pump(left, local=False)
    return line.last_read - sent


def echo_batches(lines, keys, warm_up=5):
    """Key-to-echo times on each line, the lines taking turns key by key so that
    both see the same machine. Letters are wiped before the prompt would fill."""
    times = [[] for _ in lines]
    typed = -warm_up
    while typed < keys:
        count = KEYS_PER_BATCH if typed >= 0 else warm_up
        count = min(count, keys - typed)
        for n in range(count):
            letter = chr(ord("a") + (typed + n) % 26)
            for line, seconds in zip(lines, times):
                took = echo_time(line, letter)
                if typed >= 0:
                    seconds.append(took)
        for line in lines:
            line.send(BACKSPACE * count)
        for line in lines:
            drain(line, 0.05)
        typed += count
    return times


def place(placement, peers):
    """Pins this process and the `peers` (pids) to CPUs for the echo figures; gives
    what to tell about it. A wake-up across CPUs (tens of microseconds on a virtual
    machine, and a lottery when unpinned) swamps what the door does for a key:
    "same" shows that work; "split" is what a bridge on another core sees."""
    cpus = sorted(os.sched_getaffinity(0))
    if placement == "free":
        return "unpinned"
    if placement == "split" and len(cpus) < 2:
        placement = "same"
    ours, theirs = cpus[0], cpus[1] if placement == "split" else cpus[0]
    for pid in peers:
        os.sched_setaffinity(pid, {theirs})
    os.sched_setaffinity(0, {ours})
    if ours == theirs:
        return f"bench, door and cat on CPU {ours}"
    return f"bench on CPU {ours}, door and cat on CPU {theirs}"


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def us(seconds):
    return f"{seconds * 1e6:.0f} us"


def ms(seconds):
    return f"{seconds * 1e3:.1f} ms"


def spread(values):
    return (f"median {ms(statistics.median(values))} "
            f"(min {ms(min(values))}, max {ms(max(values))}, {len(values)} runs)")


# -- the benchmarks --------------------------------------------------------------

def bench_idle(args, report):
    with Door(args.binary, args.sysop_screen) as door:
        door.to_main_menu()
        door.settle(quiet=1.0)
        pid = door.pid
        ticks0, (vol0, invol0), ns0 = cpu_ticks(pid), context_switches(pid), run_time_ns(pid)
        sent0, local0 = door.mark(), door.local_bytes
        began = time.monotonic()
        deadline = began + args.idle_seconds
        while (left := deadline - time.monotonic()) > 0:
            door.pump(left)
        ticks1, (vol1, invol1), ns1 = cpu_ticks(pid), context_switches(pid), run_time_ns(pid)
        elapsed = time.monotonic() - began
        sent, local = door.mark() - sent0, door.local_bytes - local0
        leave(door)

    cpu = (ticks1 - ticks0) / CLOCK_TICKS
    coarse = f"utime+stime {cpu * 1e3:.0f} ms = {cpu / elapsed * 100:.4f}%"
    if ns0 is None or ns1 is None:
        share, detail = cpu / elapsed * 100, coarse
    else:
        # A clock tick is 0.03% of 30 seconds: the scheduler's count is the one to judge.
        share = (ns1 - ns0) / 1e9 / elapsed * 100
        detail = f"scheduler {(ns1 - ns0) / 1e6:.2f} ms; {coarse} in {1000 // CLOCK_TICKS} ms ticks"
    report(f"idle at main menu, {elapsed:.1f} s: CPU {share:.4f}% of a core ({detail}) "
           f"[target < 0.05%]", share < 0.05)
    report(f"idle at main menu, {elapsed:.1f} s: wake-ups {(vol1 - vol0) / elapsed:.2f} /s "
           f"({vol1 - vol0} voluntary, {invol1 - invol0} involuntary context switches; "
           f"{sent} bytes to the caller, {local} to the local screen) [target <= 0.1 /s]",
           (vol1 - vol0) / elapsed <= 0.1)


def bench_echo(args, report, with_socket=False):
    cat = CatLine()
    sock = None
    try:
        with Door(args.binary, args.sysop_screen) as door:
            to_search_prompt(door)
            if with_socket:
                sock = SocketDoor(args.binary, False)
                to_search_prompt(sock)
            lines = [door, cat] + ([sock] if sock else [])
            everywhere = os.sched_getaffinity(0)
            try:
                placement = place(args.placement, [line.proc.pid for line in lines])
                times = echo_batches(lines, args.keys)
            finally:
                # Doors started later must not inherit the pinning.
                os.sched_setaffinity(0, everywhere)
                for line in (door, sock):
                    if line is not None:
                        os.sched_setaffinity(line.pid, everywhere)
            door_times, cat_times = times[0], times[1]
            if sock is not None:
                at = sock.mark()
                sock.send(b"Q\r")
                sock.wait_text(MENU, since=at)
                sock.settle(quiet=0.1)
                leave_socket(sock)
            # Back to the menu through a short browse, then the peak memory just before leaving.
            at = door.mark()
            door.send(b"Q\r")
            door.wait_text(MENU, since=at)
            door.settle(quiet=0.1)
            at = door.mark()
            door.send(b"1")
            door.wait_text("Enter Record Number to Start:", since=at)
            door.send(b"1\r")
            door.wait_text(CARD_PROMPT, since=at)
            at = door.mark()
            door.send(b"n")
            door.wait_text(CARD_PROMPT, since=at)
            at = door.mark()
            door.send(b"q")
            door.wait_text(MENU, since=at)
            door.settle(quiet=0.1)
            peak, resident = status_kib(door.pid, "VmHWM"), status_kib(door.pid, "VmRSS")
            leave(door)
    finally:
        if sock is not None:
            sock.close()
        cat.close()

    door_median, cat_median = statistics.median(door_times), statistics.median(cat_times)
    door_p95, cat_p95 = percentile(door_times, 0.95), percentile(cat_times, 0.95)
    report(f"key-to-echo, door: median {us(door_median)}, p95 {us(door_p95)} "
           f"({len(door_times)} keys)")
    report(f"key-to-echo, cat:  median {us(cat_median)}, p95 {us(cat_p95)} "
           f"({len(cat_times)} keys)")
    report(f"key-to-echo, door/cat: {door_median / cat_median:.2f}x median, "
           f"{door_p95 / cat_p95:.2f}x p95 ({placement}) [target < 1.5x]",
           door_median / cat_median < 1.5)
    if with_socket:
        sock_times = times[2]
        sock_median, sock_p95 = statistics.median(sock_times), percentile(sock_times, 0.95)
        report(f"key-to-echo, telnet socket: median {us(sock_median)}, p95 {us(sock_p95)} "
               f"({len(sock_times)} keys)")
        report(f"key-to-echo, socket/pty: {sock_median / door_median:.2f}x median, "
               f"{sock_p95 / door_p95:.2f}x p95 [target < 1.1x]",
               sock_median / door_median < 1.1)
    return peak, resident


def bench_console(args, report):
    """Key-to-echo on a watched node against an unwatched one, taking turns key
    by key; then a long display file scrolled past a watched node's caller."""
    with Door(args.binary, args.sysop_screen) as plain, \
            WatchedDoor(args.binary, args.sysop_screen) as watched:
        for door in (plain, watched):
            to_search_prompt(door)
        watched.attach()
        watched.settle(quiet=0.2)
        everywhere = os.sched_getaffinity(0)
        try:
            placement = place(args.placement, [plain.pid, watched.pid])
            plain_times, watched_times = echo_batches([plain, watched], args.keys)
        finally:
            os.sched_setaffinity(0, everywhere)
            for door in (plain, watched):
                os.sched_setaffinity(door.pid, everywhere)
        for door in (plain, watched):
            at = door.mark()
            door.send(b"Q\r")
            door.wait_text(MENU, since=at)
            door.settle(quiet=0.1)
            leave(door)
    plain_median, watched_median = statistics.median(plain_times), statistics.median(watched_times)
    plain_p95, watched_p95 = percentile(plain_times, 0.95), percentile(watched_times, 0.95)
    report(f"key-to-echo, unwatched node: median {us(plain_median)}, p95 {us(plain_p95)}")
    report(f"key-to-echo, watched node (one console): median {us(watched_median)}, "
           f"p95 {us(watched_p95)}")
    report(f"key-to-echo, watched/unwatched: {watched_median / plain_median:.2f}x median, "
           f"{watched_p95 / plain_p95:.2f}x p95 ({placement}) [target < 1.1x]",
           watched_median / plain_median < 1.1)

    # The main menu's screen made long: the caller reads it as fast as the door sends.
    with WatchedDoor(args.binary, args.sysop_screen) as door:
        screen = b"\x1b[2J" + b"".join(
            b"\x1b[1;3%dmLine %06d of a long screen, scrolled past the sysop's console.\r\n"
            % (n % 7 + 1, n) for n in range(args.scroll_lines))
        (door.dir / "1.ans").write_bytes(screen)
        door.wait_text(OPENING_PROMPT, timeout=15)
        door.settle(quiet=0.1)
        door.attach()
        door.pump(0.1)
        at, console_at = door.mark(), door.console.bytes
        began = time.perf_counter()
        door.send(b"\r")
        last = "Line %06d of a long screen" % (args.scroll_lines - 1)
        ended = door.wait_text(last, since=at, timeout=120)
        took = ended - began
        caller_bytes, console_bytes = door.mark() - at, door.console.bytes - console_at
        door.settle(quiet=0.1)
        leave(door)
    report(f"display file of {len(screen)} bytes scrolled in {ms(took)}: caller "
           f"{caller_bytes / took / 1e6:.2f} MB/s, console {console_bytes / took / 1e6:.2f} MB/s "
           f"({console_bytes / caller_bytes:.2f} bytes to the console per byte to the caller)")


def bench_socket_connect(args, report):
    openings, menus = [], []
    for _ in range(args.connect_runs):
        with SocketDoor(args.binary, False) as door:
            opening, menu = door.to_main_menu()
            openings.append(opening)
            menus.append(menu)
            leave_socket(door)
    totals = [a + b for a, b in zip(openings, menus)]
    report(f"telnet socket: connect to opening prompt: {spread(openings)}")
    report(f"telnet socket: Enter to main menu: {spread(menus)}")
    report(f"telnet socket: connect to main menu (both together, no reading time): "
           f"{spread(totals)}")


def bench_connect_and_hang_up(args, report):
    openings, menus, exits = [], [], []
    for _ in range(args.connect_runs):
        with Door(args.binary, args.sysop_screen) as door:
            opening, menu = door.to_main_menu()
            openings.append(opening)
            menus.append(menu)
            # Back-date the drop file so that its rewrite shows in the mtime.
            back = time.time() - 3600
            os.utime(door.door_sys, (back, back))
            before = door.door_sys.stat().st_mtime_ns
            hung_up = time.perf_counter()
            door.hang_up()
            exits.append(door.wait_exit() - hung_up)
            door.check_clean_end()
            if door.door_sys.stat().st_mtime_ns == before:
                raise BenchError("DOOR.SYS was not written back after the carrier loss")

    totals = [a + b for a, b in zip(openings, menus)]
    report(f"connect to opening prompt: {spread(openings)}")
    report(f"Enter to main menu: {spread(menus)}")
    report(f"connect to main menu (both together, no reading time): {spread(totals)}")
    report(f"carrier loss to exit: {spread(exits)}, DOOR.SYS rewritten every time")


def bench_nodes(args, report):
    """N doors idle at the main menu together, as on a board with many lines."""
    demo = pathlib.Path(tempfile.mkdtemp(prefix="nexal-bench-demo-"))
    doors = []
    try:
        subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(demo)], check=True,
                       timeout=60, stdout=subprocess.DEVNULL)
        began_setup = time.monotonic()
        for _ in range(args.nodes):
            door = Door(args.binary, args.sysop_screen, demo=demo)
            doors.append(door)
            door.to_main_menu(quiet=0.05)
        setup = time.monotonic() - began_setup

        def pump_all(seconds):
            by_fd = {}
            for door in doors:
                for fd in (door.master, door.local):
                    if fd is not None:
                        by_fd[fd] = door
            deadline = time.monotonic() + seconds
            while (left := deadline - time.monotonic()) > 0:
                for door in {by_fd[fd] for fd in readable_fds(list(by_fd), left)}:
                    door.pump(0)

        pump_all(1.0)
        pids = [door.pid for door in doors]
        ns0 = [run_time_ns(pid) for pid in pids]
        ticks0 = sum(cpu_ticks(pid) for pid in pids)
        vol0 = sum(context_switches(pid)[0] for pid in pids)
        began = time.monotonic()
        pump_all(args.idle_seconds)
        elapsed = time.monotonic() - began
        ns1 = [run_time_ns(pid) for pid in pids]
        ticks1 = sum(cpu_ticks(pid) for pid in pids)
        vol1 = sum(context_switches(pid)[0] for pid in pids)
        pss = [pss_kib(pid) for pid in pids]
        for door in doors:
            if door.proc.poll() is not None:
                raise BenchError(f"a node ended while idle (status {door.proc.returncode})")
    finally:
        for door in doors:
            door.close()
        shutil.rmtree(demo, ignore_errors=True)

    n = len(pids)
    if None in ns0 or None in ns1:
        share = (ticks1 - ticks0) / CLOCK_TICKS / elapsed * 100
        source = "utime+stime"
    else:
        share = (sum(ns1) - sum(ns0)) / 1e9 / elapsed * 100
        source = "scheduler"
    wakes = (vol1 - vol0) / elapsed / n
    report(f"{n} nodes idle at main menu, {elapsed:.1f} s (set up in {setup:.0f} s): CPU "
           f"{share:.3f}% of a core in all ({source}), {share / n * 1e3:.2f} m% per node")
    report(f"{n} nodes idle at main menu: wake-ups {wakes:.3f} /s per node "
           f"({vol1 - vol0} voluntary context switches in all) [target <= 0.1 /s]", wakes <= 0.1)
    report(f"{n} nodes idle at main menu: PSS per node median {statistics.median(pss)} kB "
           f"(min {min(pss)}, max {max(pss)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?",
                        default=os.environ.get("NEXAL_BINARY", "build/nexal"))
    parser.add_argument("--idle-seconds", type=float, default=30.0)
    parser.add_argument("--keys", type=int, default=200, help="keys timed on each line")
    parser.add_argument("--connect-runs", type=int, default=5)
    parser.add_argument("--sysop-screen", choices=["pty", "none"], default="pty",
                        help="the door's local screen: a pty of 80x25, or no terminal")
    parser.add_argument("--placement", choices=["same", "split", "free"], default="same",
                        help="CPUs for the echo figures: all on one (same), this script on "
                             "one and the door and cat on another (split), or unpinned (free)")
    parser.add_argument("--nodes", type=int, default=256,
                        help="doors idle at the main menu together for the many-nodes figure")
    parser.add_argument("--scroll-lines", type=int, default=20000,
                        help="lines of the display file scrolled past a watched node")
    parser.add_argument("--only", default="idle,echo,connect,socket,console,nodes",
                        help="comma-separated subset of idle, echo (with memory), connect "
                             "(with carrier loss), socket (a telnet caller on an inherited "
                             "socket: its key-to-echo in the echo run, and connect), "
                             "console (a sysop's console attached), nodes (many nodes idle)")
    parser.add_argument("--check", action="store_true",
                        help="exit with status 1 when a figure misses its target")
    args = parser.parse_args()
    args.binary = pathlib.Path(args.binary).resolve()
    args.sysop_screen = args.sysop_screen == "pty"
    if not os.access(args.binary, os.X_OK):
        parser.error(f"{args.binary} is not an executable; build it first")
    if not 0 < args.idle_seconds <= MAX_IDLE_SECONDS:
        parser.error(f"--idle-seconds must be in (0, {MAX_IDLE_SECONDS}]: the menu times out")
    if args.keys < 1 or args.connect_runs < 1 or args.nodes < 1:
        parser.error("--keys, --connect-runs and --nodes must be at least 1")
    wanted = set(args.only.split(","))
    if not wanted <= {"idle", "echo", "connect", "socket", "console", "nodes"}:
        parser.error("--only takes idle, echo, connect, socket, console, nodes")

    # SIGTERM unwinds like Ctrl-C, so that no door or folder is left behind.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    load = os.getloadavg()[0]
    if load > 0.5:
        print(f"note: load average {load:.2f}: other work on the machine blurs these figures",
              file=sys.stderr, flush=True)
    missed = []

    def report(line, met=True):
        print(line + ("" if met else "  << over target"), flush=True)
        if not met:
            missed.append(line)

    try:
        if "idle" in wanted:
            bench_idle(args, report)
        peak = None
        if "echo" in wanted or "socket" in wanted:
            peak, resident = bench_echo(args, report, with_socket="socket" in wanted)
        if "connect" in wanted:
            bench_connect_and_hang_up(args, report)
        if "socket" in wanted:
            bench_socket_connect(args, report)
        if "console" in wanted:
            bench_console(args, report)
        if peak is not None:
            report(f"peak memory of a session: VmHWM {peak} KiB (VmRSS {resident} KiB "
                   f"at the main menu before leaving)")
        if "nodes" in wanted:
            bench_nodes(args, report)
    except BenchError as error:
        print(f"session_bench: {error}", file=sys.stderr)
        return 2
    return 1 if args.check and missed else 0


if __name__ == "__main__":
    sys.exit(main())
