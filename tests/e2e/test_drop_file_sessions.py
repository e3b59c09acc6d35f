"""A BBS starts the door with its configuration file naming the drop file of a
local caller: the door reaches its main menu with the caller's name on the
status bar, the caller leaves with "5", and the BBS finds its files as the
door must leave them: the caller's time written back, everything else as the
BBS wrote it."""

import dataclasses
import datetime
import itertools
import os
import shlex
import struct
from typing import Callable

import pytest

from conftest import BINARY, SOURCE, run_to_the_menu_and_out, snapshot

SAMPLES = SOURCE / "tests" / "data" / "dropfiles"
# Laid files get this modification time, so that any write by the door shows.
LONG_AGO = 946684800 * 10**9  # 2000-01-01


# --- Lines and records ---------------------------------------------------------------------

def crlf(text):
    """The lines of a text block as a DOS program writes them."""
    return "".join(line + "\r\n" for line in text.strip("\n").split("\n")).encode("cp437")


def lines_of(data):
    lines = data.decode("cp437").replace("\r\n", "\n").split("\n")
    return lines[:-1] if lines[-1] == "" else lines


def changed(data, changes):
    """The lines of `data` with some of them (numbered from 1) replaced."""
    lines = lines_of(data)
    for number, line in changes.items():
        lines[number - 1] = str(line)
    return lines


def sample(name):
    return (SAMPLES / name).read_bytes()


def edited(data, changes=None, more=()):
    """A text drop file with some lines (numbered from 1) replaced and more lines after it."""
    return crlf("\n".join(changed(data, changes or {}) + list(more)))


def int16(value):
    """The low 16 bits, little-endian, as PCBoard keeps its words."""
    return struct.pack("<H", value & 0xFFFF)


def int32(value):
    return struct.pack("<i", value)


def text(value, width, pad=b" "):
    return value.encode("cp437").ljust(width, pad)


def patched(image, fields):
    """`image` with the bytes at some offsets replaced."""
    out = bytearray(image)
    for at, data in fields.items():
        out[at:at + len(data)] = data
    return bytes(out)


def record(length, seed, fields):
    """A record whose bytes outside `fields` are a pattern the door never interprets."""
    return patched(bytes((i * 29 + seed) & 0xFF for i in range(length)), fields)


# --- The door's clock -------------------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Clock:
    """Minutes of the day at which the door started, last worked out the
    caller's time, and wrote the drop file back."""
    start: int
    refresh: int
    write: int

    def left(self, allowed):
        return max(allowed - (self.refresh - self.start) % 1440, 0)

    def used(self, logon_minute):
        return (self.refresh - logon_minute) % 1440

    def hhmm(self):
        return f"{self.write // 60:02}:{self.write % 60:02}"


def clocks(before, after):
    """Every reading the door's clock can have given between two moments of the test."""
    minutes, moment = [], before.replace(second=0, microsecond=0)
    while moment <= after:
        minutes.append(moment.hour * 60 + moment.minute)
        moment += datetime.timedelta(minutes=1)
    return [Clock(*m) for m in itertools.combinations_with_replacement(minutes, 3)]


# --- PCBoard ------------------------------------------------------------------------------------

PCB_LOGON_MINUTE = 600
PCB_MINUTES_LEFT = 45


def pcboard_sys():
    return record(128, 5, {
        # Display on, printer off, bell off, alarm on, no sysop-next, MNP, colour, no node chat.
        0: b"-1 0 0-1 -1Y ",
        13: b"38400LOCAL",
        23: int16(2),  # the caller's record in the users file
        25: text("JOHN", 15),
        40: text("SECRET", 12),
        52: int16(PCB_LOGON_MINUTE),
        54: int16(3),
        56: b"10:00",
        61: int16(60),
        63: int16(1024),
        65: b"0",
        80: b"    ",
        84: text("JOHN EXAMPLE", 25),
        109: int16(PCB_MINUTES_LEFT),
        111: bytes([3]),  # node
        125: b"0",
    })


def pcb_user(name, seed):
    return record(400, seed, {
        0: text(name, 25), 25: text("ANYTOWN, ST", 24), 49: text("PASSWORD", 12),
        61: text("555-555-0100", 13), 74: text("555-555-0199", 13),
        87: b"940611", 93: b"13:05", 98: b"Y", 99: b"Z", 101: b"940610",
        107: bytes([20]), 108: int16(150), 110: bytes([23]), 111: int16(4), 113: int16(17),
        123: text("Collects business cards", 30), 185: b"950611",
    })


def pcb_users_file():
    return pcb_user("PAT SYSOP", 1) + pcb_user("JOHN EXAMPLE", 2) + pcb_user("ANN EXAMPLE", 3)


