"""Reads a saved frame (8-bit RGB or RGBA PNG) for the program tests."""
import struct
import sys
import zlib

def read_png(path, all_channels=False):
    """(width, height, pixel(x, y)): RGB tuples, or every channel of the
    file (RGBA when it has alpha) with `all_channels`."""
    data = open(path, "rb").read()
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {2: 3, 6: 4}[colour]
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    shown = channels if all_channels else 3
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + shown])


def write_png(path, width, height, rgba):
    """Writes 8-bit RGBA pixels (rows top first) as a PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    stride = width * 4
    raw = b"".join(b"\0" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def scene_frame(path):
    """The frame's size and its pixels by scene coordinates (origin bottom left)."""
    width, height, pixel = read_png(path)
    return width, height, lambda x, y: pixel(x, height - 1 - y)

def report(checks):
    """Prints one line per (name, ok, seen) check and a total; exits 1 on a failure."""
    failed = [c for c in checks if not c[1]]
    for name, ok, seen in checks:
        print(("ok - " if ok else "FAIL - ") + name + ("" if ok else " (saw %s)" % (seen,)))
    print("%d passed, %d failed" % (len(checks) - len(failed), len(failed)))
    sys.exit(1 if failed else 0)
