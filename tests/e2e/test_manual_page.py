"""The manual page, as `man` shows it to a sysop: rendered without a warning,
naming every form of the command line and every part a sysop looks for."""

import os
import subprocess

from conftest import PROJECT_VERSION, SOURCE

FORMS = ["nexal config", "nexal dropfile", "nexal LOCAL", "nexal DELETE", "nexal WATCH [n]",
         "nexal IMPORT [path ...]", "nexal SETUP folder", "nexal --help", "nexal --version"]
KEYWORDS = ["/FD", "/TELNET", "/UTF8", "%IRQ%", "PHASE1", "PHASE3", "LOCAL"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "KEYWORDS", "CONFIGURATION FILE",
            "THE DOOR'S FOLDER", "FILES", "ENVIRONMENT", "SIGNALS", "EXIT STATUS", "DIAGNOSTICS",
            "EXAMPLES", "SEE ALSO"]
EXAMPLES = ["door32.sys", "node1.cfg /FD", "nexal /srv/bbs/drop/node1/DOOR32.SYS /FD",
            "COM1=/dev/ttyUSB0 nexal", "socat TCP-LISTEN:2323", "telnet 127.0.0.1 2323"]


def test_renders_without_warnings_and_names_every_form():
    env = {**os.environ, "MANWIDTH": "80", "LANG": "C.UTF-8", "MAN_KEEP_FORMATTING": ""}
    done = subprocess.run(["man", "-l", "--warnings", str(SOURCE / "man" / "nexal.1")],
                          env=env, capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stderr) == (0, "")
    page = done.stdout
    lines = page.split("\n")
    for section in SECTIONS:
        assert section in lines, section
    for text in FORMS + KEYWORDS + EXAMPLES + ["COM1, COM2", "SIGHUP", "SIGTERM", "143",
                                               "NEXAL.LOG", "SESSION node=1", "IMPORT files="]:
        assert text in page, text
    assert max(len(line) for line in lines) <= 80
    # The footer names the version the program reports.
    assert f"Nexal Business Cards {PROJECT_VERSION}" in page.rstrip().split("\n")[-1]
