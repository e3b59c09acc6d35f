"""A sysop starts the door locally in a terminal, looks at the status bar and
the key help, and leaves through the main menu."""

import shlex

from conftest import BINARY


def rows(screen):
    return screen.split("\n")


def test_local_session_status_bar_help_line_and_leaving(door_dir, tmux):
    # After the door the shell records its exit status and the terminal's modes:
    # the door must have given back a cooked, echoing terminal.
    command = (f"{shlex.quote(str(BINARY))} LOCAL; echo EXIT=$? > after.txt; "
               "stty -a >> after.txt")
    pane = tmux("sh -c " + shlex.quote(command), door_dir)
    screen = pane.wait_for("Press (ENTER) to Continue")
    assert "Nexal Business Cards 1.0" in screen

    bar = rows(screen)
    assert bar[23].startswith("1 (LOCAL) SysOp")
    assert "Nexal Business Cards 1.0" in bar[23]
    assert bar[24].startswith("G (")
    assert "Sec( 0)=0" in bar[24] and "Times On= 1" in bar[24] and "HOME=Help" in bar[24]
    assert bar[24].rstrip().endswith("999 " + bar[23].rstrip()[-5:])  # time left, then the clock

    pane.send("Home")
    help_rows = rows(pane.wait_for("F10=Chat"))
    assert help_rows[23].startswith("1  \u2191 = Add Time     \u2193 = Subtract Time")
    assert help_rows[24].startswith("  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump")
    pane.send("F3")
    assert "F3=Print[Y]" in pane.wait_for("F3=Print[Y]")
    pane.send("Home")
    assert rows(pane.wait_for("HOME=Help"))[23].startswith("1 (LOCAL) SysOp")

    pane.send("Enter")          # past the opening screen to the main menu
    pane.wait_for("Press 1 to 5")
    pane.send("5")              # and out
    assert pane.dead_status() == 0
    after = (door_dir / "after.txt").read_text()
    assert after.startswith("EXIT=0\n")
    modes = after.split()
    assert "icanon" in modes and "echo" in modes and "onlcr" in modes


def test_tab_in_a_screen_file_reaches_the_next_multiple_of_eight(door_dir, tmux):
    (door_dir / "1.ans").write_bytes(b"Choice\tWhat\r\n1\tBrowse\r\n\tPress 1 to 5\r\n")
    pane = tmux(shlex.quote(str(BINARY)) + " LOCAL", door_dir)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    screen = rows(pane.wait_for("Press 1 to 5"))
    assert screen[0].rstrip() == "Choice  What"
    assert screen[1].rstrip() == "1       Browse"
    assert screen[2].rstrip() == "        Press 1 to 5"
    pane.send("5")
    assert pane.dead_status() == 0