def pcboard_dat(users_file):
    lines = [f"setting {n}" for n in range(1, 120)]
    lines[0] = "*** PCBoard Version 15.0 data file ***"
    lines[28] = str(users_file)
    return crlf("\n".join(lines))


def users_sys():
    nul = b"\0"
    return record(285, 9, {
        0: int16(1500),
        40: text("JOHN EXAMPLE", 26, nul), 66: text("ANYTOWN, ST", 25, nul),
        91: text("PASSWORD", 13, nul), 104: text("555-555-0100", 14, nul),
        118: text("555-555-0199", 14, nul), 134: b"13:05 ", 140: bytes([1]), 141: b"Z",
        145: int16(20), 147: int16(150), 149: bytes([23]), 150: int16(4), 152: int16(17),
        154: int32(20480), 158: text("Collects business cards", 31, nul),
        220: int16(25), 222: int16(0), 226: int16(2), 228: int32(1048576), 232: int32(524288),
        236: bytes([0]), 250: int32(310), 254: int32(12),
        258: b"1", 259: text("JOHNNY", 26, nul),
    }) + b"TPA records of other doors"


def pcboard_sys_back(original, clock):
    return patched(original, {54: int16(clock.used(PCB_LOGON_MINUTE)),
                              109: int16(clock.left(PCB_MINUTES_LEFT))})


def pcboard_back(files, clock):
    return {"node1/PCBOARD.SYS": pcboard_sys_back(files["node1/PCBOARD.SYS"], clock),
            "main/USERS": files["main/USERS"]}


def users_sys_back(files, clock):
    return {
        "node2/pcboard.sys": pcboard_sys_back(files["node2/pcboard.sys"], clock),
        "main/USERS": files["main/USERS"],
        "node2/USERS.SYS": patched(files["node2/USERS.SYS"], {
            39: bytes([1]),
            134: f"{clock.hhmm()} ".encode(),
            222: int16(34860),  # the day number of the expiry date, 11 June 1995
            259: text("JOHNNY", 26),
        }),
    }


# --- The line files -------------------------------------------------------------------------

CALLINFO = crlf("""
JOHN EXAMPLE
5
SPRINGFIELD, IL
30
60
COLOR
SECRET
123
5
1
13:05 06/11/94
1,2,3
0
1024
12
0
217-555-0100
06/11/94 13:05
NOVICE
Z
06/11/94
17
24
0
3
9
8N1
LOCAL
COM0
01/01/60
38400
FALSE
NONE
0
3
0
""")

SFDOORS = crlf("""
42
JANE EXAMPLE
PASSWORD
JANE
0
0
45
47400
C:\\SF\\
TRUE
50
4
12
60
47100
30
FALSE
FALSE
FALSE
0
FALSE
C:\\SF\\FILES\\
C:\\SF\\TEMP\\
2
0
1
500
100
250
1200
555-0123
ANYTOWN, ST
0
""")

USERINFO = crlf("""
JOHN EXAMPLE
LOCAL
ANYTOWN, ST
ANSI
N
13:05 06/11/94
555-555-0100
45
Z
2
24
N
150
06/11/95
Johnny
NOVICE
1048576
524288
06/10/94
""")

TRIBBS = crlf("""
7
Ann Example
HUSH
100
N
Y
53
555-555-0142
Somewhere, ST
04/01/70
2
2
0
0
DTE
N
The Example Board
Pat Q Sysop
""")


def time_left(allowed, form="{}"):
    return lambda clock: form.format(clock.left(allowed))


def minutes_used(logon_minute):
    return lambda clock: str(clock.used(logon_minute))


def rewritten(name, changes):
    """The drop file `name` written back with the given lines (numbered from 1)
    changed: each a text, or what the door's clock makes of it."""
    return lambda files, clock: {name: changed(files[name], {
        n: line(clock) if callable(line) else line for n, line in changes.items()})}


# --- The table ------------------------------------------------------------------------------

@dataclasses.dataclass
class Case:
    drop: str  # configuration line 1, under the BBS folder
    files: dict  # name under the BBS folder -> bytes, or (BBS folder, now) -> bytes
    status: str  # how row 24 of the status bar begins: node, speed, caller
    back: Callable = lambda files, clock: {}  # -> {name: lines or bytes} of every file written
    config: tuple = ()  # configuration lines after line 4
    env: dict = dataclasses.field(default_factory=dict)  # paths under the BBS folder


def pcboard_dat_of_users(bbs, now):
    return pcboard_dat(bbs / "main/USERS")


