"""A caller on the modem line: the door on a pty held by the test, the caller's
screen a real terminal emulator, the sysop's local screen a tmux pane."""

import dataclasses
import os
import re
import shlex
import subprocess
import tempfile
import time

import pytest

from caller import Caller
from cards import read_cards
from conftest import BINARY, SOURCE

MENU = "Press 1 to 5"
CARD_PROMPT = "[P]revious [N]ext [D]ownload or [Q]uit"
MINUTES = 60  # the caller's minutes left in the drop file
BBS = "The Example BBS"


# -- the door's folder -------------------------------------------------------

def door_sys_lines():
    """A remote DOOR.SYS: a caller on COM1: at 38400 with colour."""
    sample = (SOURCE / "tests" / "data" / "dropfiles" / "mystic" / "DOOR.SYS").read_bytes()
    lines = sample.decode("cp437").split("\r\n")
    assert lines[0] == "COM1:" and lines[1] == "38400" and lines[19] == "GR"
    lines[17] = str(MINUTES * 60)  # seconds left
    lines[18] = str(MINUTES)       # minutes left
    return lines


def lay_out(door_dir):
    """door.cfg and the drop file; gives the drop file's lines as written."""
    lines = door_sys_lines()
    (door_dir / "DOOR.SYS").write_bytes("\r\n".join(lines).encode("cp437"))
    (door_dir / "door.cfg").write_bytes(
        f"{door_dir}/DOOR.SYS\r\n{BBS}\r\nPat\r\nSysop\r\n".encode())
    return lines


def minute_of_day():
    now = time.localtime()
    return now.tm_hour * 60 + now.tm_min


def time_left_values(started_minute, bonus=0):
    """What the door may give as time left: minutes may have passed since it started."""
    passed = (minute_of_day() - started_minute) % 1440
    return {str(MINUTES + bonus - m) for m in range(passed + 1)}


def assert_written_back(door_dir, before, started_minute, bonus=0):
    """DOOR.SYS written back: the time left updated, the date in the door's
    form, every other line as the BBS wrote it."""
    after = (door_dir / "DOOR.SYS").read_bytes().decode("cp437").split("\r\n")
    assert len(after) == len(before)
    assert after[18] in time_left_values(started_minute, bonus), after[18]
    assert after[16] == before[16].replace("/", "-")
    unchanged = [n for n in range(len(before)) if n not in (16, 18)]
    assert [after[n] for n in unchanged] == [before[n] for n in unchanged]


def assert_clean_end(door_dir):
    assert not (door_dir / "TESSALY.ERR").exists()
    # Sanitizer reports and stray messages land here.
    assert (door_dir / "door.err").read_text() == ""


# -- starting the door -------------------------------------------------------

@dataclasses.dataclass
class Call:
    caller: Caller
    pane: object            # the sysop's screen (conftest's TmuxPane)
    drop_before: list       # DOOR.SYS as the BBS wrote it
    started_minute: int     # minute of the day when the door started
    started: float          # time.monotonic() then


@pytest.fixture
def remote(door_dir, tmux):
    """Starts the door for a caller on COM1 (the pty), the sysop's screen a tmux pane."""
    callers = []

    def start(answers=True, keywords="", encoding="cp437", lines=25):
        drop_before = lay_out(door_dir)
        caller = Caller(answers=answers, encoding=encoding, lines=lines)
        callers.append(caller)
        started_minute, started = minute_of_day(), time.monotonic()
        command = (f"env COM1={shlex.quote(caller.slave_path)} "
                   f"{shlex.quote(str(BINARY))} door.cfg {keywords} 2>door.err")
        return Call(caller, tmux(command, door_dir), drop_before, started_minute, started)

    yield start
    for caller in callers:
        caller.close()


def ended_within(pane, seconds):
    """The door's exit status, once it has ended, and how long that took."""
    began = time.monotonic()
    status = pane.dead_status(timeout=seconds + 10)
    return status, time.monotonic() - began


