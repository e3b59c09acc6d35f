"""/UTF8: a caller whose terminal speaks UTF-8 on the modem line. The door's
CP437 screens arrive as UTF-8 and render right, one character a column; what
the caller types in UTF-8 reaches the card file as CP437."""

from cards import read_cards
from test_remote_caller import (  # noqa: F401 (remote is a fixture)
    MENU, assert_clean_end, finish_card, leave, remote, to_main_menu)


def test_opening_screen_box_arrives_as_utf8(door_dir, remote):  # noqa: F811
    call = remote(keywords="/UTF8", encoding="utf-8")
    caller = call.caller
    caller.wait_for("Press (ENTER) to Continue")
    caller.drain()
    # The caller decodes strictly: every byte so far was valid UTF-8.
    assert "┌───" in bytes(caller.received).decode("utf-8")
    # The frame where the screen puts it: each corner and side one column.
    assert caller.cell(7, 10)[0] == "┌" and caller.cell(7, 70)[0] == "┐"
    assert caller.cell(7, 40)[0] == "─"
    assert caller.cell(8, 10)[0] == "│" and caller.cell(8, 70)[0] == "│"
    assert caller.cell(17, 10)[0] == "└" and caller.cell(17, 70)[0] == "┘"
    assert caller.row(9) == "         │     Every card is drawn in its owner's own colours,       │          "
    to_main_menu(caller)
    leave(call)
    assert_clean_end(door_dir)


def test_accented_letter_typed_in_utf8_is_stored_as_cp437(door_dir, remote):  # noqa: F811
    cards_before = read_cards(door_dir / "card.dat")
    call = remote(keywords="/UTF8", encoding="utf-8")
    caller = call.caller
    to_main_menu(caller)
    # Enter after a one-key choice, as callers do: dropped, the pause still waits.
    caller.send("4\r")
    caller.wait_for("The following type of Business Card type are available")
    caller.wait_for("Press (ENTER) to Continue")
    caller.drain()
    caller.send("\r")
    caller.wait_for("Enter Business Card Type (1-6)")
    caller.send("2")
    # A character CP437 lacks (the euro sign) arrives as "?".
    answers = [("Enter Your Name", "éMILE MÜLLER\r"), ("Enter Your Title", "chef € 2\r"),
               ("Street Address", "12 rue haute\r"), ("City/State/Zip", "lyon\r"),
               ("Enter Your Phone #", "5550100123"), ("Enter Your Fax #", "5550100124"),
               ("Enter Company Name", "café noir\r"), ("Slogon", "très bien\r")]
    for prompt, answer in answers:
        caller.wait_for(prompt)
        caller.send(answer)
    caller.wait_for("ForeGround Color")
    # The echo came back as the caller's own characters.
    assert "éMILE MÜLLER" in caller.visible_text() and "café noir" in caller.visible_text()
    finish_card(caller)

    record = (door_dir / "card.dat").read_bytes()[288 * len(cards_before):]
    # Proper case changes the case of accented letters, and keeps a word whole after one.
    assert record[8:38] == b"\x90mile M\x81ller".ljust(30)
    assert record[38:68] == b"Chef ? 2".ljust(30)
    assert record[168:198] == b"Caf\x82 Noir".ljust(30)
    assert record[198:268] == b"Tr\x8as Bien".ljust(70)
    assert read_cards(door_dir / "card.dat")[:-1] == cards_before

    leave(call)
    assert_clean_end(door_dir)
