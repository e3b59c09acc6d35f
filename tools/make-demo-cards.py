#!/usr/bin/env python3
"""Writes assets/card.dat, the demo card file: a few cards of made-up people and
companies in every layout, byte for byte in the 288-byte card record, and the
display file attached to one of them.

Record: border, background and text colour and layout as little-endian int16;
name 30, title 30, street 40, city/state/zip 40, phone 10, fax 10, company 30,
slogan 70, attachment 12 as CP437 text filled with blanks; the day the card
was entered as a little-endian double holding its Julian Day Number.

Usage: tools/make-demo-cards.py [assets-folder]
"""

import datetime
import os
import struct
import sys

RECORD_LENGTH = 288
FIELDS = [("name", 30), ("title", 30), ("street", 40), ("city", 40), ("phone", 10),
          ("fax", 10), ("company", 30), ("slogan", 70), ("attachment", 12)]

# The attached display file, named as an upload at 09:15:30 in June is.
ATTACHED_SCREEN = "09153006.CCC"

# Phone numbers are from the range kept for fiction. The texts are stored in the
# proper case that the preview of a newly entered card leaves them in.
CARDS = [
    dict(layout=1, fore=15, back=4, border=12, entered=(1996, 3, 14),
         name="Marta Quellhorst", title="Master Potter", company="Quellhorst Pottery Works",
         street="14 Kiln Lane", city="Ashford Falls, Oregon 97999",
         phone="5035550142", fax="5035550143",
         slogan="Hand-thrown stoneware since 1979 - visitors welcome on Saturdays"),
    dict(layout=2, fore=0, back=7, border=15, entered=(1996, 5, 2),
         name="Desmond Arkwright", title="System Operator", company="The Lantern Room",
         street="Post Office Box 2210", city="Millbrook, Vermont 05999",
         phone="8025550117", fax="8025550118",
         slogan="A bulletin board with two nodes, doors and echomail all night"),
    dict(layout=3, fore=14, back=1, border=11, entered=(1996, 6, 21),
         name="Ingrid Solvang", title="Skipper", company="Northwind Charter Sails",
         street="Pier 9, Harbour Road", city="Port Elling, Maine 04999",
         phone="2075550160", fax="2075550161",
         slogan="Half-day and sunset sails for up to six guests"),
    dict(layout=1, fore=11, back=0, border=9, entered=(1996, 6, 21),
         name="Lena Farrow", title="Software Consultant", company="Farrow Data Systems",
         street="300 Ledger Street, Suite 4", city="Brightwater, Minnesota 55999",
         phone="6125550190", fax="6125550191",
         slogan="Point of sale, payroll and office networks - see my attached screen",
         attachment=ATTACHED_SCREEN),
    dict(layout=4, fore=15, back=5, border=13, entered=(1996, 9, 9),
         name="Theo Brandvold", title="Locksmith", company="Brandvold Lock & Key",
         street="82 Tumbler Avenue", city="Cedar Bend, Iowa 50999",
         phone="3195550133", fax="3195550134",
         slogan="Locked out? Call day or night, we come to you"),
    dict(layout=5, fore=0, back=3, border=11, entered=(1996, 10, 30),
         name="Rosalind Pike", title="Bookbinder", company="Pike & Quire Bindery",
         street="7 Vellum Court", city="Old Harwick, Massachusetts 01999",
         phone="4135550171", fax="4135550172",
         slogan="Family bibles and theses bound and restored by hand"),
    dict(layout=6, fore=14, back=0, border=6, entered=(1996, 12, 2),
         name="Augustin Mabry", title="Head Brewer", company="Copper Kettle Brewing",
         street="1150 Maltings Row", city="Fennimore, Wisconsin 53999",
         phone="6085550125", fax="6085550126",
         slogan="Small batches, big flavour: tours every Friday at six"),
    dict(layout=2, fore=10, back=0, border=2, entered=(1996, 12, 9),
         name="Otis Kemper", title="Proprietor", company="Kemper Radio Repair",
         street="46 Dial Street", city="Galena Springs, Kansas 66999",
         phone="3165550109", fax="3165550100",
         slogan="Tubes, transistors and modems mended since 1961"),
]


PROPER_CASE_FIELDS = ("name", "title", "company", "street", "city", "slogan")


def proper_case(text, width):
    """What the door's proper case makes of a field stored at `width`: each run
    of the letters A-Z starts with a capital, the rest small. A text shorter
    than the field ends in blanks, so the II/III/IV rule never applies to it."""
    out, inside = [], False
    for ch in text:
        if ("a" <= ch <= "z") or ("A" <= ch <= "Z"):
            out.append(ch.lower() if inside else ch.upper())
            inside = True
        else:
            out.append(ch)
            inside = False
    result = "".join(out)
    assert len(result) < width, "a full-width text would need the numeral rule"
    return result


def day_number(year, month, day):
    """The Julian Day Number of a date (1 January 1995 is 2449719)."""
    return datetime.date(year, month, day).toordinal() + 1721425


def encode_card(card):
    data = struct.pack("<4h", card["border"], card["back"], card["fore"], card["layout"])
    values = dict(card, attachment=card.get("attachment", "NONE"))
    widths = dict(FIELDS)
    for field in PROPER_CASE_FIELDS:
        values[field] = proper_case(values[field], widths[field])
    for field, width in FIELDS:
        text = values[field].encode("cp437")
        if len(text) > width:
            raise ValueError(f"{field} {values[field]!r} is longer than {width}")
        data += text.ljust(width, b" ")
    data += struct.pack("<d", float(day_number(*card["entered"])))
    assert len(data) == RECORD_LENGTH
    return data


def attached_screen():
    """An ANSI advertisement of 20 rows that ends without scrolling the screen."""
    esc = "\x1b["

    def at(row, column, text, colour):
        return f"{esc}{row};{column}H{esc}0;{colour}m{text}"

    width = 60
    left = 11
    out = []
    out.append(at(2, left, "╔" + "═" * (width - 2) + "╗", "1;36;44"))
    for row in range(3, 19):
        out.append(at(row, left, "║" + " " * (width - 2) + "║", "1;36;44"))
    out.append(at(19, left, "╚" + "═" * (width - 2) + "╝", "1;36;44"))
    lines = [
        (4, "F A R R O W   D A T A   S Y S T E M S", "1;33;44"),
        (5, "─" * 40, "0;36;44"),
        (7, "Point of sale terminals for small shops", "1;37;44"),
        (8, "Payroll that runs on the PC you already own", "1;37;44"),
        (9, "Your own bulletin board, set up in a weekend", "1;37;44"),
        (11, "Ask about a free first hour on site.", "0;37;44"),
        (13, "Lena Farrow  ·  (612)555-0190", "1;32;44"),
        (14, "300 Ledger Street, Suite 4, Brightwater", "0;32;44"),
        (16, "Thank you for looking at my card!", "1;35;44"),
    ]
    for row, text, colour in lines:
        out.append(at(row, left + (width - len(text)) // 2, text, colour))
    out.append(f"{esc}0m{esc}21;1H")
    return "".join(out).encode("cp437")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    os.makedirs(folder, exist_ok=True)
    layouts = {card["layout"] for card in CARDS}
    assert layouts == set(range(1, 7)), "every layout shows in the demo"
    with open(os.path.join(folder, "card.dat"), "wb") as f:
        for card in CARDS:
            f.write(encode_card(card))
    with open(os.path.join(folder, ATTACHED_SCREEN), "wb") as f:
        f.write(attached_screen())


if __name__ == "__main__":
    main()
