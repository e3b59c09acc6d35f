"""A sysop makes a new door folder with `nexal SETUP`, changes it, and runs
SETUP again: what is there is never replaced, and what was kept is named."""

import os
import shutil
import stat
import subprocess

from conftest import BINARY, SOURCE, snapshot

SCREENS = ["1.ans", "1.asc", "2.ans", "2.asc"]
SCRIPTS = ["xdown.bat", "ydown.bat", "zdown.bat", "xup.bat", "yup.bat", "zup.bat"]
MADE = SCREENS + SCRIPTS + ["card.dat", "node1.cfg", "nexal.cfg", "DOOR.SYS"]


def set_up(binary, folder, cwd):
    return subprocess.run([str(binary), "SETUP", str(folder)], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30, umask=0o022)


def example_configuration(folder):
    return f"""{folder}/DOOR.SYS
The Example BBS
Pat
Sysop

# The door reads the four lines above by their number and nothing after
# them, so these notes may say anything. Keep those four lines first.
#
# Line 1: the drop file the board writes for node 1, with its path:
#   DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS, CALLINFO.BBS,
#   DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS or TRIBBS.SYS.
#   %PCBDRIVE%, %PCBDIR%, %PCBNODE% and %WCNODEID% in it are taken from
#   the environment.
# Line 2: the BBS's name, said to the caller when he leaves.
# Line 3: the sysop's first name.
# Line 4: the sysop's last name.
# For GTUSER.BBS the door also reads line 5, the serial port, and line 6,
# the node number: put them in place of the blank line and the first note.
#
# One file per node: copy this one to node2.cfg and change line 1.
""".encode()


def shared_configuration(folder):
    return f"""{folder}/DOOR.SYS
The Example BBS
Pat
Sysop

# When the board names its drop file on the door's command line in place
# of a configuration file (nexal /bbs/node1/DOOR32.SYS), the door takes
# the BBS's name and the sysop's name from lines 2-4 of this file, for
# every node. Line 1 is read only when this file is named itself.
# Line 2: the BBS's name, said to the caller when he leaves.
# Line 3: the sysop's first name.
# Line 4: the sysop's last name.
""".encode()


def sample_door_sys(folder):
    """A test caller's DOOR.SYS: 52 lines, CR LF; COM1: at 38400, node 1,
    3600 seconds and 60 minutes left, colour (GR), no log-on time."""
    lines = ["COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y",
             "Test Caller", "Anytown", "000 000-0000", "000 000-0000", "PASSWORD",
             "100", "1", "01/01/26", "3600", "60", "GR", "24",
             "N", "1", "1", "01/01/99", "1", "Z", "0", "0", "0", "9999", "01/01/70",
             f"{folder}/", f"{folder}/", "Pat Sysop", "Test Caller", "00:00", "Y", "N", "Y",
             "7", "0", "01/01/26", "", "00:00", "9999", "0", "0", "0",
             "A test caller from nexal SETUP", "0", "0"]
    assert len(lines) == 52
    return "".join(line + "\r\n" for line in lines).encode()


def next_steps(binary, folder):
    return f"""Next:
  1. The door runs as the board's user and writes in this folder: run
     SETUP as that user, or give it the folder (here to the user bbs):
       chown -R bbs: {folder}
  2. Edit {folder}/node1.cfg:
     line 1 is the drop file your board writes for node 1, lines 2-4 the
     BBS's name and the sysop's first and last name. Until then it names
     DOOR.SYS here, a test caller's: 60 minutes, ANSI, node 1.
  3. In the board's door menu, run in the folder {folder}:
       {binary} {folder}/node1.cfg
     adding /FD if the board hands the caller's line over on standard
     input and output (man nexal shows every way).
  4. Try it now as the sysop:
       cd {folder} && {binary} LOCAL
"""


def assert_laid_out(folder, samples):
    """Every file SETUP makes, with the samples' bytes and the modes a door needs."""
    assert sorted(os.listdir(folder)) == sorted(MADE)
    for name in SCREENS + SCRIPTS:
        assert (folder / name).read_bytes() == (samples / name).read_bytes(), name
    assert (folder / "card.dat").read_bytes() == b""
    assert (folder / "node1.cfg").read_bytes() == example_configuration(folder)
    assert (folder / "nexal.cfg").read_bytes() == shared_configuration(folder)
    assert (folder / "DOOR.SYS").read_bytes() == sample_door_sys(folder)
    for name in MADE:
        mode = stat.S_IMODE((folder / name).stat().st_mode)
        assert mode == (0o755 if name in SCRIPTS else 0o644), name


def set_up_new_folder(binary, folder, samples):
    """SETUP into a folder that is not there yet, its parents neither."""
    done = set_up(binary, folder, folder.parent.parent.parent)
    assert (done.returncode, done.stderr) == (0, "")
    assert done.stdout == (f"Door folder {folder}:\n"
                           + "".join(f"  made {name}\n" for name in MADE)
                           + next_steps(binary, folder))
    assert_laid_out(folder, samples)


def test_a_new_folder_then_again_over_the_sysops_changes(tmp_path):
    door = tmp_path / "bbs" / "doors" / "cards"
    set_up_new_folder(BINARY, door, SOURCE / "assets")

    # The sysop's own files since: a menu of his, cards, his configuration, a
    # script renamed in capitals, a link to a file elsewhere, a screen deleted.
    (door / "1.ans").write_bytes(b"The sysop's own menu\r\n")
    shutil.copy(SOURCE / "assets" / "card.dat", door / "card.dat")
    (door / "node1.cfg").write_bytes(b"/bbs/node1/DOOR.SYS\nMy Board\nAl\nBundy\n")
    (door / "zup.bat").rename(door / "ZUP.BAT")
    (door / "xup.bat").unlink()
    (tmp_path / "elsewhere").write_bytes(b"not the door's")
    (door / "xup.bat").symlink_to(tmp_path / "elsewhere")
    (door / "ydown.bat").unlink()
    (door / "ydown.bat").symlink_to(tmp_path / "nothing-here")
    (door / "2.asc").unlink()
    (door / "DOOR.SYS").rename(door / "door.sys")
    before = snapshot(tmp_path)

    done = set_up(BINARY, door, tmp_path)

    assert (done.returncode, done.stderr) == (0, "")
    kept = {name: f"  kept {name}: already there, left as it was\n" for name in MADE}
    kept["2.asc"] = "  made 2.asc\n"
    kept["zup.bat"] = "  kept zup.bat: already there as ZUP.BAT, left as it was\n"
    kept["DOOR.SYS"] = "  kept DOOR.SYS: already there as door.sys, left as it was\n"
    assert done.stdout == (f"Door folder {door}:\n" + "".join(kept[name] for name in MADE)
                           + next_steps(BINARY, door))
    after = snapshot(tmp_path)
    assert after.pop("bbs/doors/cards/2.asc")[0] == (SOURCE / "assets" / "2.asc").read_bytes()
    assert after == before
    assert os.readlink(door / "xup.bat") == str(tmp_path / "elsewhere")
    assert not (tmp_path / "nothing-here").exists()


def test_a_folder_that_cannot_be_made(tmp_path):
    (tmp_path / "file").write_bytes(b"")
    done = set_up(BINARY, tmp_path / "file" / "door", tmp_path)
    assert done.returncode == 2
    assert done.stdout == ""
    assert done.stderr == f"nexal: cannot make folder {tmp_path}/file: Not a directory\n"
