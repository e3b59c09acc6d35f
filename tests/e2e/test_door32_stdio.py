"""The door as ENiGMA½ starts it with `io: stdio`: the caller on a pty sized to
his window, standard error on that pty too, and a DOOR32.SYS of comm type 2
with handle -1, because the board cannot hand a socket over. The board names
the drop file itself on the command line and runs the door in its folder."""

import fcntl
import os
import re
import struct
import subprocess
import termios

import pytest

from caller import Caller
from conftest import BINARY

MENU = "Press 1 to 5"
BBS = "The Example BBS"
DOOR32 = ("2\r\n-1\r\n38400\r\nENiGMA 1/2 v0.0.14-beta\r\n7\r\nAnn Caller\r\nann\r\n"
          "100\r\n60\r\n1\r\n3\r\n")
NO_LINE = ("nexal: {} hands over no line (no handle on line 2): add /FD to the door's command "
           "line to take the line on standard input and output")


def lay_out(door_dir):
    node = door_dir / "node3"
    node.mkdir()
    (node / "DOOR32.SYS").write_bytes(DOOR32.encode())
    (door_dir / "nexal.cfg").write_bytes(f"\r\n{BBS}\r\nPat\r\nSysop\r\n".encode())
    return node / "DOOR32.SYS"


def start_on_pty(door_dir, caller, *words, stderr=None):
    """The board's way: every standard stream on the caller's pty, sized to him
    (standard error elsewhere when `stderr` is given)."""
    fcntl.ioctl(caller.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}
    env["TERM"] = "ansi"
    door = subprocess.Popen([str(BINARY), *words], cwd=door_dir, env=env, stdin=caller.slave,
                            stdout=caller.slave, stderr=stderr or caller.slave,
                            start_new_session=True)
    caller.release_slave()
    return door


def test_handle_minus_one_with_fd_is_a_session_on_the_pty(door_dir):
    drop = lay_out(door_dir)
    caller = Caller(lines=25)
    door = start_on_pty(door_dir, caller, str(drop), "/FD")
    try:
        caller.wait_for("Press (ENTER) to Continue")
        caller.send("\r")
        caller.wait_for(MENU)
        caller.drain()
        # The sysop's list of nodes tells the line as it is: standard streams.
        listing = subprocess.run([str(BINARY), "WATCH"], cwd=door_dir, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=20)
        node = [line for line in listing.stdout.split("\n") if "Ann Caller" in line]
        assert len(node) == 1 and node[0].split()[0] == "3", listing.stdout
        assert node[0][26:44].strip() == "/FD 38400", listing.stdout
        mark = caller.mark()
        caller.send("5")
        caller.wait_for(f"Please wait while {BBS} reloads.", since=mark)
        assert door.wait(timeout=10) == 0
        caller.pump(0.2)
    finally:
        caller.close()
        if door.poll() is None:
            os.killpg(door.pid, 9)
            door.wait()
    # Nothing of a sysop's terminal, and no message, on the caller's screen.
    assert b"\x1b[?1049h" not in caller.received
    assert "nexal:" not in caller.stream_text()
    assert not (door_dir / "TESSALY.ERR").exists()
    assert drop.read_bytes() == DOOR32.encode()  # boards do not read DOOR32.SYS back


@pytest.mark.parametrize("stderr_on_the_line", [True, False], ids=["stderr on the pty",
                                                                  "stderr to the board's log"])
def test_handle_minus_one_without_fd_tells_the_caller_and_the_sysop(door_dir, stderr_on_the_line):
    drop = lay_out(door_dir)
    caller = Caller(lines=25)
    door = start_on_pty(door_dir, caller, str(drop),
                        stderr=None if stderr_on_the_line else subprocess.PIPE)
    try:
        assert door.wait(timeout=20) == 2  # a fatal start-up message
        caller.pump(0.2)
    finally:
        caller.close()
        if door.poll() is None:
            os.killpg(door.pid, 9)
            door.wait()
    message = NO_LINE.format(drop)
    # One plain line: no screen of the door's, no sysop's view, nothing twice.
    assert caller.received == (message + "\r\n").encode()
    log = (door_dir / "TESSALY.ERR").read_bytes().decode().split("\r\n")
    assert "ERROR #  52  in Line 99  ON" in log[0], log
    assert log[1:] == [message.removeprefix("nexal: "), ""]
    if not stderr_on_the_line:
        assert door.stderr.read().decode() == message + "\n"