def status_time_left(pane):
    """Time left on the sysop's status bar (row 25, columns 70-73)."""
    return pane.text().split("\n")[24][69:73].strip()


def to_main_menu(caller):
    caller.wait_for("Press (ENTER) to Continue")
    caller.send("\r")
    caller.wait_for(MENU)


def leave(call):
    """The caller leaves with 5: the farewell texts, and the door ends."""
    caller = call.caller
    caller.drain()
    mark = caller.mark()
    caller.send("5")
    caller.wait_for("Please wait while", since=mark)
    assert call.pane.dead_status() == 0
    caller.pump(0.2)
    return mark


def start_card(caller):
    """The card entry dialogue from the main menu up to the slogan prompt."""
    # Enter after a one-key choice, out of habit: dropped, the pause still waits.
    caller.send("4\r")
    caller.wait_for("The following type of Business Card type are available")
    caller.wait_for("Press (ENTER) to Continue")
    caller.send("\r")
    caller.wait_for("Enter Business Card Type (1-6)")
    answer_fields(caller)


def answer_fields(caller):
    caller.send("2")
    answers = [("Enter Your Name", "jane q. DOE iii"), ("Enter Your Title", "chief engineer"),
               ("Street Address", "12 elm street"), ("City/State/Zip", "springfield, oh 45501"),
               ("Enter Your Phone #", "5550100123"), ("Enter Your Fax #", "5550100124"),
               ("Enter Company Name", "acme widgets")]
    for prompt, answer in answers:
        caller.wait_for(prompt)
        # The ten-digit numbers fill their fields: no Enter.
        caller.send(answer if answer.isdigit() else answer + "\r")
    caller.wait_for("Slogon")
    caller.drain()


def enter_card(caller):
    start_card(caller)
    caller.send("we make the widgets that make widgets\r")
    finish_card(caller)


def finish_card(caller):
    for prompt, answer in [("ForeGround Color", "14"), ("Background Color", "1"),
                           ("Card Border", "11")]:
        caller.wait_for(prompt)
        caller.send(answer)
    caller.wait_for("upload an Ascii/Ansi Display file")
    caller.send("n")
    caller.wait_for("Save:")
    caller.send("y")
    caller.wait_for(MENU)


def assert_entered(door_dir, before_cards, slogan="We Make The Widgets That Make Widgets"):
    cards = read_cards(door_dir / "card.dat")
    assert (door_dir / "card.dat").stat().st_size == 288 * (len(before_cards) + 1)
    assert cards[:-1] == before_cards
    card = cards[-1]
    assert card["Name"] == "Jane Q. Doe Iii".ljust(30)
    assert card["Company"] == "Acme Widgets".ljust(30)
    assert card["Phone"] == "5550100123" and card["Fax"] == "5550100124"
    assert card["Slogan"] == slogan.ljust(70)
    assert card["Attachment"] == "NONE".ljust(12)
    assert (card["CardType"], card["ForeColor"], card["BackColor"], card["BorderColor"]) == \
        (2, 14, 1, 11)


def test_card_typed_with_an_enter_after_every_answer(door_dir, remote):
    """Most callers press Enter after every answer, also after one that ended by
    itself (a one-key choice, a ten-digit number): each field still lands where
    it belongs, and no Enter is left over for the next question."""
    cards_before = read_cards(door_dir / "card.dat")
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.drain()
    caller.send("4\r")
    caller.wait_for("The following type of Business Card type are available")
    caller.wait_for("Press (ENTER) to Continue")
    caller.send("\r")
    caller.wait_for("Enter Business Card Type (1-6)")
    caller.send("2\r")
    # A DEL mends a slip, as PuTTY's Backspace sends it.
    answers = [("Enter Your Name", "jane q. DOEW\x7f iii"), ("Enter Your Title", "chief engineer"),
               ("Street Address", "12 elm street"), ("City/State/Zip", "springfield, oh 45501"),
               ("Enter Your Phone #", "5550100123"), ("Enter Your Fax #", "5550100124"),
               ("Enter Company Name", "acme widgets"),
               ("Slogon", "we make the widgets that make widgets"),
               ("ForeGround Color", "14"), ("Background Color", "1"), ("Card Border", "11"),
               ("upload an Ascii/Ansi Display file", "n"), ("Save:", "y")]
    for prompt, answer in answers:
        caller.wait_for(prompt)
        caller.send(answer + "\r")
    caller.wait_for(MENU)
    caller.drain(quiet=1.0)
    # The Enter after "y" started nothing: the menu still waits for a choice.
    assert MENU in caller.text()
    assert_entered(door_dir, cards_before)
    leave(call)
    assert_entered(door_dir, cards_before)
    assert_clean_end(door_dir)


