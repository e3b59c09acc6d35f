"""The card and drop files under the faults real boards meet: nodes appending at
once, a deletion killed part way, a disk that fills, drop files behind links.
Every process a test starts is ended, and every file system it mounts is
unmounted, however the test ends."""

import errno
import os
import pathlib
import random
import shlex
import signal
import struct
import subprocess
import time

import pexpect
import pyte
import pytest

from cards import RECORD, read_cards
from conftest import BINARY, SOURCE

APPEND_CARDS = pathlib.Path(
    os.environ.get("NEXAL_APPEND_CARDS", BINARY.parent / "nexal_append_cards")).resolve()


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def card(name, entered_on, attachment="NONE"):
    """A card record as the demo tools would write it."""
    record = bytearray(b" " * RECORD)
    struct.pack_into("<4h", record, 0, 9, 1, 15, 3)
    record[8:8 + len(name)] = name.encode("cp437")
    record[268:280] = attachment.encode("cp437").ljust(12)
    struct.pack_into("<d", record, 280, float(entered_on))
    return bytes(record)


# --- Processes that always end -----------------------------------------------------------------

class Processes:
    """Every process a test starts, each in its own process group, killed at the end."""

    def __init__(self):
        self.started = []

    def popen(self, *args, **kwargs):
        process = subprocess.Popen(*args, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def end_all(self):
        for process in self.started:
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()


@pytest.fixture
def processes():
    started = Processes()
    try:
        yield started
    finally:
        started.end_all()


class SysopTerminal:
    """The door on a pty of its own, its screen rendered by a terminal emulator."""

    def __init__(self, args, cwd):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.child = pexpect.spawn(str(BINARY), args, cwd=str(cwd), dimensions=(25, 80),
                                   env={**os.environ, "TERM": "xterm"})

    def text(self):
        return "\n".join(self.screen.display)

    def wait_until(self, shown, what, timeout=20.0):
        deadline = time.monotonic() + timeout
        while not shown(self.text()):
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} never appeared:\n" + self.text())
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=0.05))
            except pexpect.TIMEOUT:
                pass

    def wait_for(self, needle, timeout=20.0):
        self.wait_until(lambda text: needle in text, repr(needle), timeout)

    def send(self, text):
        self.child.send(text)

    def kill(self):
        if self.child.isalive():
            try:
                os.killpg(self.child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.child.close(force=True)


@pytest.fixture
def terminals():
    started = []

    def start(args, cwd):
        terminal = SysopTerminal(args, cwd)
        started.append(terminal)
        return terminal

    try:
        yield start
    finally:
        for terminal in started:
            terminal.kill()


# --- Nodes appending at once --------------------------------------------------------------------

def test_eight_nodes_appending_at_once_lose_and_mangle_nothing(tmp_path, processes):
    if not APPEND_CARDS.exists():
        pytest.fail(f"{APPEND_CARDS} is not built")
    path = tmp_path / "card.dat"
    nodes, each = 8, 100
    running = [processes.popen([str(APPEND_CARDS), str(path), str(node), str(each)],
                               stdin=subprocess.PIPE) for node in range(1, nodes + 1)]
    for process in running:  # all start together
        process.stdin.close()
    for process in running:
        assert process.wait(timeout=120) == 0

    data = path.read_bytes()
    assert len(data) == nodes * each * RECORD
    seen = set()
    for n, found in enumerate(read_cards(path)):
        node, i = divmod(int(found["EnteredOn"]), 1000)
        assert found["Name"] == f"Node {node} card {i}".ljust(30), f"record {n + 1}"
        assert found["Company"] == f"Company of node {node}".ljust(30), f"record {n + 1}"
        assert (found["BorderColor"], found["BackColor"], found["ForeColor"],
                found["CardType"]) == (9, 1, 15, 3)
        seen.add((node, i))
    assert seen == {(node, i) for node in range(1, nodes + 1) for i in range(each)}


# --- A deletion killed part way ----------------------------------------------------------------

def start_deletion(terminals, door_dir, number):
    terminal = terminals(["DELETE"], door_dir)
    terminal.wait_for("[1] Delete Business Card Record")
    terminal.send("1\r")
    terminal.wait_for("Number of Record to Delete:")
    terminal.send(f"{number}\r")
    return terminal


def test_a_deletion_killed_at_any_moment_leaves_the_old_or_the_new_file(tmp_path, terminals):
    count = 50_000
    old = b"".join(card(f"Card {n}", 2450000 + n) for n in range(1, count + 1))
    path = tmp_path / "card.dat"
    rng = random.Random(9)

    # One deletion left to finish shows how long the copy takes here.
    path.write_bytes(old)
    began = time.monotonic()
    terminal = start_deletion(terminals, tmp_path, 1)
    terminal.wait_until(lambda text: "Number of Record" not in text and "[2] Quit" in text,
                        "the menu after the deletion", timeout=120)
    took = time.monotonic() - began
    print(f"one deletion of {count} cards took {took:.2f} s")
    terminal.kill()
    assert path.read_bytes() == old[RECORD:]

    outcomes = {"old": 0, "new": 0}
    for _ in range(20):
        path.write_bytes(old)
        number = rng.randint(1, count)
        terminal = start_deletion(terminals, tmp_path, number)
        time.sleep(rng.uniform(0, took * 1.2))
        terminal.kill()
        data = path.read_bytes()
        if data == old:
            outcomes["old"] += 1
        else:
            assert data == old[:(number - 1) * RECORD] + old[number * RECORD:], \
                f"card.dat is {len(data)} bytes after a kill while deleting {number}"
            outcomes["new"] += 1
    print("kills leaving the old and the new file:", outcomes)
    assert sum(outcomes.values()) == 20


def test_a_deletion_through_a_symbolic_link_keeps_the_link(tmp_path, terminals):
    shared = tmp_path / "shared"
    shared.mkdir()
    cards = [card(f"Card {n}", 2450000 + n) for n in range(1, 4)]
    (shared / "card.dat").write_bytes(b"".join(cards))
    door = tmp_path / "door"
    door.mkdir()
    (door / "card.dat").symlink_to(shared / "card.dat")

    terminal = start_deletion(terminals, door, 2)
    terminal.wait_until(lambda text: "Number of Record" not in text and "[2] Quit" in text,
                        "the menu after the deletion")

    assert (door / "card.dat").is_symlink()
    assert (shared / "card.dat").read_bytes() == cards[0] + cards[2]
    assert sorted(p.name for p in shared.iterdir()) == ["card.dat"]


def test_a_deletion_keeps_a_hard_linked_card_file_one_file(tmp_path, terminals):
    shared = tmp_path / "shared"
    shared.mkdir()
    cards = [card(f"Card {n}", 2450000 + n) for n in range(1, 4)]
    (shared / "card.dat").write_bytes(b"".join(cards))
    door = tmp_path / "door"
    door.mkdir()
    os.link(shared / "card.dat", door / "card.dat")

    terminal = start_deletion(terminals, door, 2)
    terminal.wait_until(lambda text: "Number of Record" not in text and "[2] Quit" in text,
                        "the menu after the deletion")

    assert os.path.samefile(door / "card.dat", shared / "card.dat")
    assert (shared / "card.dat").read_bytes() == cards[0] + cards[2]
    assert sorted(p.name for p in door.iterdir()) == ["card.dat"]


def test_a_deletion_in_a_hard_linked_file_killed_at_any_moment_loses_no_card(tmp_path, terminals):
    count = 50_000
    records = [card(f"Card {n}", 2450000 + n) for n in range(1, count + 1)]
    old = b"".join(records)
    path = tmp_path / "card.dat"
    path.write_bytes(old)
    os.link(path, tmp_path / "board.dat")
    rng = random.Random(7)
    for _ in range(6):
        path.write_bytes(old)
        number = rng.randint(1, count // 10)
        terminal = start_deletion(terminals, tmp_path, number)
        time.sleep(rng.uniform(0, 1.5))
        terminal.kill()
        data = (tmp_path / "board.dat").read_bytes()
        assert os.path.samefile(path, tmp_path / "board.dat")
        kept = [data[at:at + RECORD] for at in range(0, len(data), RECORD)]
        if len(kept) == count - 1:
            assert kept == records[:number - 1] + records[number:]
            continue
        # Killed part way: the cards after the deleted one moved down one place
        # up to some card, which is there twice; the rest as they were.
        moved = number - 1
        while moved < count - 1 and kept[moved] == records[moved + 1]:
            moved += 1
        assert kept[:number - 1] == records[:number - 1]
        assert kept[moved:] == records[moved:]


def test_a_deleted_cards_attachment_goes_only_when_the_door_named_it(tmp_path, terminals):
    for name in ("door.cfg", "DOOR.SYS", "zdown.bat", "14050906.ccc"):
        (tmp_path / name).write_bytes(b"kept")
    cards = [card("Ann", 2450001, "door.cfg"), card("Bob", 2450002, "DOOR.SYS"),
             card("Cy", 2450003, "zdown.bat"), card("Di", 2450004, "14050906.ccc")]
    (tmp_path / "card.dat").write_bytes(b"".join(cards))

    for number in (1, 1, 1, 1):
        terminal = start_deletion(terminals, tmp_path, number)
        terminal.wait_until(lambda text: "Number of Record" not in text and "[2] Quit" in text,
                            "the menu after the deletion")
        terminal.kill()

    assert (tmp_path / "card.dat").read_bytes() == b""
    assert sorted(p.name for p in tmp_path.iterdir()) == \
        ["DOOR.SYS", "card.dat", "door.cfg", "zdown.bat"]


# --- A disk that fills ---------------------------------------------------------------------------

@pytest.fixture
def small_disk(tmp_path):
    """A 1 MB tmpfs, unmounted at the end whatever happens."""
    point = tmp_path / "disk"
    point.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs",
                              str(point)], capture_output=True, text=True)
    if mounted.returncode != 0:
        pytest.skip("a small tmpfs cannot be mounted here: " +
                    (mounted.stderr.strip() or f"mount exited {mounted.returncode}"))
    try:
        yield point
    finally:
        if subprocess.run(["umount", str(point)], capture_output=True).returncode != 0:
            subprocess.run(["umount", "-l", str(point)], capture_output=True)


