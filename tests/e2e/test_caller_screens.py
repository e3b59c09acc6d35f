"""Callers as boards connect them: every deliberate key is taken, and every
screen reads right, with ANSI or as plain text."""

import time

import pytest

from cards import read_cards
from test_remote_caller import (  # noqa: F401 (remote is a fixture)
    CARD_PROMPT, MENU, assert_clean_end, assert_entered, leave, remote, start_card,
    to_main_menu)

PAUSE = "Press (ENTER) to Continue"


def enter_half_a_second_after(caller, screen_text):
    """Waits for the pause screen that shows `screen_text`, reads it for half a
    second, then presses Enter."""
    caller.wait_for(screen_text)
    caller.wait_for(PAUSE)
    time.sleep(0.5)
    caller.send("\r")


def test_deliberate_enter_at_every_pause_after_a_one_key_choice(door_dir, remote):
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.drain()

    # N on the last card: "End of Records." and its pause.
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    caller.send("8\r")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    caller.send("n")
    enter_half_a_second_after(caller, "End of Records.")
    caller.wait_for(MENU)
    caller.drain()

    # 1 with no cards: "No Records." and its pause.
    (door_dir / "card.dat").write_bytes(b"")
    caller.send("1")
    enter_half_a_second_after(caller, "No Records.")
    caller.wait_for(MENU)
    caller.drain()

    # 4: the types of card, and the pause before their samples.
    caller.send("4")
    enter_half_a_second_after(caller, "The following type of Business Card type are available")
    caller.wait_for("Enter Business Card Type (1-6)")

    caller.hang_up()
    assert call.pane.dead_status() == 0
    assert_clean_end(door_dir)


def browse_card(caller, number):
    """From the main menu to card `number`'s screen; the position in what
    arrived where the card began."""
    caller.send("1")
    caller.wait_for("Enter Record Number to Start:")
    mark = caller.mark()
    caller.send(f"{number}\r")
    caller.wait_for(CARD_PROMPT)
    caller.drain()
    return mark


def test_layout_3_shows_the_title_on_row_10_and_the_company_once(door_dir, remote):
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.drain()
    browse_card(caller, 3)  # Ingrid Solvang's card, in layout 3
    assert caller.row(10)[35:42] == "Skipper"
    assert caller.row(10).strip("│ ") == "Skipper"
    assert caller.row(16).strip("│ ") == "Northwind Charter Sails"
    assert "Northwind Charter Sails" not in caller.text().replace(caller.row(16), "")
    caller.send("q")
    caller.wait_for(MENU)
    leave(call)
    assert_clean_end(door_dir)


def test_plain_text_caller_reads_a_card_as_lines(door_dir, remote):
    call = remote(answers=False)  # no ANSI: the terminal never answers where its cursor is
    caller = call.caller
    caller.wait_for(PAUSE, timeout=15)
    caller.send("\r")
    caller.wait_for("Your choice")
    caller.drain()
    mark = browse_card(caller, 3)
    lines = caller.stream_text(mark).split("\r\n")
    header = next(n for n, line in enumerate(lines) if "Business Card #  3 of  8" in line)
    assert lines[header + 1:] == [
        "Half-Day And Sunset Sails For Up To Six Guests",
        "Ingrid Solvang",
        "Skipper",
        "Pier 9, Harbour Road",
        "Port Elling, Maine 04999",
        "Phone : (207)555-0160",
        "Fax   : (207)555-0161",
        "Northwind Charter Sails",
        "                [P]revious [N]ext [D]ownload or [Q]uit : ",
    ]
    assert not set("┌┐└┘─│▒") & set(caller.stream_text(mark))
    # The sysop's screen still shows the card laid out in its box.
    sysop = call.pane.text().split("\n")
    assert sysop[4][1] == "┌" and sysop[9].strip("│ ") == "Skipper"
    caller.send("q")
    caller.wait_for("Your choice")
    leave(call)
    assert_clean_end(door_dir)


def test_a_search_or_an_upload_that_brings_nothing_says_so(door_dir, remote):
    cards_before = read_cards(door_dir / "card.dat")
    call = remote()
    caller = call.caller
    to_main_menu(caller)
    caller.drain()
    caller.send("3")
    caller.wait_for("Enter Global SearchWord")
    caller.send("nowhere\r")
    caller.wait_for("No matching cards.")
    caller.wait_for(PAUSE)
    assert "Card #" not in caller.text()
    caller.send("\r")
    caller.wait_for(MENU)
    caller.drain()

    start_card(caller)
    caller.send("we make the widgets that make widgets\r")
    for prompt, answer in [("ForeGround Color", "14"), ("Background Color", "1"),
                           ("Card Border", "11"), ("upload an Ascii/Ansi Display file", "y"),
                           ("[A]bort", "a\r")]:
        caller.wait_for(prompt)
        caller.send(answer)
    caller.wait_for("Save:")
    assert "No file was received; the card is saved without an attachment." in caller.row(2)
    caller.send("y")
    caller.wait_for(MENU)
    assert_entered(door_dir, cards_before)
    leave(call)
    assert_clean_end(door_dir)


@pytest.mark.parametrize("lines", [24, 25, 50], ids=lambda lines: f"{lines}Rows")
def test_farewell_at_the_bottom_is_spaced_as_on_the_sysops_screen(door_dir, remote, lines):
    """The sysop ends the call with F8 at a card's prompt on the bottom row: the
    farewell's line feeds come back to back, and the caller's screen moves up
    one row for each, as the sysop's does."""
    call = remote(lines=lines)
    caller = call.caller
    to_main_menu(caller)
    caller.drain()
    browse_card(caller, 1)
    prompt = caller.cursor()[0]
    mark = caller.mark()
    call.pane.send("F8")
    caller.wait_for("Please wait while", since=mark)
    assert call.pane.dead_status() == 0
    caller.pump(0.2)
    rows = [caller.row(n) for n in range(1, lines + 1)]
    thanks = next(n for n, row in enumerate(rows, 1) if "Thank you for using" in row)
    reloads = next(n for n, row in enumerate(rows, 1) if "Please wait while" in row)
    # The prompt, the thanks on the next row, one blank row, the last line.
    assert CARD_PROMPT in rows[thanks - 2]
    assert reloads == thanks + 2 and rows[thanks].strip() == ""
    # Where the sysop's screen has them: the prompt was on row 23, and the
    # last line feed moved the last line up from there.
    assert prompt == 23 and reloads == 22
    assert_clean_end(door_dir)