# -- an ANSI caller ------------------------------------------------------------

def browse_first_card(caller, pane, door_dir):
    """Browses card 1 and checks its box where the layout puts it, in its colours."""
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send("1\r")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    first = read_cards(door_dir / "card.dat")[0]
    assert (first["CardType"], first["ForeColor"], first["BackColor"], first["BorderColor"]) \
        == (1, 15, 4, 12)
    assert "Business Card #  1 of  8" in caller.row(1)
    # The frame, rows 5-20 and columns 2-79, in the border colour on black.
    assert caller.cell(5, 2) == ("┌", 12, 0)
    assert caller.cell(5, 40) == ("─", 12, 0)
    assert caller.cell(5, 79) == ("┐", 12, 0)
    assert caller.cell(12, 2) == ("│", 12, 0)
    assert caller.cell(20, 79) == ("┘", 12, 0)
    # Inside: the card's background; the texts in its foreground colour.
    assert caller.cell(10, 40)[2] == 4
    name = first["Name"].strip()
    row7 = caller.row(7)
    at = row7.index(name) + 1
    assert at == 4 + round((30 - len(name)) / 2)  # centred in the zone of columns 4-33
    assert caller.cell(7, at) == (name[0], 15, 4)
    assert "Phone : (503)555-0142" in caller.row(17)
    # The shadow on blue, right of and below the box.
    assert caller.cell(10, 80)[2] == 1
    assert caller.cell(21, 40)[2] == 1
    # The sysop sees the same card.
    assert "Marta Quellhorst" in pane.text() and "Business Card #  1 of  8" in pane.text()
    caller.send("n")
    caller.wait_for("Business Card #  2 of  8")
    caller.send("q")
    caller.wait_for(MENU)


def test_ansi_caller_browses_enters_a_card_and_leaves(door_dir, remote):
    cards_before = read_cards(door_dir / "card.dat")
    call = remote()
    caller = call.caller
    caller.wait_for("Press (ENTER) to Continue")
    caller.send("\r")
    caller.wait_for(MENU)
    assert time.monotonic() - call.started < 1.5
    # Answered at once: no second request, only the one from the bottom row.
    assert caller.screen.request_rows[1:] == [25]

    browse_first_card(caller, call.pane, door_dir)
    enter_card(caller)
    assert_entered(door_dir, cards_before)

    leave(call)
    assert "Thank you for using Nexal Business Cards" in caller.text()
    assert f"Please wait while {BBS} reloads." in caller.text()
    assert_written_back(door_dir, call.drop_before, call.started_minute)
    assert_entered(door_dir, cards_before)
    assert_clean_end(door_dir)


# -- a caller that never answers ------------------------------------------------

