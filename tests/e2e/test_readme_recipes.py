"""The README's recipes that run on one machine, run as the README writes them:
its code blocks are read from README.md here, so the README is what is tested.
Only what cannot be the same on a test machine is put in: the program is
`nexal` on the PATH, the home folder is a scratch one, the TCP port is a free
one, and the system folders of the binkd example are scratch folders."""

import os
import re
import shutil
import signal
import subprocess
import time

import pytest

from cards import read_cards
from conftest import BINARY, SOURCE
from test_binkd_exchange import BINKD
from test_card_directory import enter_card
from test_remote_caller import MENU
from test_telnet_keyword import free_port, listening

README_PORT = "2323"


def code_blocks():
    """The README's code blocks (lines indented four spaces), each a list of lines."""
    blocks, current = [], []
    for line in (SOURCE / "README.md").read_text().split("\n") + ["end"]:
        if line.startswith("    ") or (line == "" and current):
            current.append(line[4:])
        elif current:
            blocks.append(current)
            current = []
    return blocks


def block_with(text):
    """The one README code block holding `text`, trailing blank lines dropped."""
    found = [block for block in code_blocks() if any(text in line for line in block)]
    assert len(found) == 1, f"{len(found)} README blocks hold {text!r}"
    block = found[0]
    while block and block[-1] == "":
        block = block[:-1]
    return block


def part_with(text):
    """The part of a README code block, between blank lines, that holds `text`."""
    parts = "\n".join(block_with(text)).split("\n\n")
    (part,) = [part for part in parts if text in part]
    return part.split("\n")