def fill(folder):
    """Takes every free byte of the file system `folder` is on."""
    with open(folder / "filler", "wb", buffering=0) as filler:
        for size in (65536, 4096, 1):
            try:
                while True:
                    filler.write(b"\0" * size)
            except OSError as error:
                assert error.errno == errno.ENOSPC


def enter_card_and_save(pane):
    pane.send("4", "Enter")  # the habitual Enter after a one-key choice is dropped
    pane.wait_for("The following type of Business Card type are available")
    pane.send("Enter")
    pane.wait_for("Enter Business Card Type (1-6)")
    pane.send("2")
    for prompt, answer in [("Enter Your Name", "Jane Doe"), ("Enter Your Title", "Engineer"),
                           ("Street Address", "12 Elm Street"),
                           ("City/State/Zip", "Springfield"),
                           ("Enter Your Phone #", "5550100123"),
                           ("Enter Your Fax #", "5550100124"),
                           ("Enter Company Name", "Acme"), ("Slogon", "Widgets")]:
        pane.wait_for(prompt)
        pane.send("-l", answer)
        if not answer.isdigit():
            pane.send("Enter")
    for prompt, answer in [("ForeGround Color", "14"), ("Background Color", "1"),
                           ("Card Border", "11")]:
        pane.wait_for(prompt)
        pane.send("-l", answer)
    pane.wait_for("upload an Ascii/Ansi Display file")
    pane.send("n")
    pane.wait_for("Save:")
    pane.send("y")