def test_caller_without_ansi_gets_plain_text(door_dir, remote):
    call = remote(answers=False)
    caller = call.caller
    caller.wait_for("Press (ENTER) to Continue", timeout=15)
    waited = time.monotonic() - call.started
    assert caller.requests == 2
    assert 3.5 < waited < 8, waited  # two attempts of 2 seconds
    second_request = caller.received.rindex(b"\x1b[6n") + 4
    # The opening screen in plain lines, one under the other, without a frame.
    opening = caller.stream_text(second_request)
    assert ("\r\n\r\n      Every card is drawn in its owner's own colours,\r\n"
            "      in one of six layouts.\r\n\r\n"
            "    [1] Browse the cards     [2] New since your last look\r\n"
            "    [3] Search for a word    [A-Z] Search by first letter\r\n"
            "    [4] Leave your own card, with a screen attached\r\n\r\n"
            "      by The Nexal developers\r\n") in opening
    assert not set("┌┐└┘─│") & set(opening)
    caller.send("\r")
    caller.wait_for_bytes((door_dir / "1.asc").read_bytes(), since=second_request)
    leave(call)
    after = bytes(caller.received[second_request:])
    assert b"\x1b" not in after
    # Centred by blanks: (80 - length) / 2 of them.
    assert (" " * 20 + "Thank you for using Nexal Business Cards").encode() in after
    assert (" " * 19 + f"Please wait while {BBS} reloads.").encode() in after
    assert_written_back(door_dir, call.drop_before, call.started_minute)
    assert_clean_end(door_dir)


# -- the line on standard input and output ---------------------------------------

def test_ansi_caller_through_fd(door_dir):
    cards_before = read_cards(door_dir / "card.dat")
    drop_before = lay_out(door_dir)
    caller = Caller()
    env = {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}
    started_minute = minute_of_day()
    started = time.monotonic()
    door = subprocess.Popen([str(BINARY), "door.cfg", "/FD"], cwd=door_dir, env=env,
                            stdin=caller.slave, stdout=caller.slave, stderr=subprocess.PIPE)
    caller.release_slave()
    try:
        caller.wait_for("Press (ENTER) to Continue")
        caller.send("\r")
        caller.wait_for(MENU)
        assert time.monotonic() - started < 1.5
        assert caller.screen.request_rows[1:] == [25]  # the second from the bottom row

        caller.send("1")
        caller.wait_for("Enter Record Number to Start:")
        caller.send("1\r")
        caller.wait_for(CARD_PROMPT)
        caller.drain()
        assert caller.cell(5, 2) == ("┌", 12, 0) and caller.cell(10, 40)[2] == 4
        caller.send("q")
        caller.wait_for(MENU)
        enter_card(caller)

        caller.drain()
        mark = caller.mark()
        caller.send("5")
        caller.wait_for("Please wait while", since=mark)
        assert door.wait(timeout=10) == 0
        caller.pump(0.2)
        assert "Thank you for using Nexal Business Cards" in caller.text()
    finally:
        caller.close()
        if door.poll() is None:
            door.kill()
            door.wait()
    # Nothing of a sysop's terminal went to the caller, nothing to standard error.
    assert b"\x1b[?" not in caller.received
    assert door.stderr.read() == b""
    assert_entered(door_dir, cards_before)
    assert_written_back(door_dir, drop_before, started_minute)
    assert not (door_dir / "TESSALY.ERR").exists()


def without_com_ports():
    return {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}


def test_fd_start_up_failure_reaches_standard_error_kept_apart_from_the_line(door_dir):
    """The socat recipe: the caller on standard input and output, standard error
    the sysop's log. A door that cannot start says why there, not to the caller."""
    (door_dir / "door.cfg").write_bytes(
        f"{door_dir}/node9/DOOR.SYS\r\n{BBS}\r\nPat\r\nSysop\r\n".encode())
    caller = Caller()
    door = subprocess.Popen([str(BINARY), "door.cfg", "/FD"], cwd=door_dir,
                            env=without_com_ports(), stdin=caller.slave, stdout=caller.slave,
                            stderr=subprocess.PIPE)
    caller.release_slave()
    try:
        assert door.wait(timeout=30) == 1  # the error trap ended it
        caller.pump(0.2)
    finally:
        caller.close()
        if door.poll() is None:
            door.kill()
            door.wait()
    assert door.stderr.read().decode() == (
        f"nexal: cannot open the drop file {door_dir}/node9/DOOR.SYS: "
        "No such file or directory (ERROR # 53 in Line 30)\n")
    assert "DOOR.SYS" not in caller.stream_text() and "ERROR" not in caller.stream_text()


