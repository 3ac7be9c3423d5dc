#!/usr/bin/env python3
"""Writes the small PNG images of the sample game and of the tests.

Standard library only (zlib); run from the repository root. The images are
committed; run it again only to change them.
"""
import struct
import zlib


def png(path, width, height, pixel, mode="RGBA"):
    """pixel(x, y) gives a tuple of 4 (RGBA), 3 (RGB) or 1 (grey) values."""
    colour_type, channels = {"RGBA": (6, 4), "RGB": (2, 3), "L": (0, 1)}[mode]
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y)[:channels])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                  + chunk(b"IEND", b""))


RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def quadrants(x, y, w, h):
    """Top left red, top right green, bottom left blue, bottom right white."""
    left, top = x < w // 2, y < h // 2
    return (RED if left else GREEN) if top else (BLUE if left else WHITE)


# --- tests ------------------------------------------------------------------------
T = "tests/fixtures/game/images/"
png(T + "quad.png", 4, 4, lambda x, y: quadrants(x, y, 4, 4))
png(T + "rgb.png", 3, 2, lambda x, y: (10 * x, 20 * y, 30, 255), "RGB")
png(T + "gray.png", 2, 2, lambda x, y: (100 + x + 2 * y,), "L")
# A sheet of 64 x 32: frames "a" (16 x 16 red, at 0,0), "b" (16 x 8 green,
# at 16,0), "c" (8 x 16 blue stored rotated, at 32,0), the rest clear.
def sheet(x, y):
    if x < 16 and y < 16:
        return RED
    if 16 <= x < 32 and y < 8:
        return GREEN
    if 32 <= x < 48 and y < 8:
        return BLUE
    return CLEAR
png(T + "sheet.png", 64, 32, sheet)
with open(T + "broken.png", "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\nthis is not an image")

# --- the sample game --------------------------------------------------------------
G = "game/res/"
def ship(x, y):
    # A yellow diamond with a red nose on the right, on a clear ground, 32 x 32.
    if abs(x - 15.5) + abs(y - 15.5) > 15:
        return CLEAR
    return (255, 40, 0, 255) if x >= 22 else (255, 220, 0, 255)
png(G + "ship.png", 32, 32, ship)
def crate(x, y):
    # A blue crate with a light border, 32 x 32.
    border = x < 3 or y < 3 or x > 28 or y > 28
    return (200, 200, 255, 255) if border else (30, 60, 200, 255)
png(G + "crate.png", 32, 32, crate)
# The lantern's frames: four 32 x 32 frames side by side in one sheet (128 x 32),
# a dark iron frame around a flame that changes colour and height.
FLAMES = [(255, 120, 0, 255), (255, 190, 40, 255), (255, 250, 200, 255), (255, 150, 20, 255)]
def lantern(x, y):
    frame, fx = x // 32, x % 32
    if fx < 6 or fx > 25 or y < 3 or y > 28:
        return CLEAR
    if fx < 9 or fx > 22 or y < 6 or y > 25:
        return (70, 60, 50, 255)
    top = 18 - 3 * (frame % 3)  # the flame's height follows the frame
    if y >= top and abs(fx - 15.5) <= 4:
        return FLAMES[frame]
    return (40, 30, 20, 255)
png(G + "lantern.png", 128, 32, lantern)
