"""The layers run one way: a file includes headers only from its own room or from a
room below it. Every folder of src/ is a room in this list, lowest first; a new folder
takes its place here before it can hold code."""

import pathlib
import re

import pytest

from conftest import SOURCE

# The door kit (namespace tessaly), then this door (namespace nexal). Inside the
# platform the conventions come first, so every platform room may use them.
ROOMS = [
    "tessaly/platform/conventions",
    "tessaly/platform/processes",
    "tessaly/platform/files",
    "tessaly/platform/time",
    "tessaly/platform/local_screen",
    "tessaly/platform/line",
    "tessaly/platform/consoles",
    "tessaly/platform/terminal",
    "tessaly/dropfiles",
    "tessaly/session",
    "tessaly/screen",
    "tessaly/door",
    "nexal/cards/store",
    "nexal/cards/exchange",
    "nexal/cards/menus",
    "nexal/commands",
]
# The test doubles stand beside the platform, for tests only: no room of the program uses them.
DOUBLES = "tessaly/platform/doubles"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def room_of(relative):
    """The room a path under src/ lies in, or None."""
    folder = relative.rsplit("/", 1)[0] if "/" in relative else ""
    return folder if folder in ROOMS or folder == DOUBLES else None


def arrows_back_up(src):
    """Every include that goes up a layer or out of the rooms, as 'file: why' lines."""
    problems = []
    for path in sorted(p for p in src.rglob("*") if p.suffix in (".cpp", ".hpp", ".h")):
        relative = path.relative_to(src).as_posix()
        room = room_of(relative)
        if room is None:
            problems.append(f"{relative}: lies in no room of the layers")
            continue
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = room_of(name)
            if target is None:
                problems.append(f"{relative}: includes {name}, which lies in no room")
            elif target == DOUBLES:
                if room != DOUBLES:
                    problems.append(f"{relative}: includes the test double {name}")
            elif room != DOUBLES and ROOMS.index(target) > ROOMS.index(room):
                problems.append(f"{relative}: includes {name}, a room above its own")
    return problems


def test_every_include_of_the_program_points_down_or_sideways():
    assert arrows_back_up(SOURCE / "src") == []


def write(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


@pytest.mark.parametrize("files, found", [
    # Down, sideways, and any room to the conventions: allowed.
    ({"tessaly/door/a.cpp": '#include "tessaly/door/b.hpp"\n#include "tessaly/screen/c.hpp"\n',
      "tessaly/platform/line/d.cpp": '#include "tessaly/platform/conventions/text.hpp"\n'
                                     '#include "tessaly/platform/processes/environment.hpp"\n',
      "tessaly/platform/doubles/e.hpp": '#include "tessaly/platform/terminal/f.hpp"\n',
      "nexal/commands/main.cpp": '#include "nexal/cards/menus/main_menu.hpp"\n'},
     []),
    # Up a layer, up inside the platform, up inside the cards.
    ({"tessaly/screen/a.cpp": '#include "tessaly/door/input_loop.hpp"\n'},
     ["tessaly/screen/a.cpp: includes tessaly/door/input_loop.hpp, a room above its own"]),
    ({"tessaly/platform/files/a.cpp": '#include "tessaly/platform/time/clock.hpp"\n'},
     ["tessaly/platform/files/a.cpp: includes tessaly/platform/time/clock.hpp, a room above its own"]),
    ({"tessaly/door/a.hpp": '  #  include "nexal/cards/store/card_file.hpp"\n'},
     ["tessaly/door/a.hpp: includes nexal/cards/store/card_file.hpp, a room above its own"]),
    ({"nexal/cards/store/a.cpp": '#include "nexal/commands/usage.hpp"\n'},
     ["nexal/cards/store/a.cpp: includes nexal/commands/usage.hpp, a room above its own"]),
    # The doubles belong to the tests; folders outside the list are no room.
    ({"tessaly/door/a.cpp": '#include "tessaly/platform/doubles/virtual_clock.hpp"\n'},
     ["tessaly/door/a.cpp: includes the test double tessaly/platform/doubles/virtual_clock.hpp"]),
    ({"tessaly/platform/a.cpp": "", "tessaly/platform/new_room/b.hpp": ""},
     ["tessaly/platform/a.cpp: lies in no room of the layers",
      "tessaly/platform/new_room/b.hpp: lies in no room of the layers"]),
    ({"tessaly/door/a.cpp": '#include "platform/text.hpp"\n'},
     ["tessaly/door/a.cpp: includes platform/text.hpp, which lies in no room"]),
], ids=["down_and_sideways", "screen_to_door", "files_to_time", "door_to_cards",
        "cards_to_commands", "double_in_the_program", "no_room", "old_path"])
def test_the_check_tells_an_arrow_back_up(tmp_path, files, found):
    write(tmp_path, files)
    assert arrows_back_up(tmp_path) == found
