"""A sysop starts the door locally in a terminal and leaves it."""

import shlex

from conftest import BINARY


def test_local_session_shows_the_door_and_leaves_the_terminal_usable(door_dir, tmux):
    # After the door the shell records its exit status and the terminal's modes:
    # the door must have given back a cooked, echoing terminal.
    command = (f"{shlex.quote(str(BINARY))} LOCAL; echo EXIT=$? > after.txt; "
               "stty -a >> after.txt")
    pane = tmux("sh -c " + shlex.quote(command), door_dir)
    screen = pane.wait_for("Nexal Business Cards")
    assert "Press any key to return to DOS" in screen
    pane.send("x")
    assert pane.dead_status() == 0
    after = (door_dir / "after.txt").read_text()
    assert after.startswith("EXIT=0\n")
    modes = after.split()
    assert "icanon" in modes and "echo" in modes and "onlcr" in modes
