"""What the sysop is told: failures named with the file or device and the
system's reason, a door folder the door cannot write refused before the caller
is in, and NEXAL.LOG's line for every session and import."""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from caller import Caller
from conftest import BINARY, SOURCE
from test_remote_caller import MENU, door_sys_lines, lay_out

STAMP = r"\d\d-\d\d-\d{4} \d\d:\d\d:\d\d"


def run_door(args, cwd, env=None, timeout=30, **options):
    """The door with no terminal: standard input and output are not a tty."""
    return subprocess.run([str(BINARY), *args], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout, env=env, **options)


def without_com_ports():
    return {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}


# -- failures named ----------------------------------------------------------

def test_a_missing_configuration_file_is_named(door_dir):
    config = door_dir / "nodes" / "node1.cfg"
    done = run_door([str(config)], door_dir)
    assert done.returncode == 1
    assert done.stderr.decode() == (f"nexal: cannot open the configuration file {config}: "
                                    "No such file or directory (ERROR # 53 in Line 10)\n")
    log = (door_dir / "TESSALY.ERR").read_bytes()
    assert re.fullmatch(rb"Tessaly: ERROR #  53  in Line 10  ON \d\d-\d\d-\d{4} AT "
                        rb"\d\d:\d\d:\d\d\r\n", log), log
    assert not (door_dir / "NEXAL.LOG").exists()  # no session began


def test_a_missing_device_is_named(door_dir):
    lay_out(door_dir)
    device = door_dir / "no-such-tty"
    done = run_door(["door.cfg"], door_dir, env={**without_com_ports(), "COM1": str(device)})
    assert done.returncode == 1
    assert done.stderr.decode() == (f"nexal: cannot open the device of COM1 {device}: "
                                    "No such file or directory (ERROR # 53 in Line 99)\n")
    assert b"in Line 99  ON" in (door_dir / "TESSALY.ERR").read_bytes()


# -- a folder the door cannot write -------------------------------------------

@pytest.fixture
def root_owned_folder():
    """A door folder made by root that another user can read but not write,
    in a place that user can reach (pytest's own folders are root's alone)."""
    if os.geteuid() != 0:
        pytest.skip("needs root to run the door as another user")
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        pytest.skip("no unprivileged user 'nobody' here")
    top = Path(tempfile.mkdtemp(prefix="nexal-rights-"))
    top.chmod(0o755)
    folder = top / "cards"
    subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(folder)], check=True)
    folder.chmod(0o755)
    yield folder
    shutil.rmtree(top)


def test_a_folder_the_door_cannot_write_is_refused_before_the_caller_is_in(root_owned_folder):
    folder = root_owned_folder
    lay_out(folder)
    for name in ("DOOR.SYS", "door.cfg"):
        (folder / name).chmod(0o644)
    caller = Caller()
    os.chmod(caller.slave_path, 0o666)
    started = time.monotonic()
    done = subprocess.run(
        ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", str(BINARY),
         "door.cfg"],
        cwd=folder, env={**without_com_ports(), "COM1": caller.slave_path},
        stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    try:
        assert done.returncode == 2
        stderr = done.stderr.decode()
        because = "Permission denied (it belongs to root; the door runs as nobody)"
        assert f"nexal: cannot write in the folder {folder}: {because}\n" in stderr
        assert f"nexal: cannot write {folder}/card.dat: {because}\n" in stderr
        assert f"nexal: cannot write {folder}/DOOR.SYS: {because}\n" in stderr
        assert stderr.endswith("The door's files must belong to the user it runs as: "
                               f"chown -R nobody {folder}\n")
        # The caller was never let in: nothing reached the line, and the door was quick.
        caller.pump(0.3)
        assert caller.received == b""
        assert time.monotonic() - started < 10
        assert not (folder / "TESSALY.ERR").exists() and not (folder / "NEXAL.LOG").exists()
    finally:
        caller.close()


# -- NEXAL.LOG -----------------------------------------------------------------

def test_two_nodes_at_once_and_an_import_each_leave_one_whole_line(door_dir):
    lines = door_sys_lines()
    for node in (1, 2):
        drop = list(lines)
        drop[3] = str(node)  # the node number
        drop[9] = f"Caller Number{node}"
        (door_dir / f"node{node}").mkdir()
        (door_dir / f"node{node}" / "DOOR.SYS").write_bytes("\r\n".join(drop).encode("cp437"))
        (door_dir / f"node{node}.cfg").write_bytes(
            f"{door_dir}/node{node}/DOOR.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
    callers, doors = [], []
    try:
        for node in (1, 2):
            caller = Caller()
            callers.append(caller)
            doors.append(subprocess.Popen(
                [str(BINARY), f"node{node}.cfg", "/FD"], cwd=door_dir, env=without_com_ports(),
                stdin=caller.slave, stdout=caller.slave, stderr=subprocess.DEVNULL,
                start_new_session=True))
            caller.release_slave()
        for caller in callers:
            caller.wait_for("Press (ENTER) to Continue")
            caller.send("\r")
            caller.wait_for(MENU)
        callers[0].send("5")
        callers[1].hang_up()
        for door in doors:
            door.wait(timeout=30)
    finally:
        for door in doors:
            if door.poll() is None:
                os.killpg(door.pid, 9)
                door.wait()
        for caller in callers:
            caller.close()

    (door_dir / "inbound").mkdir()
    done = run_door(["IMPORT"], door_dir)
    assert done.returncode == 0, done.stderr

    logged = (door_dir / "NEXAL.LOG").read_bytes().decode("cp437")
    assert logged.endswith("\r\n")
    entries = logged[:-2].split("\r\n")
    assert len(entries) == 3, logged
    sessions = sorted(entries[:2], key=lambda line: "node=2" in line)
    line = r'line="/FD 38400" minutes=0 '
    assert re.fullmatch(STAMP + r' SESSION node=1 caller="Caller Number1" ' + line +
                        r'ended="the caller left" entered=0 deleted=0 sent=0 received=0',
                        sessions[0]), sessions[0]
    assert re.fullmatch(STAMP + r' SESSION node=2 caller="Caller Number2" ' + line +
                        r'ended="carrier lost" entered=0 deleted=0 sent=0 received=0',
                        sessions[1]), sessions[1]
    assert re.fullmatch(STAMP + " IMPORT files=0 imported=0 duplicates=0 bad=0", entries[2])
