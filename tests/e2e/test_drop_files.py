"""The door started by a BBS in the background: what a sysop finds when it could not start."""

import re
import subprocess

from conftest import BINARY


def run_door(args, cwd, timeout=30):
    """The door with no terminal: standard input and output are not a tty."""
    return subprocess.run([str(BINARY), *args], cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)


def test_missing_drop_file_is_logged_with_its_reader_and_told_on_stderr(tmp_path):
    (tmp_path / "card.dat").write_bytes(b"")  # a door folder
    (tmp_path / "door.cfg").write_bytes(
        f"{tmp_path}/node1/DOOR.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
    done = run_door(["door.cfg"], tmp_path)
    assert done.returncode == 1  # the error trap ended it
    log = (tmp_path / "TESSALY.ERR").read_bytes()
    assert re.fullmatch(
        rb"Tessaly: ERROR #  53  in Line 30  ON \d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d\r\n", log), log
    # One line that names the file and the reason, with what the log records.
    assert done.stderr.decode() == (f"nexal: cannot open the drop file {tmp_path}/node1/DOOR.SYS: "
                                    "No such file or directory (ERROR # 53 in Line 30)\n")
    assert done.stdout == b""
