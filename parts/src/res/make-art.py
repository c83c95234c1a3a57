#!/usr/bin/env python3
"""Draws the parts library's small pictures: the kind pictures (16 and 32 pixels), the check
boxes and the icon-column picture of the lists, the link cursor, the time bar's cursors and
the calendar's buttons. Writes the .bmp and .cur files beside this script; run it again
after changing a picture."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
TEAL = (0, 128, 128)          # the lists' mask colour
GREY, DARK = (192, 192, 192), (128, 128, 128)


class Picture:
    def __init__(self, size, background):
        self.size = size
        self.px = [[background] * size for _ in range(size)]

    def dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):          # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0)) or 1
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(self.size):
            for x in range(self.size):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def doubled(self):
        big = Picture(self.size * 2, WHITE)
        for y in range(self.size):
            for x in range(self.size):
                big.fill(2 * x, 2 * y, 2 * x + 1, 2 * y + 1, self.px[y][x])
        return big

    def save(self, name):
        row = (self.size * 3 + 3) & ~3
        data = bytearray()
        for y in reversed(range(self.size)):
            line = bytearray()
            for r, g, b in self.px[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack('<IiiHHIIiiII', 40, self.size, self.size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54) + header + data)


def plan():              # a calendar page: blue head, grid of days
    p = Picture(16, WHITE)
    p.fill(1, 2, 14, 14, WHITE)
    p.fill(1, 2, 14, 5, (0, 64, 192))
    p.frame(1, 2, 14, 14, (0, 0, 128))
    for x in (4, 7, 10):
        p.dot(x, 1, BLACK)
        p.dot(x, 2, BLACK)
    for y in (8, 11):
        p.line(2, y, 13, y, GREY)
    for x in (5, 9):
        p.line(x, 6, x, 13, GREY)
    p.fill(10, 12, 12, 13, (224, 0, 0))
    return p


def schedule():          # a clock
    p = Picture(16, WHITE)
    p.disc(7.5, 7.5, 7, (0, 128, 0))
    p.disc(7.5, 7.5, 5.6, WHITE)
    p.line(7, 7, 7, 3, BLACK)
    p.line(8, 8, 11, 10, BLACK)
    p.fill(7, 7, 8, 8, (224, 0, 0))
    return p


def actions():           # a list with check marks
    p = Picture(16, WHITE)
    p.fill(2, 1, 13, 14, (255, 255, 230))
    p.frame(2, 1, 13, 14, (96, 64, 0))
    for y in (4, 8, 12):
        p.line(4, y - 1, 5, y, (224, 0, 0))
        p.line(5, y, 7, y - 2, (224, 0, 0))
        p.line(8, y - 1, 12, y - 1, DARK)
    return p


def address():           # a person on a card
    p = Picture(16, WHITE)
    p.fill(0, 3, 15, 13, (255, 236, 200))
    p.frame(0, 3, 15, 13, (160, 96, 0))
    p.disc(5, 6.5, 2, (224, 112, 0))
    p.fill(2, 9, 8, 12, (224, 112, 0))
    for y in (6, 8, 10):
        p.line(10, y, 13, y, DARK)
    return p


def memo():              # a yellow note with a turned corner
    p = Picture(16, WHITE)
    p.fill(1, 1, 14, 14, (255, 240, 96))
    p.frame(1, 1, 14, 14, (160, 128, 0))
    p.fill(11, 11, 14, 14, WHITE)
    p.line(11, 11, 14, 11, (160, 128, 0))
    p.line(11, 11, 11, 14, (160, 128, 0))
    p.line(11, 14, 14, 11, (160, 128, 0))
    for y in (4, 7, 10):
        p.line(3, y, 12 if y < 10 else 9, y, (96, 96, 96))
    return p


def document():          # a page with text
    p = Picture(16, WHITE)
    p.fill(2, 0, 13, 15, WHITE)
    p.frame(2, 0, 13, 15, (64, 64, 64))
    p.fill(10, 0, 13, 3, WHITE)
    p.line(10, 0, 13, 3, (64, 64, 64))
    p.line(10, 0, 10, 3, (64, 64, 64))
    p.line(10, 3, 13, 3, (64, 64, 64))
    for y in (5, 7, 9, 11, 13):
        p.line(4, y, 11, y, (0, 64, 192))
    return p


def folder():            # a file box
    p = Picture(16, WHITE)
    p.fill(0, 3, 6, 5, (224, 176, 32))
    p.fill(0, 5, 15, 14, (240, 200, 64))
    p.frame(0, 5, 15, 14, (128, 96, 0))
    p.line(0, 3, 6, 3, (128, 96, 0))
    p.line(0, 3, 0, 5, (128, 96, 0))
    p.line(6, 3, 7, 5, (128, 96, 0))
    return p


def check(checked):      # the report list's check box
    p = Picture(16, TEAL)
    p.fill(2, 2, 13, 13, WHITE)
    p.frame(2, 2, 13, 13, DARK)
    p.frame(3, 3, 12, 12, BLACK)
    if checked:
        for dx in range(2):
            p.line(5, 7 + dx, 7, 9 + dx, BLACK)
            p.line(7, 9 + dx, 11, 5 + dx, BLACK)
    return p


def pin():               # the lists' default icon-column picture: a round pin
    p = Picture(16, TEAL)
    p.line(8, 8, 3, 14, DARK)
    p.disc(9.5, 5.5, 4, (208, 0, 0))
    p.dot(8, 4, (255, 160, 160))
    p.dot(9, 3, (255, 160, 160))
    return p


def link_cursor():       # an arrow with a small link box: the drop cursor for links
    size = 32
    xor = [[0] * size for _ in range(size)]   # 1 = white
    andm = [[1] * size for _ in range(size)]  # 0 = opaque
    arrow = ["B", "BB", "BWB", "BWWB", "BWWWB", "BWWWWB", "BWWWWWB", "BWWWWWWB", "BWWWWWWWB",
             "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB", "BWB BWWB", "BB  BWWB", "B    BWWB",
             "     BWWB", "      BB"]
    for y, row in enumerate(arrow):
        for x, ch in enumerate(row):
            if ch in "BW":
                andm[y][x] = 0
                xor[y][x] = 1 if ch == "W" else 0
    for y in range(18, 29):          # the box: white with a black frame
        for x in range(12, 23):
            andm[y][x] = 0
            xor[y][x] = 0 if y in (18, 28) or x in (12, 22) else 1
    for i in range(6):               # the bent arrow inside it
        xor[26 - i][15 + i] = 0
    for x in range(17, 21):
        xor[21][x] = 0
    for y in range(21, 25):
        xor[y][20] = 0

    write_cursor('894.cur', xor, andm, (0, 0))


def write_cursor(name, xor, andm, hotspot):   # a 32 x 32 two-colour cursor file
    size = 32

    def bits(grid):
        out = bytearray()
        for y in reversed(range(size)):
            for x0 in range(0, size, 8):
                b = 0
                for i in range(8):
                    b = (b << 1) | grid[y][x0 + i]
                out.append(b)
        return out
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    body = header + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + bits(xor) + bits(andm)
    entry = struct.pack('<BBBBHHII', size, size, 2, 0, hotspot[0], hotspot[1], len(body), 22)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(struct.pack('<HHH', 0, 2, 1) + entry + body)


def hand_cursor(name, rows):   # the time bar's hour-scale cursors: a hand, open or grasping
    size = 32
    xor = [[0] * size for _ in range(size)]
    andm = [[1] * size for _ in range(size)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in "BW":
                andm[y + 2][x + 1] = 0
                xor[y + 2][x + 1] = 1 if ch == "W" else 0
    write_cursor(name, xor, andm, (8, 9))


OPEN_HAND = ["       BB", "   BB BWWB BB", "  BWWBBWWBBWWB", "  BWWBBWWBBWWB BB", "   BWWBWWBWWBBWWB",
             "   BWWBWWBWWBWWWB", " BB BWWWWWWWWWWB", "BWWBBWWWWWWWWWB", "BWWWBWWWWWWWWWB",
             " BWWWWWWWWWWWWB", "  BWWWWWWWWWWWB", "  BWWWWWWWWWWB", "   BWWWWWWWWWB", "    BWWWWWWWB",
             "     BWWWWWWB", "     BWWWWWWB", "     BBBBBBBB"]
CLOSED_HAND = ["", "", "", "", "    BB BB BB", "   BWWBWWBWWBB", "   BWWWWWWWWBWB", "  BBWWWWWWWWWWB",
               " BWWBWWWWWWWWWB", " BWWWWWWWWWWWWB", "  BWWWWWWWWWWWB", "   BWWWWWWWWWWB",
               "    BWWWWWWWWWB", "     BWWWWWWWB", "      BWWWWWWB", "      BWWWWWWB", "      BBBBBBBB"]


def calendar_button(mark, pressed, enabled=True):   # the calendar's 12-pixel buttons
    p = Picture(12, GREY)
    light, shade = (WHITE, DARK) if not pressed else (DARK, WHITE)
    p.line(0, 0, 11, 0, light)
    p.line(0, 0, 0, 11, light)
    p.line(1, 11, 11, 11, BLACK if not pressed else light)
    p.line(11, 1, 11, 11, BLACK if not pressed else light)
    p.line(1, 10, 10, 10, shade)
    p.line(10, 1, 10, 10, shade)
    d = 1 if pressed else 0
    ink = BLACK if enabled else DARK
    if mark == 'prev':                       # a triangle pointing left
        for i in range(4):
            p.line(3 + i + d, 5 - i + d, 3 + i + d, 5 + i + d, ink)
    elif mark == 'next':                     # pointing right
        for i in range(4):
            p.line(8 - i + d, 5 - i + d, 8 - i + d, 5 + i + d, ink)
    else:                                    # clear: a cross
        if not enabled:
            p.line(4, 4, 8, 8, WHITE)
            p.line(8, 4, 4, 8, WHITE)
        p.line(3 + d, 3 + d, 7 + d, 7 + d, ink)
        p.line(7 + d, 3 + d, 3 + d, 7 + d, ink)
    return p


if __name__ == '__main__':
    kinds = {731: plan, 727: schedule, 729: actions, 721: address, 725: memo}
    large = {731: 705, 727: 703, 729: 704, 721: 701, 725: 702}
    for rid, draw in kinds.items():
        small = draw()
        small.save('%d.bmp' % rid)
        small.doubled().save('%d.bmp' % large[rid])
    document().save('718.bmp')
    folder().save('723.bmp')
    check(True).save('829.bmp')     # the report list draws 829 for a ticked row
    check(False).save('831.bmp')
    pin().save('833.bmp')
    link_cursor()
    hand_cursor('712.cur', OPEN_HAND)
    hand_cursor('714.cur', CLOSED_HAND)
    for mark, up, down in (('prev', 716, 717), ('next', 713, 715), ('clear', 709, 711)):
        calendar_button(mark, False).save('%d.bmp' % up)
        calendar_button(mark, True).save('%d.bmp' % down)
    calendar_button('clear', False, enabled=False).save('835.bmp')
