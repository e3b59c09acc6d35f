"""One command line for every node: the board names each node's drop file on
the door's command line ({dropFilePath}, %f), and nexal.cfg in the door's
folder names the BBS and the sysop for all of them. Two callers at once."""

import os
import re
import subprocess

from caller import Caller
from conftest import BINARY, SOURCE

MENU = "Press 1 to 5"
BBS = "The Shared Example BBS"


def door_sys(node, minutes):
    """A remote DOOR.SYS for `node`: COM1: at 38400, colour, `minutes` left."""
    sample = (SOURCE / "tests" / "data" / "dropfiles" / "mystic" / "DOOR.SYS").read_bytes()
    lines = sample.decode("cp437").split("\r\n")
    lines[3] = str(node)
    lines[17] = str(minutes * 60)
    lines[18] = str(minutes)
    return lines


def test_two_nodes_share_one_command_line_and_nexal_cfg(door_dir):
    (door_dir / "nexal.cfg").write_bytes(
        f"line 1 is not read here\r\n{BBS}\r\nPat\r\nSysop\r\n".encode())
    env = {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}
    nodes = []
    try:
        for node, minutes in ((1, 60), (2, 45)):
            folder = door_dir / f"node{node}"
            folder.mkdir()
            lines = door_sys(node, minutes)
            (folder / "DOOR.SYS").write_bytes("\r\n".join(lines).encode("cp437"))
            caller = Caller()
            # The same words for every node but the board's own path.
            door = subprocess.Popen([str(BINARY), str(folder / "DOOR.SYS"), "/FD"], cwd=door_dir,
                                    env=env, stdin=caller.slave, stdout=caller.slave,
                                    stderr=subprocess.PIPE, start_new_session=True)
            caller.release_slave()
            nodes.append((folder, lines, caller, door))

        # Both callers are in the door at once.
        for _, _, caller, _ in nodes:
            caller.wait_for("Press (ENTER) to Continue")
            caller.send("\r")
        for _, _, caller, _ in nodes:
            caller.wait_for(MENU)
            caller.drain()

        for folder, before, caller, door in nodes:
            mark = caller.mark()
            caller.send("5")
            caller.wait_for(f"Please wait while {BBS} reloads.", since=mark)
            assert door.wait(timeout=10) == 0
            assert door.stderr.read() == b""
            after = (folder / "DOOR.SYS").read_bytes().decode("cp437").split("\r\n")
            # Each node's own drop file written back: its own minutes, counted down.
            assert int(before[18]) - 2 <= int(after[18]) <= int(before[18])
            assert after[3] == before[3]
    finally:
        for _, _, caller, door in nodes:
            caller.close()
            if door.poll() is None:
                os.killpg(door.pid, 9)
                door.wait()
    assert not (door_dir / "TESSALY.ERR").exists()
