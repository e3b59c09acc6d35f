"""The sysop at the local keyboard uses the card directory as a caller would:
enters a card, finds it by browsing, and leaves; then deletes it with DELETE."""

import datetime
import shlex

from cards import read_cards
from conftest import BINARY


def julian_day(date):
    return date.toordinal() + 1721425


def enter_card(pane):
    # Enter after a one-key choice, out of habit: dropped, the pause still waits.
    pane.send("4", "Enter")
    pane.wait_for("The following type of Business Card type are available")
    pane.send("Enter")
    pane.wait_for("Enter Business Card Type (1-6)")
    pane.send("2")
    answers = [("Enter Your Name", "jane q. DOE iii"), ("Enter Your Title", "chief engineer"),
               ("Street Address", "12 elm street"), ("City/State/Zip", "springfield, oh 45501"),
               ("Enter Your Phone #", "5550100123"), ("Enter Your Fax #", "5550100124"),
               ("Enter Company Name", "acme widgets"),
               ("Slogon", "we make the widgets that make widgets")]
    for prompt, answer in answers:
        pane.wait_for(prompt)
        pane.send("-l", answer)
        if len(answer) < 10 or not answer.isdigit():
            pane.send("Enter")
    for prompt, answer in [("ForeGround Color", "14"), ("Background Color", "1"),
                           ("Card Border", "11")]:
        pane.wait_for(prompt)
        pane.send("-l", answer)
    pane.wait_for("upload an Ascii/Ansi Display file")
    pane.send("n")
    screen = pane.wait_for("Save:")
    # The preview shows it in proper case (a blank-filled field keeps no "III").
    assert "Jane Q. Doe Iii" in screen
    assert "Acme Widgets" in screen
    pane.send("y")
    pane.wait_for("Press 1 to 5")


def browse_to_card(pane, number, count):
    """Browses from the main menu to card `number` of `count`; the card's
    screen, once back at the main menu."""
    pane.send("1")
    pane.wait_for("Enter Record Number to Start:")
    pane.send("-l", str(number))
    pane.send("Enter")
    screen = pane.wait_for("[P]revious [N]ext [D]ownload or [Q]uit")
    assert f"Business Card #{number:>3} of{count:>3}" in screen, screen
    pane.send("q")
    pane.wait_for("Press 1 to 5")
    return screen


def test_enter_a_card_browse_it_and_leave(door_dir, tmux):
    before = read_cards(door_dir / "card.dat")
    pane = tmux(f"{shlex.quote(str(BINARY))} LOCAL", door_dir)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    enter_card(pane)

    cards = read_cards(door_dir / "card.dat")
    assert cards[:-1] == before
    card = cards[-1]
    assert card["Name"] == "Jane Q. Doe Iii".ljust(30)
    assert card["Title"] == "Chief Engineer".ljust(30)
    assert card["CityStateZip"] == "Springfield, Oh 45501".ljust(40)
    assert card["Phone"] == "5550100123" and card["Fax"] == "5550100124"
    assert card["Attachment"] == "NONE".ljust(12)
    assert (card["CardType"], card["ForeColor"], card["BackColor"], card["BorderColor"]) == \
        (2, 14, 1, 11)
    assert card["EnteredOn"] == julian_day(datetime.date.today())

    # Browse to the new card by its number.
    screen = browse_to_card(pane, len(cards), len(cards))
    assert "Jane Q. Doe Iii" in screen and "(555)010-0123" in screen
    pane.send("5")
    assert pane.dead_status() == 0
    assert read_cards(door_dir / "card.dat") == cards


def test_sysop_deletes_a_card_and_its_attachment(door_dir, tmux):
    before = read_cards(door_dir / "card.dat")
    attached = [n for n, c in enumerate(before, 1) if c["Attachment"].strip() != "NONE"]
    assert attached, "the demo cards have an attachment"
    number = attached[0]
    attachment = before[number - 1]["Attachment"].strip()
    assert (door_dir / attachment).exists()

    pane = tmux(f"{shlex.quote(str(BINARY))} DELETE", door_dir)
    pane.wait_for("[1] Delete Business Card Record")
    pane.send("1", "Enter")
    pane.wait_for("Number of Record to Delete:")
    pane.send("-l", str(number))
    pane.send("Enter")
    pane.wait_for("[2] Quit")
    pane.send("2", "Enter")
    assert pane.dead_status() == 0

    after = read_cards(door_dir / "card.dat")
    assert after == before[:number - 1] + before[number:]
    assert not (door_dir / attachment).exists()
    assert not (door_dir / "card.$$$").exists()