def test_sysop_terminal_that_is_the_callers_line_is_left_to_the_caller(door_dir):
    """Started on the caller's own terminal with COM1 naming that terminal, the
    door draws no sysop's view there: the caller meets only the door."""
    drop_before = lay_out(door_dir)
    caller = Caller()
    env = dict(without_com_ports(), COM1=caller.slave_path, TERM="xterm-256color")
    started_minute = minute_of_day()
    door = subprocess.Popen([str(BINARY), "door.cfg"], cwd=door_dir, env=env,
                            stdin=caller.slave, stdout=caller.slave, stderr=subprocess.PIPE)
    caller.release_slave()
    try:
        to_main_menu(caller)
        caller.drain()
        mark = caller.mark()
        caller.send("5")
        caller.wait_for("Please wait while", since=mark)
        assert door.wait(timeout=10) == 0
        caller.pump(0.2)
    finally:
        caller.close()
        if door.poll() is None:
            door.kill()
            door.wait()
    assert b"\x1b[?1049h" not in caller.received  # no terminal library took the screen
    assert "Detecting Graphics" in caller.stream_text()
    assert door.stderr.read() == b""
    assert_written_back(door_dir, drop_before, started_minute)


# -- carrier loss ----------------------------------------------------------------

def test_carrier_loss_at_the_main_menu(door_dir, remote):
    cards_before = (door_dir / "card.dat").read_bytes()
    call = remote()
    to_main_menu(call.caller)
    call.caller.drain()
    call.caller.hang_up()
    status, took = ended_within(call.pane, 1.0)
    assert status == 0
    assert took < 1.0, took
    assert (door_dir / "card.dat").read_bytes() == cards_before
    assert_written_back(door_dir, call.drop_before, call.started_minute)
    assert_clean_end(door_dir)


# -- the sysop's keys, and the same bytes from the caller --------------------------

def test_sysop_adds_time_and_ends_the_call(door_dir, remote):
    call = remote()
    caller, pane = call.caller, call.pane
    to_main_menu(caller)
    pane.wait_for(MENU)
    left = status_time_left(pane)
    assert left in time_left_values(call.started_minute)

    # The caller's arrow and function keys are only text at a prompt.
    caller.send("3")
    caller.wait_for("Enter Global SearchWord")
    caller.drain()
    caller.send(b"\x1b[A\x1b[19~\x1bOA")
    caller.wait_for("[A[19~OA")
    caller.drain()
    assert pane.wait_for("[A[19~OA")
    assert status_time_left(pane) in {left, str(int(left) - 1)}
    assert not pane.status_file.exists()

    pane.send("Up")
    deadline = time.monotonic() + 5
    while status_time_left(pane) not in time_left_values(call.started_minute, bonus=5):
        assert time.monotonic() < deadline, pane.text()
        time.sleep(0.05)
    mark = caller.mark()
    pane.send("F8")
    caller.wait_for("Please wait while", since=mark)
    assert pane.dead_status() == 0
    caller.pump(0.2)
    assert "Thank you for using Nexal Business Cards" in caller.text()
    assert_written_back(door_dir, call.drop_before, call.started_minute, bonus=5)
    assert_clean_end(door_dir)


# -- a ZMODEM download -------------------------------------------------------------

def test_zmodem_download_of_an_attachment(door_dir, remote):
    cards = read_cards(door_dir / "card.dat")
    number = next(n for n, c in enumerate(cards, 1) if c["Attachment"].strip() == "09153006.CCC")
    attachment = (door_dir / "09153006.CCC").read_bytes()
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send(f"{number}\r")
    caller.wait_for("Extended Information Available for Download")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("d")
    caller.wait_for("[A]bort")
    caller.send("z")
    caller.wait_for_bytes("z")
    caller.drain()

    # From the Enter on, the line is the transfer programs'.
    caller.pause()
    with tempfile.TemporaryDirectory() as inbox:
        caller.send("\r")
        rz = subprocess.run(["rz", "--zmodem", "--quiet", "--keep-uppercase"], cwd=inbox,
                            stdin=caller.master, stdout=caller.master,
                            stderr=subprocess.PIPE, timeout=60)
        caller.resume()
        assert rz.returncode == 0, rz.stderr
        assert os.listdir(inbox) == ["09153006.CCC"]
        with open(os.path.join(inbox, "09153006.CCC"), "rb") as received:
            assert received.read() == attachment

    # The door draws the card again and carries on.
    mark = caller.mark()
    caller.wait_for_bytes("Business Card #", since=mark, timeout=15)
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("q")
    caller.wait_for(MENU)
    leave(call)
    assert_written_back(door_dir, call.drop_before, call.started_minute)
    assert_clean_end(door_dir)


