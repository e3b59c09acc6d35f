"""A caller over telnet for end-to-end tests: a TCP client that decodes telnet
as a client program does and renders the rest in a real terminal emulator
(pyte), answering the door's cursor-position request."""

import codecs
import select
import socket
import time

import pyte

from caller import BbsScreen

IAC, DONT, DO, WONT, WILL, SB, SE, NOP = 255, 254, 253, 252, 251, 250, 240, 241
BINARY, ECHO, SGA, TTYPE, NAWS = 0, 1, 3, 24, 31


class TelnetCaller:
    def __init__(self, sock, columns=80, lines=25, encoding="cp437"):
        self.encoding = encoding
        # Strict: a byte that is not valid in the encoding fails the test.
        self._text_decoder = codecs.getincrementaldecoder(encoding)()
        self.sock = sock
        self.sock.setblocking(False)
        self.screen = BbsScreen(columns, lines, answers=True)
        self.stream = pyte.Stream(self.screen)
        self.raw = bytearray()       # every byte off the wire
        self.received = bytearray()  # the data, telnet taken off
        self.options = []            # (verb, option) the caller was sent
        self._state = "data"
        self._verb = 0
        self.closed = False

    # -- the wire ---------------------------------------------------------

    def send(self, data, timeout=10.0):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        view = memoryview(data)
        deadline = time.monotonic() + timeout
        while view:
            try:
                view = view[self.sock.send(view):]
            except BlockingIOError:
                if not self._read_some(0.01) and time.monotonic() > deadline:
                    raise AssertionError("the door took no more input")

    def _answer(self, verb, option):
        # A client's answers: echo, SGA and binary from the server; binary ours too.
        if verb == WILL:
            self.send(bytes([IAC, DO if option in (ECHO, SGA, BINARY) else DONT, option]))
        elif verb == DO:
            self.send(bytes([IAC, WILL if option == BINARY else WONT, option]))

    def _decode(self, data):
        out = bytearray()
        for b in data:
            if self._state == "data":
                if b == IAC:
                    self._state = "iac"
                else:
                    out.append(b)
            elif self._state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self._state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self._verb, self._state = b, "option"
                elif b == SB:
                    self._state = "sb"
                else:
                    self._state = "data"
            elif self._state == "option":
                self.options.append((self._verb, b))
                self._state = "data"
                if self._verb in (WILL, DO) and (self._verb, b) not in self.options[:-1]:
                    self._answer(self._verb, b)
            elif self._state == "sb":
                if b == IAC:
                    self._state = "sb-iac"
            elif self._state == "sb-iac":
                self._state = "data" if b == SE else "sb"
        return bytes(out)

    def _read_some(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return False
        readable, _, _ = select.select([self.sock], [], [], timeout)
        if not readable:
            return False
        try:
            data = self.sock.recv(65536)
        except (BlockingIOError, ConnectionResetError):
            return False
        if not data:
            return False
        self.raw += data
        text = self._decode(data)
        self.received += text
        self.stream.feed(self._text_decoder.decode(text))
        if self.screen.replies:
            answer = "".join(self.screen.replies)
            self.screen.replies.clear()
            self.send(answer)
        return True

    def pump(self, timeout=0.05):
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            self._read_some(left)

    def drain(self, quiet=0.3, timeout=10.0):
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() < deadline:
            if self._read_some(0.05):
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                return
        raise AssertionError("the door never fell silent")

    def wait_for(self, needle, timeout=10.0):
        deadline = time.monotonic() + timeout
        while needle not in self.text():
            if time.monotonic() > deadline:
                raise AssertionError(
                    f"{needle!r} never reached the caller; the screen shows:\n{self.text()}")
            self._read_some(0.05)
        return self.text()

    def wait_for_data(self, needle, timeout=10.0):
        deadline = time.monotonic() + timeout
        while needle not in self.received:
            if time.monotonic() > deadline:
                raise AssertionError(f"{needle!r} never arrived")
            self._read_some(0.05)

    def hang_up(self):
        if not self.closed:
            self.sock.close()
            self.closed = True

    # -- the screen -------------------------------------------------------

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, row):
        return self.screen.display[row - 1]

    @property
    def requests(self):
        return self.screen.requests