PCBOARD_FILES = {"node1/PCBOARD.SYS": pcboard_sys(),
                 "main/PCBOARD.DAT": pcboard_dat_of_users, "main/USERS": pcb_users_file()}

CASES = [
    pytest.param(Case("node1/PCBOARD.SYS", PCBOARD_FILES, "3 (LOCAL) JOHN EXAMPLE ", pcboard_back,
                      env={"PCBDAT": "main/PCBOARD.DAT"}),
                 id="PCBOARD.SYS, PCBOARD.DAT named by PCBDAT"),
    pytest.param(Case("node2/USERS.SYS",
                      {"node2/USERS.SYS": users_sys(), "node2/pcboard.sys": pcboard_sys(),
                       "node2/pcboard.dat": pcboard_dat_of_users,
                       "main/USERS": pcb_users_file()},
                      "3 (LOCAL) JOHN EXAMPLE ", users_sys_back),
                 id="USERS.SYS with its companions in lower case"),
    pytest.param(Case("node6/DOOR.SYS", {"node6/DOOR.SYS": sample("renegade/DOOR.SYS")},
                      "6 (LOCAL) Sam Caller ",
                      rewritten("node6/DOOR.SYS", {17: "10-02-09", 19: time_left(32762)})),
                 id="DOOR.SYS renegade"),
    pytest.param(Case("node2/DOOR.SYS", {"node2/door.sys": sample("board-1994/DOOR.SYS")},
                      "2 (LOCAL) CORPORAL CLEGG ",
                      rewritten("node2/door.sys", {17: "11-23-94", 19: time_left(32756)})),
                 id="door.sys of 1994 named DOOR.SYS"),
    pytest.param(Case("node7/DOOR.SYS",
                      {"node7/DOOR.SYS": edited(sample("renegade/DOOR.SYS"), {33: ""})},
                      "6 (LOCAL) Sam Caller ",
                      rewritten("node7/DOOR.SYS", {17: "10-02-09", 19: time_left(32762)})),
                 id="DOOR.SYS with a blank main directory keeps its last 20 lines"),
    pytest.param(Case("node3/CALLINFO.BBS", {"node3/CALLINFO.BBS": CALLINFO},
                      "3 (LOCAL) JOHN EXAMPLE ",
                      rewritten("node3/CALLINFO.BBS", {5: time_left(60),
                                                       9: minutes_used(13 * 60 + 5)})),
                 id="CALLINFO.BBS"),
    pytest.param(Case("node1/DORINFO1.DEF", {"node1/DORINFO1.DEF": sample("renegade/DORINFO1.DEF")},
                      "1 (LOCAL) SAM CALLER ",
                      rewritten("node1/DORINFO1.DEF", {11: " 255", 12: time_left(32762, " {}")})),
                 id="DORINFO1.DEF renegade"),
    pytest.param(Case("node3/DORINFO3.DEF",
                      {"node3/DORINFO3.DEF": sample("twelve-line/DORINFO1.DEF")},
                      "3 (LOCAL) TEST USER ",
                      rewritten("node3/DORINFO3.DEF", {11: " 10", 12: time_left(60, " {}")})),
                 id="DORINFO3.DEF of twelve lines"),
    pytest.param(Case("node2/SFDOORS.DAT", {"node2/SFDOORS.DAT": SFDOORS},
                      "2 (LOCAL) JANE EXAMPLE ",
                      rewritten("node2/SFDOORS.DAT", {7: time_left(45)})),
                 id="SFDOORS.DAT"),
    pytest.param(Case("node6/USERINFO.DAT",
                      {"node6/USERINFO.DAT": USERINFO,
                       "node6/DOOR.SYS": sample("renegade/DOOR.SYS")},
                      "6 (LOCAL) JOHN EXAMPLE ",
                      rewritten("node6/USERINFO.DAT", {8: time_left(45)})),
                 id="USERINFO.DAT beside DOOR.SYS"),
    pytest.param(Case("node4/GTUSER.BBS",
                      {"node4/GTUSER.BBS": lambda bbs, now: crlf(
                          f"A JOHN EXAMPLE 1 LOCAL ANSI 06-11-94 60 45 {now:%H:%M}")},
                      "4 (LOCAL) JOHN EXAMPLE ", config=("2", "4")),
                 id="GTUSER.BBS, port and node configured"),
    pytest.param(Case("node2/TRIBBS.SYS", {"node2/TRIBBS.SYS": TRIBBS},
                      "2 (LOCAL) Ann Example ",
                      rewritten("node2/TRIBBS.SYS", {7: time_left(53)})),
                 id="TRIBBS.SYS speed 0 on port 2"),
    pytest.param(Case("node2/TRIBBS.SYS",
                      {"node2/TRIBBS.SYS": edited(TRIBBS, more=["  Nineteenth  ", "Twentieth"])},
                      "2 (LOCAL) Ann Example ",
                      rewritten("node2/TRIBBS.SYS", {7: time_left(53)})),
                 id="TRIBBS.SYS of 20 lines"),
]


