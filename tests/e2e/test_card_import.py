"""nexal IMPORT as a sysop or cron runs it: a folder of packets taken in,
killed at random moments and run again without losing or doubling a card."""

import os
import random
import signal
import subprocess
import time

import pytest

from cards import RECORD
from conftest import BINARY
from exchange import packet, record

PACKETS = 200
# Every 25th packet holds a card that no board could have written.
BAD_EVERY = 25


def lay_inbound(folder):
    """200 packets of two cards each; returns the records the good ones become."""
    inbound = folder / "inbound"
    inbound.mkdir(parents=True)
    wanted = []
    for n in range(PACKETS):
        cards = [{"name": f"Card {n} a", "entered_on": 2450000 + n},
                 {"name": f"Card {n} b", "company": f"Firm {n}"}]
        if n % BAD_EVERY == BAD_EVERY - 1:
            cards[1]["layout"] = 9
        else:
            wanted += [record(**fields) for fields in cards]
        (inbound / f"{n:08d}.CMP").write_bytes(packet(*cards))
    return wanted


def records(path):
    data = path.read_bytes() if path.exists() else b""
    assert len(data) % RECORD == 0, f"card.dat is {len(data)} bytes"
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def where_packets_are(folder):
    places = {}
    for place in ["inbound", "inbound/imported", "inbound/bad"]:
        for path in (folder / place).glob("*.CMP*"):
            places.setdefault(path.name, []).append(place)
    return places


def run_import(folder):
    return subprocess.run([str(BINARY), "IMPORT", "inbound"], cwd=folder, capture_output=True,
                          text=True, timeout=300)


@pytest.fixture
def started(spawned):
    """Imports started in the background, killed with their process groups at the end."""
    return lambda folder: spawned([str(BINARY), "IMPORT", "inbound"], cwd=folder)


def test_an_import_killed_at_random_moments_loses_and_doubles_nothing(tmp_path, started):
    # One whole run shows how long an import of the folder takes here.
    whole = tmp_path / "whole"
    wanted = lay_inbound(whole)
    began = time.monotonic()
    done = run_import(whole)
    took = time.monotonic() - began
    print(f"one import of {PACKETS} packets took {took:.2f} s")
    assert done.returncode == 1, done.stderr
    assert records(whole / "card.dat") == wanted
    assert done.stdout.splitlines()[-1] == \
        f"total: files {PACKETS}, imported {len(wanted)}, duplicates 0, bad {PACKETS // BAD_EVERY}"

    rng = random.Random(12)
    by_packet = {f"{n:08d}.CMP": [record(name=f"Card {n} a", entered_on=2450000 + n),
                                  record(name=f"Card {n} b", company=f"Firm {n}")]
                 for n in range(PACKETS)}
    killed_midway = 0
    for round_number in range(20):
        folder = tmp_path / f"round{round_number}"
        lay_inbound(folder)
        process = started(folder)
        time.sleep(rng.uniform(0, took))
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()

        # After the kill: no file lost, no card twice, and every file moved
        # on to imported/ has all its cards in card.dat.
        places = where_packets_are(folder)
        assert sorted(places) == sorted(by_packet), f"round {round_number}"
        assert all(len(found) == 1 for found in places.values()), places
        stored = records(folder / "card.dat")
        assert len(stored) == len(set(stored)), f"round {round_number}: a card twice"
        assert set(stored) <= set(wanted)
        for name, found in places.items():
            if found == ["inbound/imported"]:
                assert set(by_packet[name]) <= set(stored), f"round {round_number}: {name}"
        if 0 < len(stored) < len(wanted):
            killed_midway += 1

        again = run_import(folder)
        assert again.returncode in (0, 1), again.stderr
        # The cards stored before, then the rest in the order of the packets.
        assert records(folder / "card.dat") == \
            stored + [card for card in wanted if card not in set(stored)], f"round {round_number}"
        places = where_packets_are(folder)
        assert sorted(places) == sorted(by_packet)
        for name, found in places.items():
            n = int(name[:8])
            assert found == ["inbound/bad" if n % BAD_EVERY == BAD_EVERY - 1
                             else "inbound/imported"], name
    print(f"{killed_midway} of 20 kills came part way through card.dat")


@pytest.mark.parametrize("paths", [["inbound", "inbound"], ["inbound/a.CMP", "inbound/A.cmp"],
                                   ["inbound", "./inbound/a.CMP"]], ids=" ".join)
def test_a_file_named_twice_is_taken_in_once(tmp_path, paths):
    inbound = tmp_path / "inbound"
    inbound.mkdir()
    (inbound / "a.CMP").write_bytes(packet({"name": "Ann Able"}))
    done = subprocess.run([str(BINARY), "IMPORT", *paths], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60)
    first = "inbound/a.CMP" if paths[0] == "inbound" else paths[0]
    assert (done.returncode, done.stdout, done.stderr) == (
        0, f"{first}: imported 1, duplicates 0\n"
           "total: files 1, imported 1, duplicates 0, bad 0\n", "")
    assert records(tmp_path / "card.dat") == [record(name="Ann Able")]
    assert [p.name for p in (inbound / "imported").iterdir()] == ["a.CMP"]


def test_exit_statuses_output_and_the_log(tmp_path):
    inbound = tmp_path / "inbound"
    inbound.mkdir()
    (inbound / "10050012.CMP").write_bytes(packet({"name": "Ann Able"}))
    done = run_import(tmp_path)
    assert (done.returncode, done.stdout, done.stderr) == (
        0, "inbound/10050012.CMP: imported 1, duplicates 0\n"
           "total: files 1, imported 1, duplicates 0, bad 0\n", "")

    (inbound / "10050012.CMP").write_bytes(packet({"name": "Ann Able"}, {"name": "B\x07b"}))
    done = run_import(tmp_path)
    problem = "card 2: name holds control byte 7 at column 2"
    assert (done.returncode, done.stdout) == (
        1, f"inbound/10050012.CMP: bad, {problem}, moved to inbound/bad/10050012.CMP\n"
           "total: files 1, imported 0, duplicates 0, bad 1\n")
    log = (tmp_path / "IMPORT.LOG").read_bytes()
    assert log.endswith(f" inbound/10050012.CMP {problem}\r\n".encode())
    assert records(tmp_path / "card.dat") == [record(name="Ann Able")]

    done = subprocess.run([str(BINARY), "IMPORT", "outbound"], cwd=tmp_path,
                          capture_output=True, text=True, timeout=60)
    assert (done.returncode, done.stdout, done.stderr) == (
        2, "", "nexal IMPORT: outbound: no such file or folder\n")
