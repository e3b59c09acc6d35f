"""Callers as boards connect them: every deliberate key is taken, and every
screen reads right, with ANSI or as plain text."""

import time

from test_remote_caller import (  # noqa: F401 (remote is a fixture)
    CARD_PROMPT, MENU, assert_clean_end, leave, remote, to_main_menu)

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
