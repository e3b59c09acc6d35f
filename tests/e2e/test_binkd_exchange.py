"""Two boards swap a card through a real FTN mailer: board A's caller enters a
card with PHASE3, A's binkd sends the packet as a file attach, board B's binkd
drops it in B's inbound, binkd's exec hook runs nexal IMPORT, which takes it
in, and B's caller sees it.
Both mailers run on loopback ports and are killed however the test ends."""

import os
import shlex
import shutil
import socket
import subprocess
import time

import pytest

from cards import read_cards
from conftest import BINARY, SOURCE
from test_card_directory import browse_to_card, enter_card

BINKD = shutil.which("binkd") or "/usr/sbin/binkd"
# Board A is 2:5020/1, board B 2:5020/2; B's outbound file for A's mail is
# named by net and node in hex: 5020 is 139c.
FLO_TO_B = "139c0002.flo"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def binkd_config(root, address, own_port, link, link_host):
    """One board's binkd: its address, folders under `root` and its one link."""
    for folder in ["outb", "inbound", "unsecure"]:
        (root / folder).mkdir(parents=True, exist_ok=True)
    config = root / "binkd.cfg"
    config.write_text(f"""\
domain fidonet {root}/outb 2
address {address}@fidonet
sysname "{address}"
sysop "Sysop"
location "Loopback"
nodeinfo TCP,BINKP
iport {own_port}
oport {own_port}
bindaddr 127.0.0.1
log {root}/binkd.log
loglevel 4
pid-file {root}/binkd.pid
inbound {root}/inbound
inbound-nonsecure {root}/unsecure
node {link}@fidonet {link_host} secret
""")
    return config


@pytest.fixture
def mailers(spawned):
    """binkd processes, killed with their process groups at the end."""
    return lambda *args: spawned([BINKD, *args])


def test_a_card_entered_on_board_a_reaches_board_b(tmp_path, tmux, mailers):
    if not os.path.exists(BINKD):
        pytest.fail("binkd is needed: make test installs it")
    door_a, door_b = tmp_path / "a" / "door", tmp_path / "b" / "door"
    for door in (door_a, door_b):
        door.mkdir(parents=True)
        subprocess.run([str(SOURCE / "tools" / "lay-demo"), str(door)], check=True)
    mailer_a, mailer_b = tmp_path / "a" / "ftn", tmp_path / "b" / "ftn"
    port_b = free_port()
    config_a = binkd_config(mailer_a, "2:5020/1", free_port(), "2:5020/2",
                            f"127.0.0.1:{port_b}")
    # B's mailer drops what A sends straight into the inbound folder of B's door.
    config_b = binkd_config(mailer_b, "2:5020/2", port_b, "2:5020/1", "-")
    config_b.write_text(config_b.read_text().replace(f"inbound {mailer_b}/inbound",
                                                     f"inbound {door_b}/inbound"))
    (door_b / "inbound").mkdir()
    # After a session that brought a packet, binkd runs the import, as the README sets it up.
    hook = door_b / "import-cards"
    hook.write_text(f"#!/bin/sh\ncd {shlex.quote(str(door_b))} && "
                    f"{shlex.quote(str(BINARY))} IMPORT inbound > import.out 2>&1\n"
                    "echo $? > import.status.new && mv import.status.new import.status\n")
    hook.chmod(0o755)
    with config_b.open("a") as config:
        config.write(f'exec "{hook}" {door_b}/inbound/*.[Cc][Mm][Pp]\n')

    # A caller on board A enters a card; PHASE3 writes its packet.
    pane = tmux(f"{shlex.quote(str(BINARY))} LOCAL PHASE3", door_a)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    enter_card(pane)
    pane.send("5")
    assert pane.dead_status() == 0
    packets = sorted(door_a.glob("*.CMP"))
    assert len(packets) == 1
    sent = packets[0].read_bytes()

    # The packet goes to A's outgoing folder and is attached for B ("^": the
    # mailer deletes it once sent).
    outgoing = door_a / "outgoing"
    outgoing.mkdir()
    packet = outgoing / packets[0].name
    packets[0].rename(packet)
    (mailer_a / "outb" / FLO_TO_B).write_text(f"^{packet}\n")

    mailers("-s", str(config_b))
    deadline = time.monotonic() + 10
    while not (mailer_b / "binkd.pid").exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    # A calls B once and quits when its queue for B is empty.
    poll = mailers("-p", "-P", "2:5020/2", str(config_a))
    try:
        poll.wait(timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail("A's mailer did not finish; its log:\n" +
                    (mailer_a / "binkd.log").read_text(errors="replace"))
    assert not packet.exists()
    status = door_b / "import.status"
    deadline = time.monotonic() + 30
    while not status.exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    assert status.exists(), (mailer_b / "binkd.log").read_text(errors="replace")
    assert status.read_text() == "0\n"
    assert (door_b / "import.out").read_text() == (
        f"inbound/{packet.name}: imported 1, duplicates 0\n"
        "total: files 1, imported 1, duplicates 0, bad 0\n")
    cards = read_cards(door_b / "card.dat")
    assert cards[:-1] == read_cards(door_a / "card.dat")[:-1]  # the same demo cards
    assert cards[-1] == read_cards(door_a / "card.dat")[-1]
    assert (door_b / "inbound" / "imported" / packet.name).read_bytes() == sent

    # A caller on board B browses to the last card and sees it.
    pane = tmux(f"{shlex.quote(str(BINARY))} LOCAL", door_b)
    pane.wait_for("Press (ENTER) to Continue")
    pane.send("Enter")
    pane.wait_for("Press 1 to 5")
    screen = browse_to_card(pane, len(cards), len(cards))
    assert "Jane Q. Doe Iii" in screen and "Acme Widgets" in screen
    pane.send("5")
    assert pane.dead_status() == 0
    # Nothing was exchanged onward by board B.
    assert not list(door_b.glob("*.CMP")) and not (door_b / "card.tmp").exists()
