"""Exchange packets as a board's door writes them with PHASE3: fourteen "+"
lines per card, ending CR LF."""

import struct

from cards import RECORD

TEXT_WIDTHS = [30, 30, 40, 40, 10, 10, 30, 70, 12]


def number(n):
    return f" {n}" if n >= 0 else str(n)


def packet_lines(name, company="Acme", entered_on=2450428, layout=1, colours=(11, 1, 14)):
    border, back, fore = colours
    texts = [name, "Sysop", "12 Elm Street", "Springfield", "5551234567", "5559876543",
             company, "Cards from afar", "NONE"]
    lines = [number(border), number(back), number(fore), number(layout)]
    lines += [text.ljust(width) for text, width in zip(texts, TEXT_WIDTHS)]
    lines.append(number(entered_on))
    return ["+" + line for line in lines]


def packet(*cards):
    """The bytes of a packet holding the cards, each given as packet_lines() keywords."""
    return b"".join((line + "\r\n").encode("cp437")
                    for fields in cards for line in packet_lines(**fields))


def record(name, company="Acme", entered_on=2450428, layout=1, colours=(11, 1, 14)):
    """The card.dat record the packet's card becomes."""
    data = bytearray(struct.pack("<4h", *colours[:1], colours[1], colours[2], layout))
    for text, width in zip([name, "Sysop", "12 Elm Street", "Springfield", "5551234567",
                            "5559876543", company, "Cards from afar", "NONE"], TEXT_WIDTHS):
        data += text.ljust(width).encode("cp437")
    data += struct.pack("<d", float(entered_on))
    assert len(data) == RECORD
    return bytes(data)
