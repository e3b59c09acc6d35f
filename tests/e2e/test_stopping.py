"""Stopping the door: SIGTERM and SIGHUP wherever it is busy, a stalled line,
a transfer program, a sysop's terminal that goes away. Each door here ends
(or is killed) before its test does."""

import fcntl
import os
import re
import resource
import select
import shlex
import signal
import socket
import subprocess
import threading
import time

import pytest

from caller import Caller
from cards import read_cards
from conftest import BINARY
from telnet_caller import IAC, NOP
from test_door32_socket import Board
from test_remote_caller import CARD_PROMPT, MENU, assert_written_back, lay_out, minute_of_day, to_main_menu

RECORD = 288
STOPS = [signal.SIGTERM, signal.SIGHUP]
ENDS_WITHIN = 5.0  # seconds; the door ends within one, with slack for a loaded machine


def line_env():
    return {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}


class FdDoor:
    """The door with the caller's line on its standard input and output (/FD)."""

    def __init__(self, door_dir, descriptors=None):
        """`descriptors`: the door's limit of open files, when not the usual."""
        self.door_dir = door_dir
        self.drop_before = lay_out(door_dir)
        self.started_minute = minute_of_day()
        self.caller = Caller()

        def limit():
            if descriptors is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

        self.process = subprocess.Popen(
            [str(BINARY), "door.cfg", "/FD"], cwd=door_dir, env=line_env(),
            stdin=self.caller.slave, stdout=self.caller.slave, stderr=subprocess.PIPE,
            start_new_session=True, preexec_fn=limit)
        self.caller.release_slave()

    def children(self):
        """The door's child processes (a transfer program)."""
        path = f"/proc/{self.process.pid}/task/{self.process.pid}/children"
        try:
            with open(path) as f:
                return [int(p) for p in f.read().split()]
        except OSError:
            return []

    def signal_and_time_the_end(self, sig):
        began = time.monotonic()
        self.process.send_signal(sig)
        try:
            status = self.process.wait(timeout=ENDS_WITHIN + 10)
        except subprocess.TimeoutExpired:
            status = None
        return status, time.monotonic() - began

    def close(self):
        if self.process.poll() is None:
            # Its own session: the door and anything it started go together.
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.caller.close()
        self.process.stderr.close()


@pytest.fixture
def fd_door(door_dir):
    doors = []

    def start():
        door = FdDoor(door_dir)
        doors.append(door)
        return door

    yield start
    for door in doors:
        door.close()


def assert_ended_in_order(door, status, took):
    assert status == 0, status
    assert took < ENDS_WITHIN, took
    assert_written_back(door.door_dir, door.drop_before, door.started_minute)


