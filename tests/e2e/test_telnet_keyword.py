"""/TELNET: a plain TCP port bridged to the door by socat, Debian's own telnet
client as the caller in a terminal (a tmux pane). The door negotiates
character mode itself, so detection works and a menu key acts at once."""

import os
import shutil
import signal
import socket
import subprocess
import time

import pytest

from conftest import BINARY
from test_remote_caller import CARD_PROMPT, MENU, lay_out


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """True once something listens on the loopback port (read from /proc, so
    that no test connection takes the one the caller should get)."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            lines = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if fields[1].endswith(":%04X" % port) and fields[3] == "0A":
                return True
    return False


@pytest.fixture
def bridge(door_dir):
    started = []

    def start(keywords):
        port = free_port()
        command = f"{BINARY} door.cfg {keywords}"
        with open(door_dir / "socat.err", "wb") as err:
            proc = subprocess.Popen(
                ["socat", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr",
                 f"EXEC:{command},pty,raw,echo=0"],
                cwd=door_dir, stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
        started.append(proc)
        deadline = time.monotonic() + 10
        while not listening(port):
            assert time.monotonic() < deadline, "socat never listened"
            assert proc.poll() is None, "socat ended"
            time.sleep(0.05)
        return proc, port

    yield start
    # socat and the door it started share socat's own process group.
    for proc in started:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def coloured(pane):
    out = subprocess.run(["tmux", "-L", pane.socket, "capture-pane", "-e", "-p", "-t", pane.name],
                         check=True, capture_output=True, text=True)
    return out.stdout


def test_plain_telnet_client_through_socat(door_dir, bridge, tmux):
    if shutil.which("telnet") is None:
        pytest.fail("Debian's telnet client (inetutils-telnet) is needed")
    lay_out(door_dir)
    proc, port = bridge("/FD /TELNET")
    pane = tmux(f"telnet 127.0.0.1 {port}", door_dir)
    screen = pane.wait_for("Press (ENTER) to Continue")
    assert "^[[" not in screen
    pane.send("Enter")
    pane.wait_for(MENU)
    assert "\x1b[" in coloured(pane)  # the ANSI screens, in colour
    pane.send("1")                    # one key, no Enter: the client is in character mode
    screen = pane.wait_for("Enter Record Number to Start:")
    assert "^[[" not in screen
    pane.send("1", "Enter")
    pane.wait_for(CARD_PROMPT)
    pane.send("q")
    pane.wait_for(MENU)
    pane.send("5")
    pane.wait_for("Connection closed by foreign host", timeout=15)
    assert proc.wait(timeout=10) == 0
    assert not (door_dir / "TESSALY.ERR").exists()
