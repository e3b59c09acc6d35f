"""The door as a Linux BBS starts it: the test is the board. It accepts a
telnet caller on loopback, negotiates as a board does, writes DOOR32.SYS with
the socket's number and starts the door with that descriptor inherited and
no terminal on standard input and output."""

import os
import random
import select
import socket
import subprocess
import tempfile
import time

import pytest

from cards import read_cards
from conftest import BINARY
from telnet_caller import BINARY as OPT_BINARY
from telnet_caller import DO, ECHO, IAC, NAWS, NOP, SB, SE, SGA, TTYPE, WILL, TelnetCaller

MENU = "Press 1 to 5"
CARD_PROMPT = "[P]revious [N]ext [D]ownload or [Q]uit"
SLOGAN = b"Open \xff Hours"  # 0xFF is a byte like any other on the caller's screen
SLOGAN_AT = 198                # the slogan's place in a card record
RECORD = 288


class Board:
    """The BBS: its listening socket, its copy of the caller's connection, the door."""

    def __init__(self, door_dir, encoding="cp437", lines=25):
        self.door_dir = door_dir
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.client = socket.create_connection(self.listener.getsockname())
        self.conn, _ = self.listener.accept()
        self.caller = TelnetCaller(self.client, encoding=encoding, lines=lines)
        self.door = None

    def negotiate(self):
        """As a board does before it runs a door: echo, SGA, binary both ways;
        the caller offers its window size and terminal type."""
        self.conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, OPT_BINARY,
                                 IAC, DO, OPT_BINARY, IAC, DO, NAWS, IAC, DO, TTYPE]))
        self.caller.pump(0.2)
        self.conn.settimeout(2)
        agreed = self.conn.recv(4096)
        assert bytes([IAC, DO, ECHO]) in agreed and bytes([IAC, WILL, OPT_BINARY]) in agreed

    def start(self, comm_type="2", keywords=()):
        fd = self.conn.fileno()
        (self.door_dir / "door32.sys").write_bytes(
            f"{comm_type}\r\n{fd}\r\n115200\r\nTest Board 1.0\r\n7\r\nAnn Caller\r\nann\r\n"
            "100\r\n60\r\n1\r\n1\r\n".encode())
        (self.door_dir / "door.cfg").write_bytes(
            f"{self.door_dir}/DOOR32.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
        with open(self.door_dir / "door.out", "wb") as out, \
                open(self.door_dir / "door.err", "wb") as err:
            self.door = subprocess.Popen(
                [str(BINARY), "door.cfg", *keywords], cwd=self.door_dir, pass_fds=(fd,),
                stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        return self.door

    def close(self):
        if self.door is not None and self.door.poll() is None:
            os.killpg(self.door.pid, 9)
            self.door.wait()
        self.caller.hang_up()
        for s in (self.conn, self.listener):
            s.close()


@pytest.fixture
def board(door_dir):
    boards = []

    def make(encoding="cp437", lines=25):
        b = Board(door_dir, encoding, lines)
        boards.append(b)
        return b

    yield make
    for b in boards:
        b.close()


def put_slogan(door_dir):
    path = door_dir / "card.dat"
    data = bytearray(path.read_bytes())
    data[SLOGAN_AT:SLOGAN_AT + 70] = SLOGAN.ljust(70)
    path.write_bytes(bytes(data))


def test_door32_telnet_caller_browses_and_the_board_carries_on(door_dir, board):
    put_slogan(door_dir)
    b = board()
    b.negotiate()
    door = b.start()
    caller = b.caller
    caller.wait_for("Press (ENTER) to Continue")
    # Graphics detected through telnet at once, then the rows from the bottom row.
    assert caller.screen.request_rows[1:] == [25]
    caller.send(b"\r\x00")        # Enter as CR NUL
    caller.wait_for(MENU)
    caller.drain()
    menu = caller.text()

    # Reports and no-operations at a prompt change nothing.
    caller.send(bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE, IAC, SB, TTYPE, 0]) + b"ANSI" +
                bytes([IAC, SE, IAC, NOP, IAC, NOP]))
    caller.drain()
    assert caller.text() == menu

    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    raw_mark = len(caller.raw)
    caller.send(b"1\r\n")        # Enter as CR LF
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    assert "Business Card #  1 of" in caller.row(1)
    assert "Open \u00a0 Hours" in caller.text()
    assert b"Open \xff\xff Hours" in caller.raw[raw_mark:]
    caller.send("q")
    caller.wait_for(MENU)

    caller.drain()
    caller.send("5")
    caller.wait_for("Please wait while")
    assert door.wait(timeout=10) == 0
    caller.pump(0.2)
    # The connection is still the board's.
    b.conn.sendall(b"Welcome back to the board\r\n")
    caller.wait_for_data(b"Welcome back to the board")
    assert not (door_dir / "TESSALY.ERR").exists()
    assert (door_dir / "door.err").read_bytes() == b""