# -- what a caller may type -----------------------------------------------------------

# Control bytes the input ignores. Backspace and Enter edit; XON and XOFF are the
# line's flow control.
CONTROL = bytes(c for c in range(32) if c not in (8, 13, 17, 19))
HIGH = bytes(range(128, 256))


def test_caller_typing_control_bytes_8_bit_bytes_and_a_burst(door_dir, remote):
    cards_before = read_cards(door_dir / "card.dat")
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.send("4")
    caller.wait_for("The following type of Business Card type are available")
    caller.wait_for("Press (ENTER) to Continue")
    caller.drain()

    # 10,000 characters at the pause prompt, which takes 80 and refuses the
    # rest with a bell each; Enter still ends it.
    mark = caller.mark()
    caller.send(b"x" * 10_000 + b"\r")
    caller.wait_for("Enter Business Card Type (1-6)", timeout=60)
    caller.drain()
    assert caller.received[mark:].count(b"\x07") == 10_000 - 80

    answer_fields(caller)

    # The slogan, its 70 characters scattered through 10,000 bytes of 8-bit and
    # control bytes: only they are taken, in order, and the answer is complete.
    slogan = "Seventy Characters, Typed Among 8-Bit And Control Bytes - 123456789 Ok"
    assert len(slogan) == 70
    junk = (HIGH + CONTROL) * 70
    burst = bytearray()
    per = (10_000 - 70) // 70
    for n, ch in enumerate(slogan):
        burst += junk[n * per:(n + 1) * per] + ch.encode()
    assert len(burst) > 9_900
    mark = caller.mark()
    caller.send(bytes(burst))
    caller.wait_for("ForeGround Color", timeout=15)
    table = caller.received.index(b"C O L O R", mark)
    # Echoed one by one, nothing else: no 8-bit byte came back either.
    assert caller.visible_text(mark, table).startswith(slogan + "\r\n")
    assert max(caller.received[mark:table]) < 0x80
    finish_card(caller)
    assert_entered(door_dir, cards_before, slogan=slogan)

    leave(call)
    assert_written_back(door_dir, call.drop_before, call.started_minute)
    assert_clean_end(door_dir)


def test_keys_typed_during_a_long_screen_answer_the_next_prompts(door_dir):
    # A menu screen that takes a while over the line: the caller who knows
    # the door answers the menu before it is through.
    (door_dir / "1.ans").write_bytes(b"\x1b[2J" + b"a long menu screen " * 100_000 + b"THE END")
    drop_before = lay_out(door_dir)
    started_minute = minute_of_day()
    caller = Caller()
    env = {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}
    door = subprocess.Popen([str(BINARY), "door.cfg", "/FD"], cwd=door_dir, env=env,
                            stdin=caller.slave, stdout=caller.slave, stderr=subprocess.PIPE)
    caller.release_slave()
    try:
        caller.wait_for("Press (ENTER) to Continue")
        caller.send("\r")
        caller.wait_for("a long menu screen")
        caller.send("5")  # leaves, once the screen is through
        caller.wait_for("Please wait while", timeout=30)
        assert door.wait(timeout=10) == 0
        assert "THE END" in caller.text() or b"THE END" in caller.received
    finally:
        caller.close()
        if door.poll() is None:
            door.kill()
            door.wait()
        door.stderr.close()
    assert_written_back(door_dir, drop_before, started_minute)
