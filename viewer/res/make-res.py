#!/usr/bin/env python3
"""Draws the viewer's resource pictures and writes them beside this script: the tool bar's
six buttons (30 x 21 each, in the fixed greys the bar shows as system colours), the cursors
of the three range modes and the viewer's icon."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK, DARK, FACE, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)
BLUE, GREEN, RED = (0, 0, 160), (0, 128, 0), (160, 0, 0)


def bmp24(px):
    h, w = len(px), len(px[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for r, g, b in px[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + header + data


def toolbar():
    w, h = 30, 21
    px = [[FACE] * (w * 6) for _ in range(h)]

    def put(n, x, y, c):
        if 0 <= x < w and 0 <= y < h:
            px[y][n * w + x] = c

    def frame(n, x0, y0, x1, y1, c, dotted=False):
        for x in range(x0, x1 + 1):
            if not dotted or x % 2 == 0:
                put(n, x, y0, c)
                put(n, x, y1, c)
        for y in range(y0, y1 + 1):
            if not dotted or y % 2 == 0:
                put(n, x0, y, c)
                put(n, x1, y, c)

    # 0 associated program: a window with a title bar
    frame(0, 6, 3, 23, 17, BLUE)
    for x in range(6, 24):
        put(0, x, 4, BLUE)
        put(0, x, 5, BLUE)
    # 1 fit to the picture: arrows to the corners
    for i in range(5, 25):
        put(1, i, 10, GREEN)
    for i in range(3, 18):
        put(1, 15, i, GREEN)
    for i in range(4):
        for (cx, cy, dx, dy) in ((5, 10, 1, 1), (5, 10, 1, -1), (24, 10, -1, 1), (24, 10, -1, -1)):
            put(1, cx + dx * i, cy + dy * i, GREEN)
    # 2 copy: two sheets
    frame(2, 6, 3, 16, 13, RED)
    frame(2, 12, 7, 22, 17, RED)
    # 3 whole picture: a picture in a frame
    frame(3, 5, 3, 24, 17, BLACK)
    for y in range(5, 16):
        for x in range(7, 23):
            put(3, x, y, (64, 128, 192) if y < 11 else (64, 160, 64))
    # 4 drag a range: a dotted band
    frame(4, 5, 3, 24, 17, BLACK, dotted=True)
    # 5 face: a face
    for y in range(3, 18):
        for x in range(7, 23):
            if (x - 15) ** 2 / 64 + (y - 10) ** 2 / 50 <= 1:
                put(5, x, y, (240, 200, 160))
    for (x, y) in ((12, 8), (18, 8), (15, 11), (13, 14), (14, 14), (15, 14), (16, 14), (17, 14)):
        put(5, x, y, BLACK)
    return bmp24(px)


def mono_entry(kind, mask_and, mask_xor, hot):
    """A 32 x 32 two-colour cursor (kind 2) or icon (kind 1) file from two 32 x 32 masks."""
    w = h = 32
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0)

    def rows(mask):
        out = bytearray()
        for y in reversed(range(h)):
            bits = 0
            for x in range(w):
                bits = (bits << 1) | (1 if mask[y][x] else 0)
            out += struct.pack('>I', bits)
        return out

    image = header + palette + rows(mask_xor) + rows(mask_and)
    x, y = hot if kind == 2 else (1, 1)
    entry = struct.pack('<BBBBHHII', w, h, 2, 0, x, y, len(image), 6 + 16)
    return struct.pack('<HHH', 0, kind, 1) + entry + image


def cursor(mark):
    """A cross with a mark beside it: black lines with white edges, transparent elsewhere."""
    n = 32
    black = [[False] * n for _ in range(n)]
    for i in range(2, 15):
        if i < 6 or i > 10:
            black[8][i] = True
            black[i][8] = True
    mark(black)
    # The AND mask keeps the screen except under the shape and its one-pixel white rim.
    shape = [[black[y][x] for x in range(n)] for y in range(n)]
    rim = [[False] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            if not shape[y][x] and any(
                    0 <= y + dy < n and 0 <= x + dx < n and shape[y + dy][x + dx]
                    for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                rim[y][x] = True
    keep = [[not (shape[y][x] or rim[y][x]) for x in range(n)] for y in range(n)]
    white = [[rim[y][x] for x in range(n)] for y in range(n)]
    return mono_entry(2, keep, white, (8, 8))


def mark_whole(b):
    for x in range(14, 28):
        b[14][x] = b[27][x] = True
    for y in range(14, 28):
        b[y][14] = b[y][27] = True


def mark_drag(b):
    for x in range(14, 28, 2):
        b[14][x] = b[27][x] = True
    for y in range(14, 28, 2):
        b[y][14] = b[y][27] = True


def mark_face(b):
    for y in range(13, 29):
        for x in range(13, 29):
            d = (x - 20.5) ** 2 + (y - 20.5) ** 2
            if 42 <= d <= 64:
                b[y][x] = True
    b[18][18] = b[18][23] = b[24][20] = b[24][21] = True


def icon():
    n = 32
    white = [[False] * n for _ in range(n)]
    keep = [[True] * n for _ in range(n)]
    for y in range(4, 28):
        for x in range(2, 30):
            keep[y][x] = False
            edge = y in (4, 27) or x in (2, 29)
            white[y][x] = not edge and not (8 <= y <= 23 and 6 <= x <= 25 and (x + y) % 3 == 0)
    return mono_entry(1, keep, white, (0, 0))


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


write('toolbar.bmp', toolbar())
write('whole.cur', cursor(mark_whole))
write('drag.cur', cursor(mark_drag))
write('face.cur', cursor(mark_face))
write('viewer.ico', icon())
