"""The sysop's console for a door run in the background: `nexal WATCH` lists
the nodes, `nexal WATCH 1` attaches in a tmux pane. The door is started as a
board's service starts it: the caller's line (a pty) on its standard input and
output, no terminal of the sysop's anywhere."""

import os
import random
import shlex
import signal
import socket
import stat
import subprocess
import time

import pytest

from conftest import BINARY
from test_remote_caller import MENU, MINUTES, minute_of_day, to_main_menu
from test_stopping import FdDoor

CALLER = "Dana Example"
OPENING = "Press (ENTER) to Continue"
WATCH = shlex.quote(str(BINARY)) + " WATCH"


@pytest.fixture
def door(door_dir):
    """Starts nodes in the background; each is killed with its process group at the end."""
    doors = []

    def start():
        node = FdDoor(door_dir)
        doors.append(node)
        node.caller.wait_for(OPENING)
        wait_for_socket(door_dir)
        return node

    yield start
    for node in doors:
        node.close()


def socket_path(door_dir, node=1):
    return door_dir / ".nexal" / f"node{node}"


def wait_for_socket(door_dir, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not socket_path(door_dir).exists():
        assert time.monotonic() < deadline, "the node never listened for consoles"
        time.sleep(0.02)


def row(pane_text, n):
    """Row n (1-based) of a pane's 25 rows."""
    return (pane_text.split("\n") + [""] * 25)[n - 1]


def status_time_left(pane_text):
    return row(pane_text, 25)[69:73].strip()


def time_left_values(started_minute, bonuses):
    passed = (minute_of_day() - started_minute) % 1440
    return {str(MINUTES + b - m) for b in bonuses for m in range(passed + 1)}


class Console:
    """`nexal WATCH ...` in a tmux pane, which stays open after it ends so
    that tmux keeps what it printed last."""

    def __init__(self, tmux, door_dir, arguments="", as_user=""):
        self.pane = tmux(f"{as_user}{WATCH} {arguments}; echo \"ended $?\"; sleep 60", door_dir)

    def __getattr__(self, name):
        return getattr(self.pane, name)

    def ended(self):
        """The console's exit status and last screen, once it has ended."""
        screen = self.pane.wait_for("ended ")
        return int(screen.split("ended ")[1].split()[0]), screen


def list_nodes(tmux, door_dir, needle):
    status, screen = Console(tmux, door_dir).ended()
    assert status == 0 and needle in screen, screen
    return screen


def wait_until(check, what, timeout=10.0):
    deadline = time.monotonic() + timeout
    while not check():
        assert time.monotonic() < deadline, what
        time.sleep(0.05)


def assert_goes_on(node):
    """The node still serves its caller: Enter past the opening screen (or at
    the menu, which shows it again)."""
    assert node.process.poll() is None
    mark = node.caller.mark()
    node.caller.send("\r")
    node.caller.wait_for(MENU, since=mark)


def test_sysop_watches_a_background_node_and_types_into_it(door, tmux):
    node = door()
    caller = node.caller
    door_dir = node.door_dir

    listing = list_nodes(tmux, door_dir, CALLER)
    text = listing.split("\n")
    assert text[0].split() == ["Node", "Caller", "Line", "Left", "Idle", "Screen"]
    line = [l for l in text if CALLER in l]
    assert len(line) == 1 and line[0].split()[0] == "1", listing
    assert line[0][27:53].strip() == "/FD 38400"
    assert line[0][54:59].strip() in {m + "m" for m in time_left_values(node.started_minute, [0])}
    assert line[0][67:].startswith("Nexal Busine"), line[0]

    # Two consoles at once: the sysop types at the first, the second only looks.
    sysop = Console(tmux, door_dir, "1")
    onlooker = Console(tmux, door_dir, "1")
    for pane in (sysop, onlooker):
        screen = pane.wait_for(OPENING)
        assert row(screen, 24).startswith("1 (38400E) " + CALLER), screen
        assert "HOME=Help" in row(screen, 25)

    # The caller moves on, and the consoles follow.
    to_main_menu(caller)
    sysop.wait_for(MENU)
    onlooker.wait_for(MENU)

    # Up: five minutes more on the status bar.
    sysop.send("Up")
    bonus = time_left_values(node.started_minute, [5])
    wait_until(lambda: status_time_left(sysop.text()) in bonus,
               "the status bar never showed 5 more minutes:\n" + sysop.text())

    # F10: a chat; each side sees the other's text.
    mark = caller.mark()
    sysop.send("F10")
    caller.wait_for("Sysop CHAT active", since=mark)
    sysop.wait_for("Sysop CHAT active")
    sysop.send("-l", "Hello from the sysop")
    caller.wait_for("Hello from the sysop")
    caller.send("Hi there sysop")
    sysop.wait_for("Hi there sysop")
    onlooker.wait_for("Hi there sysop")
    sysop.send("Escape")
    caller.wait_for("Sysop CHAT ended", since=mark)
    caller.wait_for(OPENING, since=mark)
    caller.send("\r")
    caller.wait_for(MENU, since=mark)

    # Ctrl-] leaves the node running.
    sysop.send("C-]")
    status, screen = sysop.ended()
    assert status == 0 and "Detached from node 1; it goes on." in screen
    assert_goes_on(node)
    caller.drain()

    # The caller leaves: the console left watching says so, and DOOR.SYS has the sysop's minutes.
    mark = caller.mark()
    caller.send("5")
    caller.wait_for("Please wait while", since=mark)
    assert node.process.wait(timeout=10) == 0
    status, screen = onlooker.ended()
    assert status == 0 and "Node 1 has ended: the caller left." in screen
    after = (door_dir / "DOOR.SYS").read_bytes().decode("cp437").split("\r\n")
    # A chat across a minute's turn gives that minute back.
    assert after[18] in time_left_values(node.started_minute, [5, 6]), after[18]
    assert not socket_path(door_dir).exists()
    assert not (door_dir / "TESSALY.ERR").exists()


def test_console_says_the_carrier_was_lost(door, tmux):
    node = door()
    console = Console(tmux, node.door_dir, "1")
    console.wait_for(OPENING)
    node.caller.hang_up()
    assert node.process.wait(timeout=10) == 0
    status, screen = console.ended()
    assert status == 0 and "Node 1 has ended: carrier lost." in screen


def test_no_node_running(door_dir, tmux):
    list_nodes(tmux, door_dir, "No node is running in this door's folder.")
    status, screen = Console(tmux, door_dir, "1").ended()
    assert status == 1 and "Node 1: not running." in screen


AS_NOBODY = "setpriv --reuid=nobody --regid=nogroup --clear-groups "


def test_console_of_another_user_is_refused(door, tmux):
    node = door()
    door_dir = node.door_dir
    assert stat.S_IMODE(os.stat(door_dir / ".nexal").st_mode) == 0o700

    # The folder already keeps another user out.
    status, screen = Console(tmux, door_dir, "1", AS_NOBODY).ended()
    assert status == 1 and "Node 1: .nexal: Permission denied." in screen

    # Opened up by hand, the node itself still refuses him.
    os.chmod(door_dir, 0o711)
    os.chmod(door_dir / ".nexal", 0o711)
    os.chmod(socket_path(door_dir), 0o777)
    status, screen = Console(tmux, door_dir, "1", AS_NOBODY).ended()
    assert status == 1 and "refused this console" in screen
    assert CALLER not in screen
    assert_goes_on(node)


def talk_to_node(door_dir, data):
    """Connects as a console, sends `data`, and gives what came back before the node closed."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(10)
        s.connect(str(socket_path(door_dir)))
        s.sendall(data)
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return received
            received += chunk


@pytest.mark.parametrize("what", ["random bytes", "a key before attaching", "attached, then garbage"])
def test_console_sending_garbage_is_dropped(door, what):
    node = door()
    rng = random.Random(11)
    garbage = {
        "random bytes": bytes(rng.randrange(256) for _ in range(4096)),
        "a key before attaching": b"K\x01\x00a",
        "attached, then garbage": b"A\x00\x00" + b"K\x05\x00abcde",
    }[what]
    received = talk_to_node(node.door_dir, garbage)
    if what == "attached, then garbage":
        assert received.startswith(b"S")  # the summary, then the screen, then dropped
    assert_goes_on(node)


def test_console_vanishing_mid_message(door):
    node = door()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(str(socket_path(node.door_dir)))
        s.sendall(b"A\x00\x00K\x02\x00\x00")
    assert_goes_on(node)


def test_stale_socket_of_a_killed_node_is_replaced(door, tmux):
    first = door()
    os.killpg(first.process.pid, signal.SIGKILL)
    first.process.wait()
    assert stat.S_ISSOCK(os.lstat(socket_path(first.door_dir)).st_mode)

    second = door()
    console = Console(tmux, second.door_dir, "1")
    console.wait_for(OPENING)
    listing = list_nodes(tmux, second.door_dir, CALLER)
    assert sum(CALLER in l for l in listing.split("\n")) == 1
    to_main_menu(second.caller)
    console.wait_for(MENU)
    console.send("C-]")
    assert console.ended()[0] == 0


SHELL_AT_CONSOLE = "SHELL=/bin/sh PS1='sysop-shell$ ' "


def shell_at_a_console(door, tmux):
    """A console presses F5 at the main menu: the caller is told, the shell
    starts in the console's pane. The node, the console and the caller's mark."""
    node = door()
    to_main_menu(node.caller)
    console = Console(tmux, node.door_dir, "1", as_user=SHELL_AT_CONSOLE)
    console.wait_for(MENU)
    mark = node.caller.mark()
    console.send("F5")
    node.caller.wait_for("Sysop has exited to DOS ...", since=mark)
    console.wait_for("sysop-shell$")
    return node, console, mark


def back_from_the_shell(node, mark):
    node.caller.wait_for("I'm back. Thanks for waiting!", since=mark)
    node.caller.send("\r")
    node.caller.wait_for(MENU, since=mark)
    assert_goes_on(node)


def test_f5_at_a_console_runs_the_shell_there(door, tmux):
    node, console, mark = shell_at_a_console(door, tmux)
    console.send("-l", "echo in-the-shell-$((6*7))")
    console.send("Enter")
    console.wait_for("in-the-shell-42")
    console.send("-l", "exit")
    console.send("Enter")
    back_from_the_shell(node, mark)
    console.wait_for(MENU)  # the console has the node's screen again


def test_a_console_gone_during_its_shell_lets_the_node_go_on(door, tmux):
    node, console, mark = shell_at_a_console(door, tmux)
    console.close()
    back_from_the_shell(node, mark)


# A node as the test plays it: listens on .nexal/node<n>, answers one console
# with `answer`, and records what the console sent. With `uid` it listens as
# that user (the socket's credentials are taken when it starts listening).
FAKE_NODE = r"""
import os, socket, sys
path, answer, record, uid = sys.argv[1], bytes.fromhex(sys.argv[2]), sys.argv[3], int(sys.argv[4])
out = open(record, "ab", buffering=0)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path)
if uid >= 0:
    os.setgid(uid); os.setuid(uid)
