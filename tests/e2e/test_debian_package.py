"""A packager runs `make deb`: a Debian package with the program, the samples,
the manual page and the documents, depending on the libraries it links, built
without leaving anything in the source tree."""

import re
import subprocess

from conftest import PROJECT_VERSION, SOURCE, make
from test_setup_folder import SCREENS, SCRIPTS


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=120,
                          **options).stdout


def source_status():
    """What git sees changed in the source tree; nothing to compare outside a checkout."""
    done = subprocess.run(["git", "-C", str(SOURCE), "status", "--porcelain", "--ignored=no"],
                          capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else None


def test_make_deb(tmp_path):
    before = source_status()
    out = make("deb")
    arch = run("dpkg", "--print-architecture").strip()
    deb = SOURCE / "build-deb" / f"nexal_{PROJECT_VERSION}_{arch}.deb"
    assert out.splitlines()[-1] == str(deb)
    assert source_status() == before

    files = {line.split()[-1] for line in run("dpkg-deb", "--contents", str(deb)).splitlines()
             if line.startswith("-")}
    assert files == {
        "./usr/bin/nexal",
        *(f"./usr/share/nexal/{name}" for name in SCREENS + SCRIPTS),
        "./usr/share/man/man1/nexal.1.gz",
        "./usr/share/doc/nexal/README.md.gz",
        "./usr/share/doc/nexal/changelog.gz",
        "./usr/share/doc/nexal/copyright",
    }

    info = run("dpkg-deb", "--info", str(deb))
    fields = dict(re.findall(r"^ (\w[\w-]*): (.*)$", info, re.MULTILINE))
    assert (fields["Package"], fields["Version"], fields["Architecture"]) == (
        "nexal", PROJECT_VERSION, arch)
    depends = {item.split()[0] for item in fields["Depends"].split(", ")}
    assert {"libncursesw6", "libtelnet2"} <= depends

    root = tmp_path / "root"
    run("dpkg-deb", "-x", str(deb), str(root))
    assert run(str(root / "usr/bin/nexal"), "--version") == f"Nexal Business Cards {PROJECT_VERSION}\n"
    # The packaged program finds its samples in /usr/share/nexal of its own tree.
    run(str(root / "usr/bin/nexal"), "SETUP", str(tmp_path / "door"))
    assert (tmp_path / "door" / "1.ans").read_bytes() == (root / "usr/share/nexal/1.ans").read_bytes()
