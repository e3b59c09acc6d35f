"""Exchange packets as a board's door writes them with PHASE3: fourteen "+"
lines per card, ending CR LF."""

import struct

from cards import FIELDS, RECORD

TEXT_WIDTHS = [width for _, _, width in FIELDS]


def number(n):
    return f" {n}" if n >= 0 else str(n)


def texts(name, company):
    """The card's nine texts, each as wide as its field."""
    values = [name, "Sysop", "12 Elm Street", "Springfield", "5551234567", "5559876543",
              company, "Cards from afar", "NONE"]
    return [text.ljust(width) for text, width in zip(values, TEXT_WIDTHS)]


def packet_lines(name, company="Acme", entered_on=2450428, layout=1, colours=(11, 1, 14)):
    border, back, fore = colours
    lines = [number(border), number(back), number(fore), number(layout)]
    lines += texts(name, company)
    lines.append(number(entered_on))
    return ["+" + line for line in lines]


def packet(*cards):
    """The bytes of a packet holding the cards, each given as packet_lines() keywords."""
    return b"".join((line + "\r\n").encode("cp437")
                    for fields in cards for line in packet_lines(**fields))


def record(name, company="Acme", entered_on=2450428, layout=1, colours=(11, 1, 14)):
    """The card.dat record the packet's card becomes."""
    data = bytearray(struct.pack("<4h", *colours, layout))
    for text in texts(name, company):
        data += text.encode("cp437")
    data += struct.pack("<d", float(entered_on))
    assert len(data) == RECORD
    return bytes(data)