def test_a_card_saved_on_a_full_disk_leaves_card_dat_as_it_was(small_disk, tmux):
    door = small_disk
    subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(door)], check=True,
                   capture_output=True)
    # 14 cards end 64 bytes short of a page: the next card can be written only in part.
    cards = door / "card.dat"
    demo = cards.read_bytes()
    cards.write_bytes((demo * 3)[:14 * RECORD])
    before = cards.read_bytes()
    fill(door)

    pane = tmux(f"{shlex.quote(str(BINARY))} LOCAL", door)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    enter_card_and_save(pane)
    pane.wait_for("Disk Full")
    pane.dead_status(timeout=30)

    assert cards.read_bytes() == before
    assert sorted(p.name for p in door.iterdir() if p.name.startswith("card")) == ["card.dat"]


DOOR_SYS = ["COM0:", "0", "8", "1", "0", "Y", "N", "N", "N", "Jane Caller", "Springfield",
            "555-0100", "555-0101", "SECRET", "20", "5", "06/11/94", "3600", "60", "GR", "24",
            "N", "1", "1", "12/31/99", "7", "Z", "0", "0", "0", "1024", "01/01/60",
            "C:\\BBS\\", "C:\\BBS\\GEN\\", "Pat Sysop", "Janie", "00:00", "Y", "Y", "Y", "7",
            "0", "06/10/94", "10:00", "09:00", "999", "0", "0", "0", "A comment", "0", "0"]


