"""A board that starts the door in the wrong folder (ENiGMA½ without `cwd`
runs it in the folder of the program): the door works in its configuration
file's folder, or refuses before the caller sees anything and makes no file
in any folder."""

import os
import re
import subprocess

import pytest

from caller import Caller
from conftest import BINARY, SOURCE

MENU = "Press 1 to 5"
CARD_PROMPT = "[P]revious [N]ext [D]ownload or [Q]uit"


def everything(folder):
    """Every name under `folder`, folders and sockets included."""
    return sorted(str(path.relative_to(folder)) for path in folder.rglob("*"))


def without_com_ports():
    return {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}


def test_started_elsewhere_it_works_in_the_configuration_files_folder(door_dir, tmp_path_factory):
    elsewhere = tmp_path_factory.mktemp("bin")
    sample = (SOURCE / "tests" / "data" / "dropfiles" / "mystic" / "DOOR.SYS").read_bytes()
    (door_dir / "DOOR.SYS").write_bytes(sample)
    (door_dir / "node1.cfg").write_bytes(
        f"{door_dir}/DOOR.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
    caller = Caller()
    door = subprocess.Popen([str(BINARY), str(door_dir / "node1.cfg"), "/FD"], cwd=elsewhere,
                            env=without_com_ports(), stdin=caller.slave, stdout=caller.slave,
                            stderr=subprocess.PIPE, start_new_session=True)
    caller.release_slave()
    try:
        caller.wait_for("Press (ENTER) to Continue")
        caller.send("\r")
        caller.wait_for(MENU)  # the door folder's menu screen
        caller.send("1")
        caller.wait_for("Enter Record Number to Start:")
        caller.send("1\r")
        caller.wait_for(CARD_PROMPT)  # its cards
        caller.send("q")
        caller.wait_for(MENU)
        caller.drain()
        mark = caller.mark()
        caller.send("5")
        caller.wait_for("Please wait while The Example BBS reloads.", since=mark)
        assert door.wait(timeout=10) == 0
    finally:
        caller.close()
        if door.poll() is None:
            os.killpg(door.pid, 9)
            door.wait()
    assert door.stderr.read() == b""
    assert everything(elsewhere) == []
    assert "File not found!" not in caller.stream_text()
    assert (door_dir / "DOOR.SYS").read_bytes() != sample  # written back


NOT_HERE = "nexal: the current folder {here} is not a door folder (no card.dat, 1.ans or 1.asc)"


@pytest.mark.parametrize("words, tail", [
    pytest.param(["{configs}/node1.cfg"],
                 ", nor is {configs}, the configuration file's folder", id="configuration file"),
    pytest.param(["{configs}/node1.cfg", "LOCAL"],
                 ", nor is {configs}, the configuration file's folder", id="LOCAL beside it"),
    pytest.param(["LOCAL"], "", id="LOCAL"),
    pytest.param(["DELETE"], "", id="DELETE"),
    pytest.param(["{configs}/DOOR.SYS"],
                 "; with a drop file on the command line the door works in the folder it is "
                 "started in", id="drop file"),
])
def test_no_door_folder_refuses_and_makes_nothing(tmp_path, words, tail):
    here = tmp_path / "bin"
    configs = tmp_path / "configs"
    here.mkdir()
    configs.mkdir()
    (configs / "DOOR.SYS").write_bytes(b"COM0:\r\n0\r\n")
    (configs / "node1.cfg").write_bytes(
        f"{configs}/DOOR.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
    before = everything(tmp_path)
    args = [word.format(configs=configs) for word in words]
    done = subprocess.run([str(BINARY), *args], cwd=here, env=without_com_ports(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    assert done.returncode == 2  # a fatal start-up message
    assert done.stderr.decode() == NOT_HERE.format(here=here) + tail.format(configs=configs) + "\n"
    assert done.stdout == b""  # no caller's line, no screen
    assert everything(tmp_path) == before
