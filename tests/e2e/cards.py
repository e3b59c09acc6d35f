"""Reading card.dat as the door writes it: 288-byte records."""

import struct

RECORD = 288
FIELDS = [("Name", 8, 30), ("Title", 38, 30), ("Street", 68, 40), ("CityStateZip", 108, 40),
          ("Phone", 148, 10), ("Fax", 158, 10), ("Company", 168, 30), ("Slogan", 198, 70),
          ("Attachment", 268, 12)]


def read_cards(path):
    data = path.read_bytes()
    assert len(data) % RECORD == 0, f"card.dat is {len(data)} bytes"
    cards = []
    for n in range(len(data) // RECORD):
        record = data[n * RECORD:(n + 1) * RECORD]
        card = {name: record[at:at + width].decode("cp437") for name, at, width in FIELDS}
        card["BorderColor"], card["BackColor"], card["ForeColor"], card["CardType"] = \
            struct.unpack_from("<4h", record, 0)
        (card["EnteredOn"],) = struct.unpack_from("<d", record, 280)
        cards.append(card)
    return cards
