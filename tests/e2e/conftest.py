"""Shared set-up for end-to-end tests: the built binary, a scratch door folder, tmux."""

import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import uuid

import pytest

BINARY = pathlib.Path(os.environ.get("NEXAL_BINARY", "build/nexal")).resolve()
SOURCE = pathlib.Path(os.environ.get("NEXAL_SOURCE", ".")).resolve()
# The version the program reports, as the build gives it.
PROJECT_VERSION = re.search(r"project\(nexal VERSION ([0-9.]+)",
                            (SOURCE / "CMakeLists.txt").read_text()).group(1)


def snapshot(folder):
    """Every file under `folder`: its bytes and modification time."""
    return {str(path.relative_to(folder)): (path.read_bytes(), path.stat().st_mtime_ns)
            for path in sorted(folder.rglob("*")) if path.is_file()}


@pytest.fixture
def door_dir(tmp_path):
    """A door folder laid out like the demo one."""
    subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(tmp_path)], check=True)
    return tmp_path


class TmuxPane:
    """A sysop's terminal: one tmux pane of 80x25 running a command."""

    def __init__(self, command, cwd, width=80, height=25):
        self.name = "nexal-" + uuid.uuid4().hex[:8]
        self.socket = "nexal-e2e"
        # The shell records the program's exit status: tmux may keep an ended
        # program as a zombie for a while before it marks the pane dead.
        self.status_file = pathlib.Path(tempfile.gettempdir()) / (self.name + ".status")
        wrapped = f"{command}; echo $? > {shlex.quote(str(self.status_file))}"
        subprocess.run(
            ["tmux", "-L", self.socket, "new-session", "-d", "-s", self.name,
             "-x", str(width), "-y", str(height), "-c", str(cwd),
             "env", "TERM=xterm-256color", "sh", "-c", wrapped],
            check=True)
        subprocess.run(["tmux", "-L", self.socket, "set-option", "-t", self.name,
                        "remain-on-exit", "on"], check=True)

    def text(self):
        out = subprocess.run(
            ["tmux", "-L", self.socket, "capture-pane", "-p", "-t", self.name],
            check=True, capture_output=True, text=True)
        return out.stdout

    def send(self, *keys):
        subprocess.run(["tmux", "-L", self.socket, "send-keys", "-t", self.name, *keys],
                       check=True)

    def wait_for(self, needle, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.text()
            if needle in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError(f"{needle!r} never appeared; the pane shows:\n{self.text()}")

    def dead_status(self, timeout=10.0):
        """The exit status once the program in the pane has ended."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.status_file.exists():
                text = self.status_file.read_text().strip()
                if text:
                    return int(text)
            time.sleep(0.05)
        raise AssertionError("the program did not end; the pane shows:\n" + self.text())

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-session", "-t", self.name],
                       capture_output=True)
        self.status_file.unlink(missing_ok=True)


def run_to_the_menu_and_out(tmux, command, door_dir):
    """The opening screen's row 24, once the caller has left through the main menu."""
    pane = tmux(command, door_dir)
    screen = pane.wait_for("Press (ENTER) to Continue")
    # The frame can reach the pane in pieces on a busy machine: the status row may come last.
    deadline = time.monotonic() + 10
    while not screen.split("\n")[23].strip() and time.monotonic() < deadline:
        time.sleep(0.05)
        screen = pane.text()
    status = screen.split("\n")[23]
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    pane.send("5")
    assert pane.dead_status() == 0
    assert not (door_dir / "TESSALY.ERR").exists(), (door_dir / "TESSALY.ERR").read_text()
    return status


def make(*targets, timeout=900):
    """The source tree's Makefile, as a sysop or packager runs it, outside any outer make."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    done = subprocess.run(["make", "--no-print-directory", "-C", str(SOURCE), *targets], env=env, capture_output=True,
                          text=True, timeout=timeout)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    return done.stdout


@pytest.fixture
def tmux():
    if shutil.which("tmux") is None:
        pytest.fail("tmux is needed for the end-to-end tests")
    panes = []

    def start(command, cwd):
        pane = TmuxPane(command, cwd)
        panes.append(pane)
        return pane

    yield start
    for pane in panes:
        pane.close()


@pytest.fixture
def spawned():
    """Programs started in the background, each in its own process group,
    which is killed at the end however the test ended."""
    running = []

    def start(command, **options):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **options)
        running.append(process)
        return process

    yield start
    for process in running:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()