def assert_written_back(data):
    """DOOR_SYS as the door writes it back: whole, the last-call date in its
    dashed form, the time left whatever the clock made of it."""
    lines = data.decode("cp437").split("\r\n")
    assert lines[-1] == "", "ends with a line end"
    lines = lines[:-1]
    assert len(lines) == len(DOOR_SYS)
    assert lines[16] == "06-11-94"
    assert lines[18] in ("60", "59")
    assert lines[:16] + lines[17:18] + lines[19:] == DOOR_SYS[:16] + DOOR_SYS[17:18] + DOOR_SYS[19:]


def run_remote_session_to_the_end(tmux, door_dir, drop):
    (door_dir / "door.cfg").write_bytes(crlf([str(drop), "The Example BBS", "Pat", "Sysop"]))
    pane = tmux(f"{shlex.quote(str(BINARY))} door.cfg", door_dir)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    pane.send("5")
    pane.dead_status(timeout=30)


@pytest.mark.parametrize("linked", [False, True], ids=["plain file", "hard link"])
def test_a_drop_file_written_back_on_a_full_disk_is_never_partial(small_disk, tmux, door_dir,
                                                                  linked):
    drop = small_disk / "DOOR.SYS"
    original = crlf(DOOR_SYS)
    drop.write_bytes(original)
    if linked:
        os.link(drop, small_disk / "board.sys")
    fill(small_disk)

    run_remote_session_to_the_end(tmux, door_dir, drop)

    back = drop.read_bytes()
    if linked:
        # Rewritten in place: the new contents fit in the room the old ones had.
        assert_written_back(back)
        assert (small_disk / "board.sys").read_bytes() == back
    else:
        assert back == original
        assert sorted(p.name for p in small_disk.iterdir()) == ["DOOR.SYS", "filler"]


# --- Drop files behind links -------------------------------------------------------------------

@pytest.mark.parametrize("link", ["symbolic", "hard"])
def test_a_linked_drop_file_is_written_back_to_the_boards_file(tmp_path, tmux, door_dir, link):
    board = tmp_path / "board"
    board.mkdir()
    real = board / "DOOR.SYS"
    real.write_bytes(crlf(DOOR_SYS))
    node = tmp_path / "node"
    node.mkdir()
    drop = node / "DOOR.SYS"
    if link == "symbolic":
        drop.symlink_to(real)
    else:
        os.link(real, drop)
    inode = real.stat().st_ino

    run_remote_session_to_the_end(tmux, door_dir, drop)

    assert_written_back(real.read_bytes())
    if link == "hard":
        assert real.stat().st_ino == inode  # rewritten in place: the link holds
    assert drop.is_symlink() == (link == "symbolic")
    assert drop.read_bytes() == real.read_bytes()