def test_door32_utf8_caller_gets_utf8_inside_telnet(door_dir, board):
    put_slogan(door_dir)
    b = board(encoding="utf-8")
    b.negotiate()
    door = b.start(keywords=("/UTF8",))
    caller = b.caller
    caller.wait_for("Press (ENTER) to Continue")
    caller.drain()
    # The detection's request, then the bottom row's for the screen's height.
    assert caller.screen.request_rows[1:] == [25]
    # Decoded strictly, and each frame character one column.
    assert caller.screen.buffer[6][9].data == "┌" and caller.screen.buffer[6][69].data == "┐"
    assert caller.screen.buffer[16][9].data == "└" and caller.screen.buffer[16][69].data == "┘"
    caller.send(b"\r\x00")
    caller.wait_for(MENU)
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    raw_mark = len(caller.raw)
    caller.send(b"1\r\n")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    # The card's 0xFF is a no-break space in UTF-8, which never needs doubling.
    assert "Open \u00a0 Hours" in caller.text()
    assert b"Open \xc2\xa0 Hours" in caller.raw[raw_mark:]
    caller.send("q")
    caller.wait_for(MENU)
    caller.drain()
    caller.send("5")
    caller.wait_for("Please wait while")
    assert door.wait(timeout=10) == 0
    assert (door_dir / "door.err").read_bytes() == b""


def test_door32_caller_hang_up_at_a_prompt_ends_the_door_quickly(door_dir, board):
    b = board()
    b.negotiate()
    door = b.start()
    b.caller.wait_for("Press (ENTER) to Continue")
    b.caller.send(b"\r\n")
    b.caller.wait_for(MENU)
    b.caller.drain()
    b.caller.hang_up()
    b.conn.close()  # the board lets go of its copy too, as boards do on a hang-up
    began = time.monotonic()
    door.wait(timeout=10)
    assert time.monotonic() - began < 5


def test_door32_handle_that_is_no_socket_is_refused(door_dir):
    (door_dir / "door32.sys").write_bytes(
        b"2\r\n0\r\n115200\r\nB\r\n1\r\nA\r\na\r\n1\r\n9\r\n1\r\n1\r\n")
    (door_dir / "door.cfg").write_bytes(f"{door_dir}/DOOR32.SYS\r\nB\r\nS\r\nO\r\n".encode())
    door = subprocess.run([str(BINARY), "door.cfg"], cwd=door_dir, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=20)
    assert door.returncode == 2  # a fatal start-up message
    assert b"DOOR32.SYS: handle 0 is not a socket" in door.stderr
    assert b"DOOR32.SYS: handle 0 is not a socket" in (door_dir / "TESSALY.ERR").read_bytes()