def read_slowly(caller, seconds):
    """Takes what the door sends, a little at a time, without rendering it."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        readable, _, _ = select.select([caller.master], [], [], 0.01)
        if readable:
            try:
                os.read(caller.master, 1024)
            except OSError:
                return
        time.sleep(0.01)


@pytest.mark.parametrize("sig", STOPS, ids=lambda s: s.name)
def test_stop_signal_at_the_menu(fd_door, sig):
    door = fd_door()
    to_main_menu(door.caller)
    door.caller.drain()
    status, took = door.signal_and_time_the_end(sig)
    assert_ended_in_order(door, status, took)


@pytest.mark.parametrize("sig", STOPS, ids=lambda s: s.name)
def test_stop_signal_in_a_long_display_file(door_dir, fd_door, sig):
    # A menu screen far longer than a slow caller could take in a minute.
    (door_dir / "1.ans").write_bytes(b"\x1b[2J" + b"long screen " * 2_000_000)
    door = fd_door()
    door.caller.wait_for("Press (ENTER) to Continue")
    door.caller.send("\r")
    read_slowly(door.caller, 0.5)
    # The caller keeps reading slowly: only the signal may end the screen early.
    reader = threading.Thread(target=read_slowly, args=(door.caller, ENDS_WITHIN + 1))
    reader.start()
    try:
        status, took = door.signal_and_time_the_end(sig)
    finally:
        reader.join()
    assert_ended_in_order(door, status, took)


@pytest.mark.parametrize("sig", STOPS, ids=lambda s: s.name)
def test_stop_signal_while_the_caller_holds_output_with_xoff(door_dir, fd_door, sig):
    (door_dir / "1.ans").write_bytes(b"\x1b[2J" + b"a screen held back " * 50_000)
    door = fd_door()
    door.caller.wait_for("Press (ENTER) to Continue")
    door.caller.drain()
    door.caller.send(b"\x13\r")  # XOFF, then on to the menu
    time.sleep(0.5)  # the door is stalled in the menu screen by now
    status, took = door.signal_and_time_the_end(sig)
    assert_ended_in_order(door, status, took)


@pytest.mark.parametrize("sig", STOPS, ids=lambda s: s.name)
def test_stop_signal_while_waiting_for_a_lock_another_process_holds(door_dir, fd_door, sig):
    # Another process holds card.idx's lock (a POSIX record lock, which the
    # door's own locks wait for) for as long as the test runs.
    holder = open(door_dir / "card.idx", "a+b")
    try:
        fcntl.lockf(holder, fcntl.LOCK_EX)
        door = fd_door()
        to_main_menu(door.caller)
        door.caller.send("2")  # the new cards: the door first records the visit
        time.sleep(1.0)
        assert door.process.poll() is None  # waiting for the lock
        status, took = door.signal_and_time_the_end(sig)
        assert_ended_in_order(door, status, took)
        assert not (door_dir / "TESSALY.ERR").exists()
    finally:
        holder.close()


def test_stop_signal_in_a_letter_scan_over_500000_cards(door_dir, fd_door):
    card = (door_dir / "card.dat").read_bytes()[:RECORD]
    assert read_cards(door_dir / "card.dat")[0]["Name"][0] != "Z"
    cards = door_dir / "card.dat"
    try:
        with open(cards, "wb") as f:
            block = card * 10_000
            for _ in range(50):
                f.write(block)
        door = fd_door()
        to_main_menu(door.caller)
        door.caller.send("z")
        door.caller.wait_for("Search Alphabetically By Person")
        door.caller.drain()
        door.caller.send("y")
        time.sleep(0.3)  # into the scan: no card's name starts with Z
        status, took = door.signal_and_time_the_end(signal.SIGTERM)
        assert_ended_in_order(door, status, took)
    finally:
        cards.unlink(missing_ok=True)


@pytest.mark.parametrize("sig", STOPS, ids=lambda s: s.name)
def test_stop_signal_during_a_transfer(door_dir, fd_door, sig):
    numbered = read_cards(door_dir / "card.dat")
    number = next(n for n, c in enumerate(numbered, 1) if c["Attachment"].strip() == "09153006.CCC")
    door = fd_door()
    caller = door.caller
    to_main_menu(caller)
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send(f"{number}\r")
    caller.wait_for("[P]revious [N]ext [D]ownload or [Q]uit")
    caller.drain()
    caller.send("d")
    caller.wait_for("[A]bort")
    caller.send("x")
    caller.wait_for_bytes("x")
    caller.drain()
    caller.send("\r")
    # Nobody receives: sz waits for the caller's side of XMODEM.
    deadline = time.monotonic() + 10
    while not door.children():
        assert time.monotonic() < deadline, "the transfer program never started"
        time.sleep(0.05)
    programs = door.children()
    time.sleep(0.3)
    status, took = door.signal_and_time_the_end(sig)
    assert_ended_in_order(door, status, took)
    for pid in programs:
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        assert state == "Z", f"the transfer program {pid} still runs"


def door_pid_in(pane):
    """The door's process id: the child of the pane's shell."""
    out = subprocess.run(["tmux", "-L", pane.socket, "display-message", "-p", "-t", pane.name,
                          "#{pane_pid}"], check=True, capture_output=True, text=True)
    shell = int(out.stdout.strip())
    with open(f"/proc/{shell}/task/{shell}/children") as f:
        return int(f.read().split()[0])


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def test_deletion_utility_ends_when_its_terminal_is_closed(door_dir, tmux):
    cards = (door_dir / "card.dat").read_bytes()
    pane = tmux(f"{shlex.quote(str(BINARY))} DELETE", door_dir)
    pane.wait_for("[2] Quit")
    pid = door_pid_in(pane)
    try:
        pane.send("1", "Enter")
        pane.wait_for("Number of Record to Delete:")
        pane.close()
        deadline = time.monotonic() + ENDS_WITHIN
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not alive(pid), "the deletion utility outlived its terminal"
    finally:
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    assert (door_dir / "card.dat").read_bytes() == cards


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_remote_call_goes_on_when_the_sysops_terminal_goes_away(door_dir):
    drop_before = lay_out(door_dir)
    started_minute = minute_of_day()
    caller = Caller()
    sysop_master, sysop_slave = os.openpty()
    os.set_blocking(sysop_master, False)
    stop_draining = threading.Event()

    def drain_sysop():
        while not stop_draining.is_set():
            readable, _, _ = select.select([sysop_master], [], [], 0.05)
            if readable:
                try:
                    os.read(sysop_master, 65536)
                except OSError:
                    return

    drainer = threading.Thread(target=drain_sysop)
    drainer.start()
    env = dict(line_env(), COM1=caller.slave_path, TERM="xterm-256color")
    door = subprocess.Popen([str(BINARY), "door.cfg"], cwd=door_dir, env=env,
                            stdin=sysop_slave, stdout=sysop_slave, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(sysop_slave)
    try:
        to_main_menu(caller)
        caller.drain()
        # The sysop's window goes, with no hang-up signal: its input ends.
        stop_draining.set()
        drainer.join()
        os.close(sysop_master)
        sysop_master = None
        time.sleep(0.3)
        before = cpu_seconds(door.pid)
        caller.pump(1.5)
        assert cpu_seconds(door.pid) - before < 0.5, "the door spins without its sysop"
        # The caller is still served.
        caller.send("1")
        caller.wait_for("Enter Record Number to Start:")
        caller.send("1\r")
        caller.wait_for(CARD_PROMPT)
        caller.send("q")
        caller.wait_for(MENU)
        caller.drain()
        mark = caller.mark()
        caller.send("5")
        caller.wait_for("Please wait while", since=mark)
        assert door.wait(timeout=10) == 0
    finally:
        stop_draining.set()
        if drainer.is_alive():
            drainer.join()
        if sysop_master is not None:
            os.close(sysop_master)
        if door.poll() is None:
            os.killpg(door.pid, signal.SIGKILL)
            door.wait()
        caller.close()
    assert_written_back(door_dir, drop_before, started_minute)


def test_hang_up_during_graphics_detection_ends_the_door_without_spinning(door_dir):
    drop_before = lay_out(door_dir)
    started_minute = minute_of_day()
    caller = Caller(answers=False)  # a terminal that never answers the cursor request
    door = subprocess.Popen([str(BINARY), "door.cfg", "/FD"], cwd=door_dir, env=line_env(),
                            stdin=caller.slave, stdout=caller.slave, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    caller.release_slave()
    try:
        caller.wait_for_bytes("\x1b[6n")
        began = time.monotonic()
        caller.hang_up()
        deadline = began + ENDS_WITHIN + 10
        ended = (0, 0, None)
        while time.monotonic() < deadline:
            ended = os.wait4(door.pid, os.WNOHANG)
            if ended[0] == door.pid:
                break
            time.sleep(0.02)
        assert ended[0] == door.pid, "the door did not end"
        door.returncode = os.waitstatus_to_exitcode(ended[1])
        took = time.monotonic() - began
        usage = ended[2]
        assert door.returncode == 0
        assert took < ENDS_WITHIN, took
        # Waiting out the detection on a hung-up line would burn a core for seconds.
        assert usage.ru_utime + usage.ru_stime < 1.0, usage
    finally:
        if door.returncode is None and door.poll() is None:
            os.killpg(door.pid, signal.SIGKILL)
            door.wait()
        caller.close()
    assert_written_back(door_dir, drop_before, started_minute)


HONOURED_WITHIN = 1.0  # seconds: a stop signal under any input


def console_socket(door_dir):
    path = door_dir / ".nexal" / "node1"
    deadline = time.monotonic() + 10
    while not path.exists():
        assert time.monotonic() < deadline, "the node never listened for consoles"
        time.sleep(0.02)
    return str(path)


def test_idle_console_connections_by_the_hundred_cost_the_caller_nothing(door_dir):
    """Silent connections to the node's console socket, far more than the
    door's 40 descriptors: the session goes on, ends on SIGTERM in order, and
    the drop file is written back."""
    door = FdDoor(door_dir, descriptors=40)
    held = []
    try:
        door.caller.wait_for("Press (ENTER) to Continue")
        path = console_socket(door_dir)
        for _ in range(300):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(path)
                held.append(s)
            except OSError:  # the node's queue is full: it takes no more for now
                s.close()
            time.sleep(0.002)
        to_main_menu(door.caller)
        door.caller.send("1")
        door.caller.wait_for("Enter Record Number to Start:")
        door.caller.send("1\r")
        door.caller.wait_for(CARD_PROMPT)
        door.caller.send("q")
        door.caller.wait_for(MENU)
        door.caller.drain()
        status, took = door.signal_and_time_the_end(signal.SIGTERM)
        print(f"\nSIGTERM honoured in {took * 1000:.0f} ms after {len(held)} console connections, none of them speaking")
        assert status == 0, door.process.stderr.read()
        assert took < HONOURED_WITHIN, took
        assert_written_back(door_dir, door.drop_before, door.started_minute)
        assert not (door_dir / "TESSALY.ERR").exists()
    finally:
        for s in held:
            s.close()
        door.close()


def flood(sock, chunk, stop):
    """Sends `chunk` again and again as fast as the socket takes it, until `stop`."""
    sock.setblocking(False)
    sent = 0
    while not stop.is_set():
        try:
            sent += sock.send(chunk)
        except BlockingIOError:
            select.select([], [sock], [], 0.05)
        except OSError:
            break
    return sent


@pytest.mark.parametrize("what", ["telnet commands at the menu", "plain bytes during graphics detection"])
def test_stop_signal_under_a_flood_from_the_caller(door_dir, what):
    b = Board(door_dir)
    stop = threading.Event()
    flooder = None
    try:
        if what.startswith("telnet"):
            b.negotiate()
            door = b.start()
            b.caller.wait_for("Press (ENTER) to Continue")
            b.caller.send(b"\r\x00")
            b.caller.wait_for(MENU)
            b.caller.drain()
            chunk = bytes([IAC, NOP]) * 32768
        else:
            door = b.start()
            chunk = b"x" * 65536
        flooder = threading.Thread(target=flood, args=(b.client, chunk, stop))
        flooder.start()
        time.sleep(1.0)
        assert door.poll() is None
        began = time.monotonic()
        door.send_signal(signal.SIGTERM)
        status = door.wait(timeout=ENDS_WITHIN + 10)
        took = time.monotonic() - began
        print(f"\nSIGTERM honoured in {took * 1000:.0f} ms under a flood of {what}")
        assert status == 0
        assert took < HONOURED_WITHIN, took
        assert not (door_dir / "TESSALY.ERR").exists()
    finally:
        stop.set()
        if flooder is not None:
            flooder.join()
        b.close()
