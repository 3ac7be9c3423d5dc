#!/usr/bin/env python3
"""Writes the small PNG images of the sample game and of the tests.

Standard library only (zlib); run from the repository root. The images are
committed; run it again only to change them.
"""
import base64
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
# The button: a 24 x 24 green panel with a light rim and rounded corners, drawn
# scale-9 with insets of 8 (corners and rim keep their size).
def button(x, y):
    cx, cy = min(max(x, 5.5), 17.5), min(max(y, 5.5), 17.5)
    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
    if d > 5.5:
        return CLEAR
    if d > 3.5 or (d > 0 and max(abs(x - 11.5), abs(y - 11.5)) > 9.5):
        return (210, 240, 225, 255)
    return (40, 150, 110, 255)
png(G + "button.png", 24, 24, button)
# The ground strip under the crates: three 16 x 16 tiles (grass over earth,
# earth with a stone, earth) and a 28 x 2 tile map of them.
def ground_tile(x, y):
    tile, tx = x // 16, x % 16
    if tile == 0 and y < 4:
        return (70, 170, 60, 255) if (tx + y) % 5 else (110, 200, 80, 255)
    if tile == 1 and 5 <= tx <= 9 and 6 <= y <= 9:
        return (150, 140, 130, 255)
    return (120, 80, 40, 255)
png(G + "ground_tiles.png", 48, 16, ground_tile)
with open(G + "ground.tmx", "w") as out:
    rows = [[1] * 28, [2 if i % 4 == 1 else 3 for i in range(28)]]
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.0" orientation="orthogonal" width="28" '
              'height="2" tilewidth="16" tileheight="16">\n<tileset firstgid="1" name="ground" tilewidth="16" '
              'tileheight="16">\n <image source="ground_tiles.png" width="48" height="16"/>\n</tileset>\n'
              '<layer name="ground" width="28" height="2">\n<data encoding="csv">\n%s\n</data>\n</layer>\n</map>\n'
              % ",\n".join(",".join(str(g) for g in row) for row in rows))

# --- tile maps ----------------------------------------------------------------------
# Tilesets of 8 x 8 tiles: red, green, blue and a quartered tile (red top left,
# green top right, blue bottom left, white bottom right), in a 16 x 16 image;
# the same four with a margin of 1 and spacing of 2 (28 x 28, grey gaps); and
# the tile-map atlas's map image.
M = "tests/fixtures/game/maps/"
def tile_pixel(index, x, y):
    if index < 3:
        return (RED, GREEN, BLUE)[index]
    return (RED if y < 4 else BLUE) if x < 4 else (GREEN if y < 4 else WHITE)
