"""Callers whose screens have 24 or 25 rows, on a serial line and on a telnet
socket: text that reaches the bottom of the screen scrolls it one line, so
nothing placed at the bottom overwrites what was there before."""

import time

import pytest

from cards import read_cards
from telnet_caller import IAC, NAWS, SB, SE
from test_door32_socket import board  # noqa: F401 (the fixture)
from test_remote_caller import (CARD_PROMPT, MENU, assert_clean_end, leave,  # noqa: F401
                                remote, start_card, to_main_menu)  # remote: the fixture

ROWS = pytest.mark.parametrize("lines", [24, 25], ids=lambda lines: f"{lines}Rows")


def rows_of(caller):
    return [line.rstrip() for line in caller.screen.display]


def attachment_card(door_dir):
    cards = read_cards(door_dir / "card.dat")
    return next(n for n, c in enumerate(cards, 1) if c["Attachment"].strip() == "09153006.CCC")


def wait_for_new(caller, needle, mark, timeout=10.0):
    """Waits until `needle` arrives after byte `mark` of what the caller received."""
    deadline = time.monotonic() + timeout
    while needle not in caller.received[mark:]:
        assert time.monotonic() < deadline, f"{needle!r} never arrived:\n{caller.text()}"
        caller.pump(0.05)


def check_protocol_menu(caller, door_dir):
    """From the main menu: the download's protocol menu shows its four
    choices on rows of their own; the caller aborts and goes back."""
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send(f"{attachment_card(door_dir)}\r")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("d")
    caller.wait_for("[A]bort")
    caller.drain()
    rows = rows_of(caller)
    choices = [" [X]modem", " [Y]modem", " [Z]modem", " [A]bort"]
    assert choices[0] in rows, "\n".join(rows)
    first = rows.index(choices[0])
    assert rows[first:first + 4] == choices
    assert " File Transfer Protocol :" in rows[:first]
    mark = len(caller.received)
    caller.send("a\r")
    wait_for_new(caller, b"Business Card #", mark)
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("q")
    caller.wait_for(MENU)


def check_card_entry(caller):
    """The card entry dialogue: each prompt whole on its row, under its table."""
    start_card(caller)
    caller.send("we make the widgets that make widgets\r")
    for prompt, answer, above in [
            (" Please Enter the Color # for your Cards ForeGround Color :", "14", " 15 - LWHITE"),
            (" Please Enter Background Color for your Card :", "1", " 7 - WHITE"),
            (" Please Enter the Color # for your Card Border :", "11", " 15 - LWHITE"),
            ("Would you like to upload an Ascii/Ansi Display file for your Card [Y/N]", "n", None),
            ("Save: [Y/N] :", "y", " └" + "─" * 76 + "┘")]:
        caller.wait_for(prompt.strip())
        caller.drain()
        rows = rows_of(caller)
        at = next(n for n, row in enumerate(rows) if row.strip() == prompt.strip())
        if above is not None:
            assert rows[at - 2:at] == [above, ""], "\n".join(rows)
        caller.send(answer)
    caller.wait_for(MENU)


@ROWS
def test_serial_caller_bottom_of_the_screen_stays_readable(door_dir, remote, lines):
    call = remote(lines=lines)
    caller = call.caller
    to_main_menu(caller)
    # Asked once where the cursor is, then once from the bottom row.
    assert caller.screen.request_rows[1:] == [lines]
    check_protocol_menu(caller, door_dir)
    check_card_entry(caller)
    leave(call)
    assert_clean_end(door_dir)


@ROWS
@pytest.mark.parametrize("reported", [False, True], ids=["Asked", "WindowSizeReported"])
def test_telnet_caller_bottom_of_the_screen_stays_readable(door_dir, board, lines, reported):
    b = board(lines=lines)
    b.negotiate()
    if reported:
        # The caller's window size, waiting on the socket when the door starts.
        b.client.sendall(bytes([IAC, SB, NAWS, 0, 80, 0, lines, IAC, SE]))
    door = b.start()
    caller = b.caller
    caller.wait_for("Press (ENTER) to Continue")
    # A reported size needs no asking.
    assert len(caller.screen.request_rows) == (1 if reported else 2)
    assert caller.screen.request_rows[1:] == ([] if reported else [lines])
    caller.send("\r")
    caller.wait_for(MENU)
    caller.drain()
    check_protocol_menu(caller, door_dir)
    check_card_entry(caller)
    caller.drain()
    caller.send("5")
    caller.wait_for("Please wait while")
    assert door.wait(timeout=10) == 0
    assert not (door_dir / "TESSALY.ERR").exists()
    assert (door_dir / "door.err").read_bytes() == b""
