"""A sysop installs nexal with `make install`, makes a door folder with the
installed program, tries it as the sysop and as a board would start it, and
takes it away again with `make uninstall`."""

import shlex
import shutil
import stat

import pytest

from conftest import SOURCE, make, run_to_the_menu_and_out
from test_setup_folder import SCREENS, SCRIPTS, set_up_new_folder

SAMPLES = SCREENS + SCRIPTS


def installed_tree(root):
    """Every file under `root` with its mode."""
    return {str(path.relative_to(root)): stat.S_IMODE(path.stat().st_mode)
            for path in sorted(root.rglob("*")) if path.is_file()}


@pytest.fixture(scope="module")
def root(tmp_path_factory):
    root = tmp_path_factory.mktemp("root")
    make("install", f"DESTDIR={root}", "PREFIX=/usr")
    return root


def test_the_tree_make_install_lays_out(root):
    assert installed_tree(root) == {
        "usr/bin/nexal": 0o755,
        **{f"usr/share/nexal/{name}": 0o755 if name in SCRIPTS else 0o644 for name in SAMPLES},
        "usr/share/man/man1/nexal.1": 0o644,
        "usr/share/doc/nexal/README.md": 0o644,
    }
    for name in SAMPLES:
        assert (root / "usr/share/nexal" / name).read_bytes() == (SOURCE / "assets" / name).read_bytes()
    assert (root / "usr/share/man/man1/nexal.1").read_bytes() == (SOURCE / "man/nexal.1").read_bytes()
    assert (root / "usr/share/doc/nexal/README.md").read_bytes() == (SOURCE / "README.md").read_bytes()


def test_a_folder_from_the_installed_samples_runs_locally_and_for_a_board(root, tmp_path, tmux):
    program = root / "usr/bin/nexal"
    door = tmp_path / "srv" / "bbs" / "cards"
    set_up_new_folder(program, door, root / "usr/share/nexal")

    status = run_to_the_menu_and_out(tmux, f"{shlex.quote(str(program))} LOCAL", door)
    assert status.startswith("1 (LOCAL) SysOp ")

    # The example configuration names DOOR.SYS in the folder: a board writes it there.
    shutil.copy(SOURCE / "tests/data/dropfiles/renegade/DOOR.SYS", door / "DOOR.SYS")
    status = run_to_the_menu_and_out(tmux, f"{shlex.quote(str(program))} node1.cfg", door)
    assert status.startswith("6 (LOCAL) Sam Caller ")


def test_make_uninstall_takes_every_file_away(tmp_path):
    make("install", f"DESTDIR={tmp_path}", "PREFIX=/opt/nexal")
    assert "opt/nexal/bin/nexal" in installed_tree(tmp_path)
    make("uninstall", f"DESTDIR={tmp_path}", "PREFIX=/opt/nexal")
    assert installed_tree(tmp_path) == {}
    # The folders install made go too; the program's own folder stays.
    share = tmp_path / "opt/nexal/share"
    for folder in ("nexal", "doc/nexal", "man/man1", "doc"):
        assert not (share / folder).exists(), folder
    assert (tmp_path / "opt/nexal/bin").is_dir()


def test_make_uninstall_leaves_the_sysops_own_files_and_folders(tmp_path):
    share = tmp_path / "usr/local/share"
    # Folders that were there before install, as on most systems.
    (share / "man/man1").mkdir(parents=True)
    (share / "doc").mkdir()
    make("install", f"DESTDIR={tmp_path}", "PREFIX=/usr/local")
    (share / "nexal/3.ans").write_bytes(b"the sysop's own screen")
    (share / "nexal/old").mkdir()
    (share / "nexal/old/1.ans").write_bytes(b"an older screen")

    make("uninstall", f"DESTDIR={tmp_path}", "PREFIX=/usr/local")
    assert installed_tree(tmp_path) == {
        "usr/local/share/nexal/3.ans": 0o644,
        "usr/local/share/nexal/old/1.ans": 0o644,
    }
    assert (share / "nexal/3.ans").read_bytes() == b"the sysop's own screen"
    assert not (share / "doc/nexal").exists()
    assert (share / "man/man1").is_dir() and (share / "doc").is_dir()
