#!/usr/bin/env python3
"""Writes the door's sample screens into assets/: the main menu (1.ans, 1.asc)
and the pictures of the six card layouts (2.ans, 2.asc).

The screens are drawn on a grid of cells (character, PC foreground, PC
background) and written two ways: .ans as CP437 with ESC[ cursor positions and
colours, .asc as plain ASCII text with CR LF line ends. Nothing is drawn on
column 80 or below row 23, so neither a PC console (which wraps as soon as
column 80 is written) nor a caller's 24-row terminal ever scrolls.

Usage: tools/make-screens.py [assets-folder]
"""

import os
import sys

ROWS = 23
COLUMNS = 79  # column 80 stays empty on purpose

# PC colour numbers to ANSI colour digits.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# What a character of the ANSI picture becomes in the plain one.
PLAIN = {
    "─": "-", "═": "=", "│": "|", "║": "|",
    "┌": "+", "┐": "+", "└": "+", "┘": "+", "├": "+", "┤": "+",
    "╔": "+", "╗": "+", "╚": "+", "╝": "+", "╡": "+", "╞": "+",
    "█": "#", "▀": "#", "▄": "#", "░": " ", "▒": " ", "▓": "#",
    "■": "*", "«": "<", "»": ">", "·": ".",
}


class Canvas:
    def __init__(self):
        self.cells = [[(" ", 7, 0) for _ in range(COLUMNS)] for _ in range(ROWS)]

    def put(self, row, column, text, fore=7, back=0):
        """Writes text from (row, column), both 1-based; the text must fit."""
        for i, ch in enumerate(text):
            c = column + i
            if not (1 <= row <= ROWS and 1 <= c <= COLUMNS):
                raise ValueError(f"{text!r} leaves the screen at {row},{c}")
            self.cells[row - 1][c - 1] = (ch, fore, back)

    def fill(self, row, column, width, back, fore=7, ch=" "):
        self.put(row, column, ch * width, fore, back)

    def centre(self, row, text, fore=7, back=0, left=1, width=COLUMNS):
        self.put(row, left + (width - len(text)) // 2, text, fore, back)

    def box(self, top, left, bottom, right, fore, back=0, double=False):
        h, v, corners = ("═", "║", "╔╗╚╝") if double else ("─", "│", "┌┐└┘")
        self.put(top, left, corners[0] + h * (right - left - 1) + corners[1], fore, back)
        for row in range(top + 1, bottom):
            self.put(row, left, v, fore, back)
            self.put(row, right, v, fore, back)
        self.put(bottom, left, corners[2] + h * (right - left - 1) + corners[3], fore, back)

    def ansi(self):
        out = []
        for r, row in enumerate(self.cells, start=1):
            last = max((i for i, (ch, _, back) in enumerate(row) if ch != " " or back != 0),
                       default=-1)
            if last < 0:
                continue
            first = min(i for i, (ch, _, back) in enumerate(row) if ch != " " or back != 0)
            out.append(f"\x1b[{r};{first + 1}H")
            colour = None
            for ch, fore, back in row[first : last + 1]:
                if ch == " " and colour is not None and colour[1] == back:
                    fore = colour[0]  # a blank shows only its background
                if (fore, back) != colour:
                    bright = "1;" if fore > 7 else ""
                    out.append(f"\x1b[0;{bright}3{PC_TO_ANSI[fore & 7]};4{PC_TO_ANSI[back & 7]}m")
                    colour = (fore, back)
                out.append(ch)
        out.append("\x1b[0m")
        return "".join(out).encode("cp437")

    def plain_lines(self, keep_blank_end=False):
        lines = []
        for row in self.cells:
            text = "".join(PLAIN.get(ch, ch) for ch, _, _ in row).rstrip()
            text.encode("ascii")  # the plain screens are pure ASCII
            lines.append(text)
        while lines and not lines[-1] and not keep_blank_end:
            lines.pop()
        return lines


# ---------------------------------------------------------------- main menu

FONT = {
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "X": ["#   #", " # # ", "  #  ", " # # ", "#   #"],
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
}

MENU_CHOICES = [
    ("1", "Browse the cards, from any card number"),
    ("2", "The cards entered since your last look"),
    ("3", "Search every card for a word"),
    ("4", "Enter a business card of your own"),
    ("5", "Leave the card directory"),
]


def draw_logo(c, top):
    word = "NEXAL"
    width = len(word) * 12 - 2  # each pixel two columns wide, two columns between letters
    left = 1 + (COLUMNS - width) // 2
    shades = [15, 11, 11, 3, 3]
    for line in range(5):
        for i, letter in enumerate(word):
            for p, pixel in enumerate(FONT[letter][line]):
                if pixel == "#":
                    c.put(top + line, left + i * 12 + 2 * p, "██", shades[line])


def main_menu(plain):
    c = Canvas()
    if plain:
        c.centre(1, "Nexal Business Cards", 15)
    else:
        # The caller's key is echoed at the top left corner, yellow on blue.
        c.fill(1, 1, COLUMNS, 1)
        c.put(1, 3, "« your choice", 11, 1)
        c.put(1, COLUMNS - 21, "Nexal Business Cards", 15, 1)
    draw_logo(c, 3)
    c.centre(8, "B U S I N E S S   C A R D S", 14)

    left, right = 14, 66
    c.box(10, left, 16, right, 9, double=True)
    for i, (key, text) in enumerate(MENU_CHOICES):
        row = 11 + i
        c.put(row, left + 4, "[", 8)
        c.put(row, left + 5, key, 14)
        c.put(row, left + 6, "]", 8)
        c.put(row, left + 9, text, 7 if key != "5" else 12)

    c.box(18, left, 21, right, 3)
    title = " Search by the first letter of a name "
    c.put(18, left + 3, "┤", 3)
    c.put(18, left + 4, title, 11)
    c.put(18, left + 4 + len(title), "├", 3)
    letters = [chr(ord("A") + i) for i in range(26)]
    for row, half in ((19, letters[:13]), (20, letters[13:])):
        c.centre(row, " ".join(half), 14, left=left, width=right - left + 1)

    if plain:
        c.put(23, 2, "Your choice (1-5, A-Z):", 15)
    else:
        c.centre(23, "Press 1 to 5, or a letter from A to Z", 8)
    return c


# ------------------------------------------------------------ card layouts

# Texts as they stand in the small pictures.
LABELS = {
    "name": "Name", "title": "Title", "company": "Company", "street": "Street",
    "city": "City/St/Zip", "slogan": "~ Slogan ~", "phone": "Phone:", "fax": "Fax  :",
}

# The six layouts as the door places them: (row, text, placement), in drawing
# order. A placement is ("zone", start, width), ("column", c) or ("centre",).
LAYOUTS = {
    1: [(7, "name", ("zone", 4, 30)), (8, "title", ("zone", 4, 30)),
        (8, "company", ("zone", 49, 30)), (13, "slogan", ("centre",)),
        (17, "street", ("zone", 4, 40)), (18, "city", ("zone", 4, 40)),
        (17, "phone", ("column", 50)), (18, "fax", ("column", 50))],
    2: [(7, "name", ("centre",)), (8, "title", ("centre",)), (10, "company", ("centre",)),
        (11, "phone", ("centre",)), (12, "fax", ("centre",)), (14, "street", ("centre",)),
        (15, "city", ("centre",)), (17, "slogan", ("centre",))],
    3: [(7, "slogan", ("centre",)), (9, "name", ("centre",)), (10, "title", ("centre",)),
        (10, "company", ("centre",)), (11, "street", ("centre",)), (12, "city", ("centre",)),
        (13, "phone", ("centre",)), (14, "fax", ("centre",)), (16, "company", ("centre",))],
    4: [(7, "phone", ("column", 5)), (7, "fax", ("column", 50)), (9, "name", ("centre",)),
        (10, "title", ("centre",)), (12, "slogan", ("centre",)),
        (16, "street", ("zone", 4, 40)), (17, "city", ("zone", 4, 40)),
        (17, "company", ("zone", 40, 30))],
    5: [(7, "street", ("zone", 4, 40)), (8, "city", ("zone", 4, 40)),
        (7, "phone", ("column", 55)), (8, "fax", ("column", 55)), (10, "name", ("centre",)),
        (11, "title", ("centre",)), (13, "company", ("centre",)), (16, "slogan", ("centre",))],
    6: [(8, "slogan", ("centre",)), (10, "street", ("zone", 4, 40)),
        (11, "city", ("zone", 4, 40)), (13, "name", ("centre",)), (14, "phone", ("centre",)),
        (15, "fax", ("centre",)), (17, "title", ("zone", 50, 30)),
        (17, "company", ("zone", 4, 40))],
}

# (fore, back, border) of each small card, to show off a few colour choices.
SAMPLE_COLOURS = {1: (15, 4, 12), 2: (0, 7, 15), 3: (14, 2, 10),
                  4: (15, 5, 13), 5: (0, 3, 11), 6: (14, 0, 9)}

CARD_ROWS = 8     # inside a small card
CARD_COLUMNS = 23
# The real card's inside: columns 3-78; its texts stand on rows 7-18.
REAL_LEFT, REAL_WIDTH = 3, 76
REAL_TOP, REAL_BOTTOM = 7, 18


def half_even(x):
    return int(round(x))  # Python rounds a half to the even neighbour, as the door does


def scaled_column(column):
    return half_even((column - REAL_LEFT) * CARD_COLUMNS / REAL_WIDTH)


def scaled_rows(rows):
    """The small card's rows for the real rows a layout uses, in order and apart."""
    rows = sorted(set(rows))
    span = REAL_BOTTOM - REAL_TOP
    small = [half_even((r - REAL_TOP) * (CARD_ROWS - 1) / span) for r in rows]
    for i in range(1, len(small)):
        small[i] = max(small[i], small[i - 1] + 1)
    small[-1] = min(small[-1], CARD_ROWS - 1)
    for i in range(len(small) - 2, -1, -1):
        small[i] = min(small[i], small[i + 1] - 1)
    assert small[0] >= 0, rows
    return dict(zip(rows, small))


def place(text, placement):
    kind = placement[0]
    if kind == "centre":
        return (CARD_COLUMNS - len(text)) // 2
    if kind == "column":
        return scaled_column(placement[1])
    start = scaled_column(placement[1])
    width = half_even(placement[2] * CARD_COLUMNS / REAL_WIDTH)
    return start + half_even((width - len(text)) / 2)


def small_card(c, layout, top, left):
    fore, back, border = SAMPLE_COLOURS[layout]
    bottom, right = top + CARD_ROWS + 1, left + CARD_COLUMNS + 1
    c.box(top, left, bottom, right, border)
    for row in range(top + 1, bottom):
        c.fill(row, left + 1, CARD_COLUMNS, back)
    # The shadow on blue, one column right and one row down.
    for row in range(top + 1, bottom + 1):
        c.fill(row, right + 1, 1, 1)
    c.fill(bottom + 1, left + 1, CARD_COLUMNS + 1, 1)
    c.put(top, left + 2, "┤", border)
    c.put(top, left + 3, f" Type {layout} ", 14)
    c.put(top, left + 11, "├", border)

    rows = scaled_rows(row for row, _, _ in LAYOUTS[layout])
    for row, what, placement in LAYOUTS[layout]:
        text = LABELS[what]
        column = place(text, placement)
        assert 0 <= column and column + len(text) <= CARD_COLUMNS, (layout, what)
        c.put(top + 1 + rows[row], left + 1 + column, text, fore, back)


def layouts_screen():
    c = Canvas()
    for i, layout in enumerate(range(1, 7)):
        top = 1 + (i // 3) * (CARD_ROWS + 3)
        left = 2 + (i % 3) * (CARD_COLUMNS + 3)
        small_card(c, layout, top, left)
    return c  # row 23 stays free for the type question


# ------------------------------------------------------------------ output

def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    os.makedirs(folder, exist_ok=True)

    write(folder, "1.ans", main_menu(plain=False).ansi())
    # The plain menu ends on its question, where the caller's key is echoed.
    write(folder, "1.asc",
          ("\r\n".join(main_menu(plain=True).plain_lines()) + " ").encode("ascii"))

    layouts = layouts_screen()
    write(folder, "2.ans", layouts.ansi())
    # The plain pictures end with a line end: the type question follows on the next line.
    write(folder, "2.asc",
          "".join(line + "\r\n" for line in layouts.plain_lines(True)[:22]).encode("ascii"))


if __name__ == "__main__":
    main()
