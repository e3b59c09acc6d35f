"""The wall clock stepped back an hour and forward an hour while a caller is
in the door (libfaketime steps the running program's clock; its monotonic
clock runs on): the caller keeps his minutes, and is neither logged off nor
given time."""

import os
import re
import subprocess
import time

import pytest

from caller import Caller
from conftest import BINARY
from test_remote_caller import MENU, MINUTES, assert_written_back, lay_out, minute_of_day, to_main_menu

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def faked_clock_env(offset_file):
    env = {k: v for k, v in os.environ.items() if not re.fullmatch(r"COM\d+", k)}
    env.update({
        "LD_PRELOAD": LIBFAKETIME,
        "FAKETIME_TIMESTAMP_FILE": str(offset_file),
        "FAKETIME_NO_CACHE": "1",  # the file is read again at every look at the clock
        "FAKETIME_DONT_FAKE_MONOTONIC": "1",  # a step of the wall clock only, as NTP or `date` makes it
        # A sanitized build wants its runtime first; libfaketime comes before it here.
        "ASAN_OPTIONS": ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
    })
    return env


def test_the_caller_keeps_his_minutes_through_wall_clock_steps(door_dir, tmp_path):
    if not os.path.exists(LIBFAKETIME):
        pytest.fail("libfaketime is needed (Debian package faketime)")
    offset = tmp_path / "offset"
    offset.write_text("+0\n")
    drop_before = lay_out(door_dir)
    started_minute = minute_of_day()
    caller = Caller()
    door = subprocess.Popen([str(BINARY), "door.cfg", "/FD"], cwd=door_dir,
                            env=faked_clock_env(offset), stdin=caller.slave, stdout=caller.slave,
                            stderr=subprocess.PIPE, start_new_session=True)
    caller.release_slave()
    try:
        to_main_menu(caller)
        for step in ("-3600", "+3600", "+0"):
            offset.write_text(step + "\n")
            time.sleep(1.5)  # the status bar's and the idle check's passes see the new time
            caller.send("x")  # no choice: the menu asks again
            time.sleep(0.5)
            assert door.poll() is None, f"the door ended after the step to {step}"
        caller.drain()
        assert "time has expired" not in caller.text()
        assert "Keyboard timeout" not in caller.text()
        mark = caller.mark()
        caller.send("5")
        caller.wait_for("Please wait while", since=mark)
        assert door.wait(timeout=10) == 0
    finally:
        caller.close()
        if door.poll() is None:
            os.killpg(door.pid, 9)
            door.wait()
        door.stderr.close()
    # The minutes left are the caller's minutes less the few real ones the call took.
    assert_written_back(door_dir, drop_before, started_minute)
    after = (door_dir / "DOOR.SYS").read_bytes().decode("cp437").split("\r\n")
    assert int(after[18]) >= MINUTES - 1
    assert not (door_dir / "TESSALY.ERR").exists()