# --- The session ------------------------------------------------------------------------------

def lay_out(bbs, files, now):
    for name, data in files.items():
        path = bbs / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data(bbs, now) if callable(data) else data)
        os.utime(path, ns=(LONG_AGO, LONG_AGO))
    return snapshot(bbs)


def configure(door_dir, drop_path, more_lines=()):
    lines = [str(drop_path), "The Example BBS", "Pat", "Sysop", *more_lines]
    (door_dir / "door.cfg").write_bytes(crlf("\n".join(lines)))


def as_bytes(expected):
    return crlf("\n".join(expected)) if isinstance(expected, list) else expected


def assert_same(name, actual, expected):
    if isinstance(expected, list):
        assert lines_of(actual) == expected, name
    else:
        offsets = [i for i, (a, b) in enumerate(zip(actual, expected)) if a != b]
        assert (len(actual), offsets) == (len(expected), []), name
    assert actual == as_bytes(expected), f"{name}: line ends"


@pytest.mark.parametrize("case", CASES)
def test_the_drop_file_is_read_and_written_back(door_dir, tmux, case):
    bbs = door_dir / "bbs"
    before = datetime.datetime.now()
    laid = lay_out(bbs, case.files, before)
    configure(door_dir, bbs / case.drop, case.config)
    env = "".join(f"{k}={shlex.quote(str(bbs / v))} " for k, v in case.env.items())

    status = run_to_the_menu_and_out(tmux, f"{env}{shlex.quote(str(BINARY))} door.cfg", door_dir)
    after = datetime.datetime.now()

    assert status.startswith(case.status)
    now = snapshot(bbs)
    # Nothing new: no temporary file left over, no second copy under another case.
    assert now.keys() == laid.keys()
    originals = {name: data for name, (data, _) in laid.items()}
    expectations = [case.back(originals, clock) for clock in clocks(before, after)]
    for name in laid.keys() - expectations[0].keys():
        assert now[name] == laid[name], f"{name} was touched"
    for name in expectations[0]:
        assert now[name][1] != LONG_AGO, f"{name} was not written back"
    written = {name: now[name][0] for name in expectations[0]}
    if not any(written == {n: as_bytes(e) for n, e in exp.items()} for exp in expectations):
        for name, expected in expectations[0].items():
            assert_same(name, written[name], expected)


@pytest.mark.parametrize("words", ["door.cfg LOCAL", "LOCAL"])
def test_local_on_the_command_line_touches_no_drop_file(door_dir, tmux, words):
    bbs = door_dir / "bbs"
    laid = lay_out(bbs, PCBOARD_FILES, datetime.datetime.now())
    configure(door_dir, bbs / "node1/PCBOARD.SYS")
    config = (door_dir / "door.cfg").read_bytes()

    status = run_to_the_menu_and_out(tmux, f"{shlex.quote(str(BINARY))} {words}", door_dir)

    assert status.startswith("1 (LOCAL) SysOp ")
    assert snapshot(bbs) == laid
    assert (door_dir / "door.cfg").read_bytes() == config


def test_the_level_keys_stop_where_the_users_file_byte_ends(door_dir, tmux):
    """A PCBoard caller at level 255: Right arrows leave the level alone, so the
    write-back of PCBOARD.SYS and the users record still happens."""
    bbs = door_dir / "bbs"
    users = bytearray(pcb_users_file())
    users[400 + 107] = 255  # JOHN EXAMPLE, the second record
    lay_out(bbs, {**PCBOARD_FILES, "main/USERS": bytes(users)}, datetime.datetime.now())
    configure(door_dir, bbs / "node1/PCBOARD.SYS")

    pcbdat = shlex.quote(str(bbs / "main/PCBOARD.DAT"))
    pane = tmux(f"PCBDAT={pcbdat} {shlex.quote(str(BINARY))} door.cfg", door_dir)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    pane.send("Right")
    pane.send("Right")
    pane.send("5")
    assert pane.dead_status() == 0
    assert not (door_dir / "TESSALY.ERR").exists(), (door_dir / "TESSALY.ERR").read_text()
    assert (bbs / "node1/PCBOARD.SYS").stat().st_mtime_ns != LONG_AGO
    assert (bbs / "main/USERS").read_bytes()[400 + 107] == 255