@pytest.fixture
def sysop(tmp_path):
    """A sysop's shell: `nexal` on the PATH, a home folder of its own, and
    everything started in the background killed with its process group."""
    home = tmp_path / "home"
    home.mkdir()
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "nexal").symlink_to(BINARY)
    env = {**os.environ, "HOME": str(home), "PATH": f"{bin_dir}:{os.environ['PATH']}"}
    started = []

    class Shell:
        def __init__(self):
            self.home, self.env, self.port = home, env, free_port()

        def text(self, line):
            return line.replace(README_PORT, str(self.port))

        def run(self, line, **options):
            done = subprocess.run(["sh", "-c", self.text(line)], env=env, capture_output=True,
                                  text=True, timeout=60, **options)
            assert done.returncode == 0, done.stdout + done.stderr
            return done

        def background(self, script):
            """A script that leaves a listener running (`&`); waits until it listens."""
            proc = subprocess.Popen(["sh", "-c", self.text(script)], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            started.append(proc)
            deadline = time.monotonic() + 10
            while not listening(self.port):
                assert time.monotonic() < deadline, "nothing listened on the port"
                time.sleep(0.05)
            return proc

        def in_pane(self, line):
            """The line as the sysop types it at a terminal (a tmux pane's shell)."""
            return f"export HOME={home} PATH={bin_dir}:$PATH; {self.text(line)}"

    yield Shell()
    for proc in started:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def needs(*programs):
    for program in programs:
        if shutil.which(program) is None:
            pytest.fail(f"{program} is needed for the README's recipes")


def not_listening_within(port, seconds):
    deadline = time.monotonic() + seconds
    while listening(port):
        assert time.monotonic() < deadline, "the listener did not end"
        time.sleep(0.05)


def test_trying_it_as_a_caller_over_telnet(sysop, tmux):
    needs("socat", "telnet")
    set_up, serve, call = block_with("nexal SETUP ~/cards")
    sysop.run(set_up)
    door = sysop.home / "cards"
    assert serve.startswith("cd ~/cards && socat ") and serve.endswith("&")
    sysop.background(serve)

    pane = tmux(sysop.in_pane(call), sysop.home)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for(MENU)
    pane.send("5")  # one key, no Enter: the door put telnet in character mode
    pane.wait_for("Connection closed by foreign host", timeout=15)
    # One caller served, and socat is gone: the next call needs the line again.
    not_listening_within(sysop.port, 10)
    assert not (door / "TESSALY.ERR").exists()
    # The test caller's time went back into the DOOR.SYS that node1.cfg names.
    lines = (door / "DOOR.SYS").read_bytes().split(b"\r\n")
    assert lines[18] in (b"60", b"59")


def test_the_caller_in_this_very_terminal_with_fd_and_utf8(sysop, tmux):
    sysop.run(block_with("nexal SETUP ~/cards")[0])
    (line,) = block_with("nexal node1.cfg /FD /UTF8")
    pane = tmux(sysop.in_pane(line), sysop.home)
    screen = pane.wait_for("Press (ENTER) to Continue")
    assert "─" in screen  # the screens' boxes, as UTF-8
    pane.send("Enter")
    pane.wait_for(MENU)
    pane.send("5")
    assert pane.dead_status() == 0
    assert not (sysop.home / "cards" / "TESSALY.ERR").exists()


def test_the_door32_board_stand_in(sysop, tmux):
    needs("socat", "telnet")
    sysop.run(block_with("nexal SETUP ~/cards")[0])
    block = block_with("fdin=3,fdout=3")
    assert block[0] == "cd ~/cards" and block[-1].startswith("telnet ")
    sysop.background("\n".join(block[:-1]))
    door = sysop.home / "cards"

    pane = tmux(sysop.in_pane(block[-1]), sysop.home)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for(MENU)
    pane.send("5")  # one key: the stand-in's offer put telnet in character mode
    pane.wait_for("Connection closed by foreign host", timeout=15)
    not_listening_within(sysop.port, 10)
    assert not (door / "TESSALY.ERR").exists()
    assert (door / "door.err").read_text() == ""


def logs(board):
    return "".join(log.read_text(errors="replace") for log in (board / "log").iterdir())


def test_binkd_example_carries_a_card_from_board_a_to_board_b(sysop, tmux, tmp_path):
    if not os.path.exists(BINKD):
        pytest.fail("binkd is needed: make test installs it")
    boards = {name: tmp_path / name for name in ("a", "b")}
    doors = {name: root / "cards" for name, root in boards.items()}
    for name, root in boards.items():
        for folder in ("spool/outb", "spool/inb", "spool/inb-unsecure", "log", "run"):
            (root / folder).mkdir(parents=True)
        subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(doors[name])], check=True)
    (doors["b"] / "inbound").mkdir()

    def on(name, text):
        """The README's text with board `name`'s folders and the free port."""
        root = boards[name]
        for system, scratch in (("/var/spool/ftn", root / "spool"), ("/var/log/binkd", root / "log"),
                                ("/run/ftn", root / "run"), ("/bbs/doors/cards", doors[name]),
                                ("/etc/binkd/binkd.cfg", root / "binkd.cfg"),
                                ("boardb.example.org:24554", f"127.0.0.1:{sysop.port}"),
                                ("iport 24554", f"iport {sysop.port}"),
                                ("/usr/sbin/binkd", BINKD)):
            text = text.replace(system, str(scratch))
        return text

    def lay(name, marker, path, mode=0o644):
        path.write_text(on(name, "\n".join(part_with(marker)) + "\n"))
        path.chmod(mode)

    lay("a", 'sysname "Board A"', boards["a"] / "binkd.cfg")
    lay("b", 'sysname "Board B"', boards["b"] / "binkd.cfg")
    lay("a", "# /bbs/doors/cards/send-cards", doors["a"] / "send-cards", 0o755)
    lay("b", "# /bbs/doors/cards/import-cards", doors["b"] / "import-cards", 0o755)
    (cron,) = block_with("ftn /bbs/doors/cards/send-cards")
    command = re.match(r"(\S+\s+){5}ftn (.*)", cron).group(2)

    # Board A's caller enters a card with PHASE3: the door writes its packet.
    pane = tmux(f"{BINARY} LOCAL PHASE3", doors["a"])
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for(MENU)
    enter_card(pane)
    pane.send("5")
    assert pane.dead_status() == 0
    (packet,) = doors["a"].glob("*.CMP")
    aged = time.time() - 5
    os.utime(packet, (aged, aged))

    # Board B answers calls, as `binkd -s` started by hand; A's cron line queues and calls.
    server = subprocess.Popen([BINKD, "-s", str(boards["b"] / "binkd.cfg")], env=sysop.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    try:
        deadline = time.monotonic() + 10
        while not listening(sysop.port):
            assert time.monotonic() < deadline, logs(boards["b"])
            time.sleep(0.05)
        sysop.run(on("a", command), cwd=tmp_path)
        imported = doors["b"] / "inbound" / "imported" / packet.name
        deadline = time.monotonic() + 30
        while not imported.exists():
            assert time.monotonic() < deadline, logs(boards["a"]) + logs(boards["b"])
            time.sleep(0.05)
    finally:
        os.killpg(server.pid, signal.SIGKILL)
        server.wait()
    assert not packet.exists() and not (doors["a"] / "outgoing" / packet.name).exists()
    assert read_cards(doors["b"] / "card.dat")[-1] == read_cards(doors["a"] / "card.dat")[-1]


def test_socat_pty_started_in_the_order_given_and_closed_by_the_caller(sysop, tmux, spawned,
                                                                         tmp_path):
    needs("socat", "telnet")
    sysop.run(block_with("nexal SETUP ~/cards")[0])
    door = sysop.home / "cards"
    run = tmp_path / "run"
    run.mkdir()

    def here(line):
        return (line.replace("/var/run/bbs", str(run)).replace("bbs.example.org", "127.0.0.1")
                .replace("/bbs/doors/cards", str(door)))

    bridge, call, start = block_with("PTY,link=/var/run/bbs/node1")
    sysop.background(here(bridge))
    assert not (run / "node1").exists()  # no pty before a caller
    pane = tmux(sysop.in_pane(here(call)), sysop.home)
    deadline = time.monotonic() + 10
    while not (run / "node1").exists():
        assert time.monotonic() < deadline, "socat made no pty for the caller"
        time.sleep(0.05)
    variable, command = sysop.text(here(start)).split(" ", 1)
    name, value = variable.split("=")
    door_process = spawned(["sh", "-c", command], cwd=door, env={**sysop.env, name: value},
                           stdin=subprocess.DEVNULL)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for(MENU)
    pane.send("5")
    assert door_process.wait(timeout=15) == 0
    assert not (door / "TESSALY.ERR").exists()
    # The door hangs nothing up: the connection stays until the caller closes it.
    time.sleep(1)
    assert "Connection closed" not in pane.text()
    pane.send("C-]")
    pane.wait_for("telnet>")
    pane.send("quit", "Enter")
    pane.wait_for("Connection closed.")
    not_listening_within(sysop.port, 10)