png(M + "tiles.png", 16, 16, lambda x, y: tile_pixel((y // 8) * 2 + x // 8, x % 8, y % 8))
def spaced(x, y):
    gx, gy = x - 1, y - 1
    if gx < 0 or gy < 0 or gx % 10 >= 8 or gy % 10 >= 8 or gx >= 18 or gy >= 18:
        return (128, 128, 128, 255)
    return tile_pixel((gy // 10) * 2 + gx // 10, gx % 10, gy % 10)
png(M + "tiles_spaced.png", 28, 28, spaced)


def tga(path, width, height, cells, rle=False, top_down=False):
    """cells[y][x] = (r, g, b), y from the bottom; 24-bit true colour."""
    rows = list(reversed(cells)) if top_down else cells
    data = bytearray()
    for row in rows:
        pixels = [bytes((b, g, r)) for (r, g, b) in row]
        if rle:
            for p in pixels:  # runs of one: packet headers 0x80 (repeat 1)
                data += b"\x80" + p
        else:
            data += b"".join(pixels)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, width, height, 24,
                         0x20 if top_down else 0)
    with open(path, "wb") as out:
        out.write(header + bytes(data))
MAP_CELLS = [[(1, 0, 0), (0, 0, 0), (2, 0, 0)], [(3, 0, 0), (1, 9, 9), (0, 0, 0)]]
tga(M + "atlas_map.tga", 3, 2, MAP_CELLS)
tga(M + "atlas_map_rle.tga", 3, 2, MAP_CELLS, rle=True, top_down=True)
with open(M + "broken.tga", "wb") as out:
    out.write(b"\x00\x00\x02" + b"\x00" * 9 + b"\x03\x00\x02\x00\x18\x00" + b"\x01\x02")


# The maps: one layer's tiles in every encoding, rows from the top. GID 5 is
# tile 4 of the first tileset; the flags are the horizontal, vertical and
# diagonal bits.
H, V, D = 0x80000000, 0x40000000, 0x20000000
GRID = [1, 2, 3, 4,
        2, 3, 4, 1,
        3 | H, 4 | V, 4 | D, 0]
def layer_data(encoding, gids):
    raw = b"".join(struct.pack("<I", g) for g in gids)
    if encoding == "csv":
        return '<data encoding="csv">\n%s\n</data>' % ",".join(str(g) for g in gids)
    if encoding == "xml":
        return "<data>\n%s\n</data>" % "\n".join('<tile gid="%d"/>' % g for g in gids)
    if encoding == "zlib":
        raw = zlib.compress(raw)
    elif encoding == "gzip":
        import gzip
        raw = gzip.compress(raw, mtime=0)
    attrs = ' compression="%s"' % encoding if encoding in ("zlib", "gzip") else ""
    return '<data encoding="base64"%s>\n%s\n</data>' % (attrs, base64.b64encode(raw).decode())
def tmx(path, body, orientation="orthogonal", width=4, height=3, tile=(8, 8), props=""):
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<map version="1.0" orientation="%s" '
                  'width="%d" height="%d" tilewidth="%d" tileheight="%d">\n%s%s</map>\n'
                  % (orientation, width, height, tile[0], tile[1], props, body))
TILESET = ('<tileset firstgid="1" name="colours" tilewidth="8" tileheight="8">\n'
           ' <image source="tiles.png" width="16" height="16"/>\n'
           ' <tile id="1"><properties><property name="kind" value="grass"/></properties></tile>\n'
           '</tileset>\n')
LAYERS = "".join('<layer name="%s" width="4" height="3"%s>\n%s%s\n</layer>\n'
                 % (enc, attrs, props, layer_data(enc, GRID))
                 for enc, attrs, props in [
                     ("csv", ' opacity="0.5"', '<properties><property name="depth" value="2" type="int"/>'
                                               '</properties>\n'),
                     ("xml", ' visible="0"', ""), ("base64", "", ""), ("zlib", "", ""), ("gzip", "", "")])
OBJECTS = ('<objectgroup name="things" offsetx="3" offsety="4">\n'
           ' <properties><property name="team" value="blue"/></properties>\n'
           ' <object id="1" name="spawn" type="start" x="8" y="4" width="4" height="2">\n'
           '  <properties><property name="hp" value="7" type="int"/></properties>\n </object>\n'
           ' <object id="2" name="fence" x="0" y="0"><polygon points="0,0 8,0 8,8"/></object>\n'
           '</objectgroup>\n')
MAP_PROPS = '<properties><property name="title" value="Test map"/></properties>\n'
tmx(M + "ortho.tmx", TILESET + LAYERS + OBJECTS, props=MAP_PROPS)
tmx(M + "iso.tmx", TILESET + '<layer name="ground" width="3" height="2">\n%s\n</layer>\n'
    % layer_data("csv", [1, 2, 3, 4, 1, 2]), "isometric", 3, 2, (16, 8))
tmx(M + "hex.tmx", TILESET + '<layer name="ground" width="3" height="2">\n%s\n</layer>\n'
    % layer_data("csv", [1, 2, 3, 4, 1, 2]), "hexagonal", 3, 2, (8, 8))
# The spaced tileset from an external file, second in the map (first gid 5).
with open(M + "spaced.tsx", "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<tileset name="spaced" tilewidth="8" tileheight="8" '
              'spacing="2" margin="1">\n <image source="tiles_spaced.png" width="28" height="28"/>\n</tileset>\n')
tmx(M + "external.tmx", TILESET + '<tileset firstgid="5" source="spaced.tsx"/>\n'
    '<layer name="spaced" width="2" height="2">\n%s\n</layer>\n<layer name="empty" width="2" height="2">\n%s\n'
    '</layer>\n' % (layer_data("csv", [5, 6, 7, 8]), layer_data("csv", [0, 0, 0, 0])), width=2, height=2)
tmx(M + "no_image.tmx", TILESET.replace("tiles.png", "missing.png")
    + '<layer name="a" width="1" height="1">\n%s\n</layer>\n' % layer_data("csv", [1]), width=1, height=1)
tmx(M + "no_tsx.tmx", '<tileset firstgid="1" source="missing.tsx"/>\n', width=1, height=1)
tmx(M + "short_data.tmx", TILESET + '<layer name="a" width="2" height="2">\n%s\n</layer>\n'
    % layer_data("zlib", [1, 2, 3]), width=2, height=2)
with open(M + "malformed.tmx", "w") as out:
    out.write('<?xml version="1.0"?>\n<map orientation="orthogonal" width="1" height="1"><layer>\n')
