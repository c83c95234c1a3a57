#!/usr/bin/env python3
"""Draws the pictures the parts' scenes give their bitmap buttons and tool bar, in the fixed
greys that the buttons turn into the system colours. Writes the .bmp files beside it."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK, DARK, FACE, WHITE = (0, 0, 0), (128, 128, 128), (192, 192, 192), (255, 255, 255)


def save(name, px):
    h, w = len(px), len(px[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for r, g, b in px[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54) + header + data)


def button(pressed, glyph, focus=False):
    w, h = 32, 24
    px = [[FACE] * w for _ in range(h)]
    for x in range(w):
        px[0][x] = px[h - 1][x] = BLACK
    for y in range(h):
        px[y][0] = px[y][w - 1] = BLACK
    light, shade = (DARK, WHITE) if pressed else (WHITE, DARK)
    for x in range(1, w - 1):
        px[1][x] = light
        px[h - 2][x] = shade
    for y in range(1, h - 1):
        px[y][1] = light
        px[y][w - 2] = shade
    d = 1 if pressed else 0
    for i in range(6):               # a triangle pointing right
        for y in range(12 - i, 12 + i + 1):
            px[y + d][11 + i + d] = glyph
    if focus:
        for x in range(4, w - 4, 2):
            px[4][x] = px[h - 5][x] = BLACK
        for y in range(4, h - 4, 2):
            px[y][4] = px[y][w - 5] = BLACK
    return px


def tools():
    w, h = 16 * 6, 15
    px = [[FACE] * w for _ in range(h)]
    colours = [(0, 0, 160), (0, 128, 0), (160, 0, 0), (0, 0, 0), (128, 0, 128), (0, 128, 128)]
    for n, c in enumerate(colours):
        x0 = 16 * n
        if n == 0:       # a window
            for x in range(2, 14):
                px[2][x0 + x] = px[12][x0 + x] = c
                px[3][x0 + x] = c
            for y in range(2, 13):
                px[y][x0 + 2] = px[y][x0 + 13] = c
        elif n == 1:     # fit: arrows out
            for i in range(2, 13):
                px[7][x0 + i] = px[i][x0 + 7] = c
            for i in range(3):
                px[7 - i][x0 + 3 + i] = px[7 + i][x0 + 3 + i] = px[7 - i][x0 + 11 - i] = px[7 + i][x0 + 11 - i] = c
        elif n == 2:     # copy: two pages
            for x in range(2, 9):
                px[2][x0 + x] = px[9][x0 + x] = c
            for y in range(2, 10):
                px[y][x0 + 2] = px[y][x0 + 8] = c
            for x in range(6, 13):
                px[6][x0 + x] = px[13][x0 + x] = c
            for y in range(6, 14):
                px[y][x0 + 6] = px[y][x0 + 12] = c
        elif n == 3:     # whole picture: a filled frame
            for y in range(3, 12):
                for x in range(3, 13):
                    px[y][x0 + x] = WHITE if 4 < x < 11 and 4 < y < 10 else c
        elif n == 4:     # a dragged range: dotted rectangle
            for x in range(2, 14, 2):
                px[3][x0 + x] = px[11][x0 + x] = c
            for y in range(3, 12, 2):
                px[y][x0 + 2] = px[y][x0 + 13] = c
        else:            # a face
            for y in range(15):
                for x in range(16):
                    if (x - 7.5) ** 2 + (y - 7) ** 2 <= 36 and (x - 7.5) ** 2 + (y - 7) ** 2 >= 20:
                        px[y][x0 + x] = c
            px[5][x0 + 5] = px[5][x0 + 10] = px[10][x0 + 6] = px[10][x0 + 9] = c
    return px


if __name__ == '__main__':
    save('button-up.bmp', button(False, (0, 0, 160)))
    save('button-down.bmp', button(True, (0, 0, 160)))
    save('button-focus.bmp', button(False, (0, 0, 160), focus=True))
    save('button-off.bmp', button(False, DARK))
    save('tools.bmp', tools())
