"""A sysop asks the program what it is and how it is used: --help, --version, and
nothing at all, or an option it does not know. These are answered before any session starts, so no file in the
folder is written or touched, the drop file its configuration names included."""

import subprocess

import pytest

from conftest import BINARY, PROJECT_VERSION, snapshot

# Every form of the command line and every keyword the usage must name.
FORMS = ["nexal CONFIG", "nexal DROPFILE", "nexal LOCAL", "nexal DELETE", "nexal WATCH [n]",
         "nexal IMPORT [path ...]", "nexal SETUP folder", "nexal --help", "nexal --version",
         "/FD", "/TELNET", "/UTF8", "/n", "%IRQ%", "PHASE1", "PHASE3"]
NO_CONFIGURATION = "No Configuration file has been specified!\n"


@pytest.mark.parametrize("args, status, out, err", [
    pytest.param(["--help"], 0, "Usage: nexal CONFIG", "", id="help"),
    pytest.param(["--version"], 0, f"Nexal Business Cards {PROJECT_VERSION}\n", "", id="version"),
    pytest.param([], 2, "", NO_CONFIGURATION + "\nUsage: nexal CONFIG", id="no argument"),
    pytest.param(["-h"], 2, "", "nexal: unknown option -h\n\nUsage: nexal CONFIG", id="-h"),
    pytest.param(["-V"], 2, "", "nexal: unknown option -V\n\nUsage: nexal CONFIG", id="-V"),
    pytest.param(["--bogus"], 2, "", "nexal: unknown option --bogus\n\nUsage: nexal CONFIG",
                 id="--bogus"),
    pytest.param(["node1.cfg", "-FD"], 2, "", "nexal: unknown option -FD\n\nUsage: nexal CONFIG",
                 id="an option after the configuration file"),
])
def test_answered_before_any_session(tmp_path, args, status, out, err):
    (tmp_path / "node1.cfg").write_bytes(
        f"{tmp_path}/DOOR.SYS\r\nThe Example BBS\r\nPat\r\nSysop\r\n".encode())
    (tmp_path / "DOOR.SYS").write_bytes(b"COM0:\r\n0\r\n")
    before = snapshot(tmp_path)

    done = subprocess.run([str(BINARY), *args], cwd=tmp_path, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)

    assert done.returncode == status
    assert done.stdout.startswith(out) and done.stderr.startswith(err)
    usage = done.stdout + done.stderr
    if args != ["--version"]:
        for form in FORMS:
            assert form in usage, form
        assert usage.endswith("See nexal(1).\n")
    else:
        assert done.stdout == out
    assert snapshot(tmp_path) == before
