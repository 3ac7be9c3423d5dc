"""Reads a saved frame (8-bit RGB or RGBA PNG) for the program tests."""
import struct
import sys
import zlib

def _add_bytes(a, b, high, low):
    """Bytewise sum modulo 256 of two little-endian packed rows."""
    return ((a & low) + (b & low)) ^ ((a ^ b) & high)


_MASKS = {}


def _masks(n):
    """The top bits, the low seven bits and all bits of n packed bytes."""
    if n not in _MASKS:
        _MASKS[n] = (int.from_bytes(b"\x80" * n, "little"), int.from_bytes(b"\x7f" * n, "little"), (1 << (8 * n)) - 1)
    return _MASKS[n]


def _unfilter(kind, line, prev, channels):
    """One row of pixels from its filtered bytes and the row above. The
    whole-row filters (none, up, sub) are done on packed integers; average
    and Paeth go byte by byte."""
    n = len(line)
    if kind == 0:
        return bytes(line)
    if kind in (1, 2):
        high, low, mask = _masks(n)
        x = int.from_bytes(line, "little")
        if kind == 2:
            x = _add_bytes(x, int.from_bytes(prev, "little"), high, low)
        else:
            # Each byte plus the one `channels` before it, all the way back:
            # a prefix sum per channel by doubling shifts.
            shift = channels
            while shift < n:
                x = _add_bytes(x, (x << (8 * shift)) & mask, high, low)
                shift *= 2
        return x.to_bytes(n, "little")
    out = bytearray(line)
    if kind == 3:
        for i in range(n):
            a = out[i - channels] if i >= channels else 0
            out[i] = (out[i] + ((a + prev[i]) >> 1)) & 255
        return bytes(out)
    for i in range(channels):
        out[i] = (out[i] + prev[i]) & 255
    for i in range(channels, n):
        a, b, c = out[i - channels], prev[i], prev[i - channels]
        pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
        out[i] = (out[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return bytes(out)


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
    rows, prev = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(raw[start], raw[start + 1:start + 1 + stride], prev, channels)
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