s.listen(8)
print("listening", flush=True)
while True:
    c, _ = s.accept()
    c.settimeout(3)
    try:
        out.write(c.recv(4096))
        c.sendall(answer)
        while True:
            more = c.recv(4096)
            if not more:
                break
            out.write(more)
    except OSError:
        pass
    c.close()
"""


def frame(kind, payload=b""):
    return kind + len(payload).to_bytes(2, "little") + payload


def summary(node, left, idle, caller, line, top):
    text = lambda t: bytes([len(t)]) + t
    return frame(b"S", node.to_bytes(2, "little") + left.to_bytes(2, "little") +
                 idle.to_bytes(4, "little") + text(caller) + text(line) + text(top))


@pytest.fixture
def fake_node(door_dir):
    started = []

    def start(answer, node=1, uid=-1, folder_owner=0, folder_mode=0o700):
        folder = door_dir / ".nexal"
        folder.mkdir(mode=0o700, exist_ok=True)
        os.chmod(folder, folder_mode)
        os.chown(folder, folder_owner, -1)
        record = door_dir / f"fake{node}.got"
        process = subprocess.Popen(
            ["/usr/bin/python3", "-c", FAKE_NODE, str(folder / f"node{node}"), answer.hex(),
             str(record), str(uid)], stdout=subprocess.PIPE, start_new_session=True)
        started.append(process)
        assert process.stdout.readline() == b"listening\n"
        return process, record

    yield start
    for process in started:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        process.stdout.close()


def watch(door_dir, *arguments, **kwargs):
    return subprocess.run([str(BINARY), "WATCH", *arguments], cwd=door_dir, capture_output=True,
                          timeout=20, stdin=subprocess.DEVNULL, **kwargs)


def test_the_list_shows_a_callers_name_in_the_sysops_characters(door_dir, fake_node):
    fake_node(summary(1, 60, 5, b"M\x81ller \x1b[2J\x07Jo", b"socket handle 4 115200",
                      b"Welcome \x1b]0;owned\x07"))
    listing = watch(door_dir)
    assert listing.returncode == 0
    line = listing.stdout.decode("utf-8").split("\n")[1]
    assert line.startswith("    1 M\u00fcller ?[2J?Jo ")
    assert line[27:53].rstrip() == "socket handle 4 115200"
    assert line[54:59] == "  60m" and line[60:65] == "   5s"
    assert line[67:] == "Welcome ?]0;"
    assert b"\x1b" not in listing.stdout and b"\x07" not in listing.stdout


def test_a_node_that_refuses_the_console_is_listed_as_refused(door_dir, fake_node):
    fake_node(frame(b"X"))
    listing = watch(door_dir)
    assert listing.returncode == 0
    assert "    1 (refused: only the door's own user and root may watch)" in listing.stdout.decode()


@pytest.mark.parametrize("number", ["0", "-1", "32768", "65536", "x"])
def test_watch_takes_only_node_numbers(door_dir, number):
    result = watch(door_dir, number)
    assert result.returncode == 2
    assert f'"{number}" is not a node number (1-32767)'.encode() in result.stderr


def test_a_socket_of_another_user_gets_no_console(door_dir, fake_node):
    """A door folder others may write in: a fake node there, run by another
    user, hears nothing of the sysop's, and the console says why."""
    _, record = fake_node(summary(1, 60, 0, b"Fake", b"/FD", b"Password:"), uid=65534)
    result = watch(door_dir, "1")
    assert result.returncode == 1
    assert b"Node 1: the socket is another user's, not a node of this door; refused." in result.stderr
    listing = watch(door_dir)
    assert b"(the socket is another user's" in listing.stdout and b"Fake" not in listing.stdout
    time.sleep(0.2)
    assert record.read_bytes() == b""


@pytest.mark.parametrize("owner, mode, reason", [
    (65534, 0o700, b".nexal belongs to another user"),
    (0, 0o777, b".nexal is writable by others"),
])
def test_a_console_checks_the_folder_as_a_node_does(door_dir, fake_node, owner, mode, reason):
    _, record = fake_node(summary(1, 60, 0, b"Fake", b"/FD", b""), folder_owner=owner, folder_mode=mode)
    result = watch(door_dir, "1")
    assert result.returncode == 1
    assert b"Node 1: " + reason + b"." in result.stderr
    time.sleep(0.2)
    assert record.read_bytes() == b""