@pytest.mark.parametrize("kind, reason", [
    ("listening", b"is a listening socket, not a connection"),
    ("udp", b"is not a stream socket"),
])
def test_door32_handle_that_is_no_connection_is_refused(door_dir, kind, reason):
    if kind == "listening":
        handed = socket.create_server(("127.0.0.1", 0))
    else:
        handed = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    with handed:
        fd = handed.fileno()
        (door_dir / "door32.sys").write_bytes(
            f"2\r\n{fd}\r\n115200\r\nB\r\n1\r\nA\r\na\r\n1\r\n9\r\n1\r\n1\r\n".encode())
        (door_dir / "door.cfg").write_bytes(f"{door_dir}/DOOR32.SYS\r\nB\r\nS\r\nO\r\n".encode())
        door = subprocess.run([str(BINARY), "door.cfg"], cwd=door_dir, stdin=subprocess.DEVNULL,
                              pass_fds=(fd,), capture_output=True, timeout=20)
    expected = f"DOOR32.SYS: handle {fd} ".encode() + reason
    assert door.returncode == 2  # a fatal start-up message, not a caller who hung up
    assert expected in door.stderr
    assert expected in (door_dir / "TESSALY.ERR").read_bytes()


def relay_to_rz(caller, inbox, timeout=60):
    """The caller's terminal program hands the connection to rz: telnet taken
    off what comes, 0xFF doubled in what rz sends. Returns rz's result."""
    ours, theirs = socket.socketpair()
    rz = subprocess.Popen(["rz", "--zmodem", "--quiet", "--keep-uppercase"], cwd=inbox,
                          stdin=theirs, stdout=theirs, stderr=subprocess.PIPE)
    theirs.close()
    deadline = time.monotonic() + timeout
    try:
        while rz.poll() is None and time.monotonic() < deadline:
            readable, _, _ = select.select([caller.sock, ours], [], [], 0.05)
            if caller.sock in readable:
                try:
                    data = caller.sock.recv(65536)
                except BlockingIOError:
                    data = b"\0"[:0]
                caller.raw += data
                ours.sendall(caller._decode(data))
            if ours in readable:
                data = ours.recv(65536)
                view = memoryview(data.replace(b"\xff", b"\xff\xff"))
                while view:
                    try:
                        view = view[caller.sock.send(view):]
                    except BlockingIOError:
                        select.select([], [caller.sock], [], 1)
    finally:
        if rz.poll() is None:
            rz.kill()
        rz.wait()
        ours.close()
    return rz.returncode, rz.stderr.read()


def test_door32_zmodem_download_through_the_relay(door_dir, board):
    cards = read_cards(door_dir / "card.dat")
    number = next(n for n, c in enumerate(cards, 1) if c["Attachment"].strip() == "09153006.CCC")
    attachment = random.Random(10).randbytes(30000) + b"\xff" * 300 + b"\xff\xfe\xfd\xfb\xfa"
    (door_dir / "09153006.CCC").write_bytes(attachment)
    b = board()
    b.negotiate()
    door = b.start()
    caller = b.caller
    caller.wait_for("Press (ENTER) to Continue")
    caller.send(b"\r\n")
    caller.wait_for(MENU)
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send(f"{number}\r\n")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("d")
    caller.wait_for("[A]bort")
    caller.send("z")
    caller.drain()
    with tempfile.TemporaryDirectory() as inbox:
        caller.send(b"\r")  # from the Enter on, the line is the transfer's
        status, errors = relay_to_rz(caller, inbox)
        assert status == 0, errors
        assert os.listdir(inbox) == ["09153006.CCC"]
        with open(os.path.join(inbox, "09153006.CCC"), "rb") as received:
            assert received.read() == attachment
    # A key typed before the card is drawn again could still go to the
    # transfer program's end of the relay.
    mark = len(caller.received)
    deadline = time.monotonic() + 15
    while b"Business Card #" not in caller.received[mark:] and time.monotonic() < deadline:
        caller.pump(0.05)
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("q")
    caller.wait_for(MENU)
    caller.drain()
    caller.send("5")
    assert door.wait(timeout=10) == 0
