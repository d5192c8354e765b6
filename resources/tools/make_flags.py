#!/usr/bin/env python3
"""Draws the flag pictures of the LANGUAGE folder: 48 x 32 pixels, 24-bit uncompressed BMP, a grey
one-pixel frame around plain fields. Run from any folder; writes into ../LANGUAGE beside this script."""
import os
import struct

WIDTH, HEIGHT = 48, 32
FRAME = (96, 96, 96)


def horizontal(*colours):
    def paint(x, y):
        return colours[y * len(colours) // HEIGHT]
    return paint


def vertical(*colours):
    def paint(x, y):
        return colours[x * len(colours) // WIDTH]
    return paint


def cross(field, bar, thickness=6):
    def paint(x, y):
        in_bar = abs(2 * x + 1 - WIDTH) < thickness or abs(2 * y + 1 - HEIGHT) < thickness
        return bar if in_bar else field
    return paint


def neutral(x, y):
    # A plain light field with a darker band: the picture of a language without its own flag.
    return (150, 160, 175) if HEIGHT // 3 <= y < 2 * HEIGHT // 3 else (215, 220, 228)


FLAGS = {
    "Deutsch.bmp": horizontal((0, 0, 0), (221, 0, 0), (255, 206, 0)),
    "Italiano.bmp": vertical((0, 146, 70), (255, 255, 255), (206, 43, 55)),
    "English.bmp": cross((255, 255, 255), (206, 17, 36)),
    "DefaultFlag.bmp": neutral,
}


def write_bmp(path, paint):
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up rows
        row = bytearray()
        for x in range(WIDTH):
            frame = x in (0, WIDTH - 1) or y in (0, HEIGHT - 1)
            r, g, b = FRAME if frame else paint(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "LANGUAGE")
    for name, paint in FLAGS.items():
        write_bmp(os.path.join(folder, name), paint)
