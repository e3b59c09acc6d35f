"""A remote caller for end-to-end tests: the far end of the modem line.

The line is a pty: the door gets the slave (as COM1, or as its standard input
and output with /FD) and the caller holds the master. What arrives is decoded
as CP437 (or UTF-8, for a caller whose terminal speaks it) and rendered by a
real terminal emulator (pyte), which also answers the door's cursor-position
request unless the caller is told not to."""

import codecs
import fcntl
import os
import re
import select
import time
import tty

import pyte

# pyte's colour names in the PC's order (blue is 1, red 4); the bright colours
# 8-15 are these in bold.
_PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def pc_colour(name, bold=False, default=7):
    """The PC colour number (0-15) of a pyte cell colour."""
    base = default if name == "default" else _PC_COLOURS.index(name)
    return base + (8 if bold else 0)


_ESCAPES = re.compile(r"\x1b\[[0-9;?]*[ -/]*[@-~]")


class BbsScreen(pyte.Screen):
    """An ANSI-BBS terminal: like a VT100, except that ESC[2J also homes the
    cursor, as ANSI.SYS and every BBS terminal program do."""

    def __init__(self, columns, lines, answers):
        super().__init__(columns, lines)
        self.answers = answers
        self.replies = []
        self.requests = 0
        self.request_rows = []  # the cursor's row (1-based) at each position request

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()

    def report_device_status(self, mode, *args, **kwargs):
        if mode == 6:
            self.requests += 1
            self.request_rows.append(self.cursor.y + 1)
        super().report_device_status(mode, *args, **kwargs)

    def write_process_input(self, data):
        if self.answers:
            self.replies.append(data)


class Caller:
    """The caller's terminal on the master side of a pty."""

    def __init__(self, answers=True, columns=80, lines=25, encoding="cp437"):
        """`lines`: the rows of the caller's screen (25 as SyncTERM's default)."""
        self.encoding = encoding
        # Strict: a byte that is not valid in the encoding fails the test.
        self._decoder = codecs.getincrementaldecoder(encoding)()
        self.master, self.slave = os.openpty()
        # No echo or line editing before the door takes the line over.
        tty.setraw(self.slave)
        self._blocking(False)
        self.slave_path = os.ttyname(self.slave)
        self.screen = BbsScreen(columns, lines, answers)
        self.stream = pyte.Stream(self.screen)
        self.received = bytearray()
        self.connected = True
        self.paused = False

    # -- the line ---------------------------------------------------------

    def release_slave(self):
        """Drop the harness's own copy of the slave (once the door holds it)."""
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None

    def _blocking(self, blocking):
        flags = fcntl.fcntl(self.master, fcntl.F_GETFL)
        flags = flags & ~os.O_NONBLOCK if blocking else flags | os.O_NONBLOCK
        fcntl.fcntl(self.master, fcntl.F_SETFL, flags)

    def send(self, data, timeout=30.0):
        """Types `data` (bytes, or text in the caller's encoding) into the line."""
        if isinstance(data, str):
            data = data.encode(self.encoding)
        view = memoryview(data)
        deadline = time.monotonic() + timeout
        while view:
            try:
                view = view[os.write(self.master, view):]
                continue
            except BlockingIOError:
                pass
            # The line is full: keep taking what the door sends, or both sides stall.
            if not self._read_some(0.01) and time.monotonic() > deadline:
                raise AssertionError(f"the door took no more input; {len(view)} bytes unsent")

    def _read_some(self, timeout):
        """One read of what is waiting (after up to `timeout` seconds). False when nothing."""
        if self.paused or not self.connected:
            time.sleep(timeout)
            return False
        readable, _, _ = select.select([self.master], [], [], timeout)
        if not readable:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            # EIO: no one holds the slave (the door has not opened it yet, or has ended).
            time.sleep(min(timeout, 0.02))
            return False
        if not data:
            return False
        self.received += data
        self.stream.feed(self._decoder.decode(data))
        if self.screen.replies:
            answer = "".join(self.screen.replies)
            self.screen.replies.clear()
            self.send(answer)
        return True

    def pump(self, timeout=0.05):
        """Takes in what the door sends for `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            self._read_some(left)

    def drain(self, quiet=0.3, timeout=10.0):
        """Takes in output until the door has been silent for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() < deadline:
            if self._read_some(0.05):
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                return
        raise AssertionError("the door never fell silent")

    def wait_for(self, needle, timeout=10.0, since=None):
        """Pumps until `needle` shows on the screen (or, for a text that may have
        scrolled away, in what arrived after byte `since` when `since` is given)."""
        deadline = time.monotonic() + timeout
        while True:
            if needle in self.text() or (since is not None and needle in self.stream_text(since)):
                return self.text()
            if time.monotonic() > deadline:
                raise AssertionError(
                    f"{needle!r} never reached the caller; the screen shows:\n{self.text()}")
            self._read_some(0.05)

    def wait_for_bytes(self, needle, since=0, timeout=10.0):
        if isinstance(needle, str):
            needle = needle.encode(self.encoding)
        deadline = time.monotonic() + timeout
        while needle not in self.received[since:]:
            if time.monotonic() > deadline:
                raise AssertionError(
                    f"{needle!r} never reached the caller; the screen shows:\n{self.text()}")
            self._read_some(0.05)

    def mark(self):
        """A position in what has arrived, for later assertions on what came after it."""
        return len(self.received)

    def stream_text(self, since=0):
        return bytes(self.received[since:]).decode(self.encoding, errors="replace")

    def visible_text(self, since=0, until=None):
        """What arrived after byte `since` (and before `until`), without escape sequences."""
        text = bytes(self.received[since:until]).decode(self.encoding, errors="replace")
        return _ESCAPES.sub("", text)

    def pause(self):
        """Stops reading the line: a transfer program takes the master meanwhile,
        and it expects a blocking descriptor."""
        self.paused = True
        self._blocking(True)

    def resume(self):
        self._blocking(False)
        self.paused = False

    def hang_up(self):
        """Drops the carrier: the master goes, and the slave is hung up."""
        if self.connected:
            os.close(self.master)
            self.connected = False

    def close(self):
        self.hang_up()
        self.release_slave()

    # -- the screen -------------------------------------------------------

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, row):
        """Screen row, 1-based as the door counts."""
        return self.screen.display[row - 1]

    def cell(self, row, column):
        """(character, foreground, background) of a cell, 1-based, colours as PC numbers."""
        char = self.screen.buffer[row - 1][column - 1]
        return char.data, pc_colour(char.fg, char.bold), pc_colour(char.bg, default=0)

    def cursor(self):
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1

    @property
    def requests(self):
        """How many cursor-position requests the door has made."""
        return self.screen.requests
