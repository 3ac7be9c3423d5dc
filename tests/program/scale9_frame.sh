#!/usr/bin/env bash
# A nine-slice sprite in a real window (under Xvfb when there is no display):
# a 30 x 30 image whose 10 x 10 corners are red, edges green and centre blue
# is drawn at 300 x 150 with insets of 10; frame 60 is saved and its pixels
# checked: the corners keep their 10 x 10 pixels, edges and centre stretch;
# a second one in the gray state is drawn in the image's luminance
# (points sampled away from the slices' borders, which filtering blends).
# With a third argument the frame is also copied there.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
SOURCE="$(cd "$2" && pwd)"
KEEP="${3:-}"
if [ -n "$KEEP" ]; then KEEP="$(cd "$(dirname "$KEEP")" && pwd)/$(basename "$KEEP")"; fi
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script" "$WORK/res"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
python3 - "$WORK/res/nine.png" <<'IMAGE'
import struct, sys, zlib
def colour(x, y):
    edge_x, edge_y = x < 10 or x >= 20, y < 10 or y >= 20
    if edge_x and edge_y: return (255, 0, 0)
    if edge_x or edge_y: return (0, 255, 0)
    return (0, 0, 255)
rows = b"".join(b"\0" + bytes(c for x in range(30) for c in colour(x, y)) for y in range(30))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 30, 30, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
IMAGE
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  var nine = ccui.Scale9Sprite.create({ x: 10, y: 10, width: 10, height: 10 }, "res/nine.png");
  nine.setPreferredSize({ width: 300, height: 150 });
  nine.setAnchorPoint(0, 0);
  nine.setPosition(100, 100);
  scene.addChild(nine);
  var gray = ccui.Scale9Sprite.create({ x: 10, y: 10, width: 10, height: 10 }, "res/nine.png");
  gray.setPreferredSize({ width: 100, height: 100 });
  gray.setAnchorPoint(0, 0);
  gray.setPosition(500, 100);
  gray.setState(1);
  scene.addChild(gray);
  scene.schedule(function () {
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

source "$SOURCE/tests/program/frame_support.sh"
save_frame

check_frame <<'CHECK'
import sys
from png_frame import scene_frame

width, height, at = scene_frame(sys.argv[1])
RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)
def near(p, q):
    return all(abs(a - b) < 20 for a, b in zip(p, q))
# The sprite covers x 100..400, y 100..250.
checks = [(name, x, y, want) for name, points, want in [
    ("corners keep 10 pixels", [(102, 102), (108, 108), (392, 102), (398, 248), (102, 242), (108, 248)], RED),
    ("edges stretch along their length", [(130, 104), (370, 104), (250, 246), (104, 175), (396, 125), (396, 225)], GREEN),
    ("centre stretches both ways", [(130, 125), (370, 225), (250, 175), (370, 125), (130, 225)], BLUE),
    ("nothing outside", [(97, 97), (403, 175), (250, 253), (600, 700)], BLACK),
    ("gray state: corner in gray", [(504, 104), (596, 196)], (76, 76, 76)),
    ("gray state: edge in gray", [(550, 104), (504, 150)], (150, 150, 150)),
    ("gray state: centre in gray", [(550, 150)], (29, 29, 29)),
] for x, y in points]
failed = [c for c in checks if not near(at(c[1], c[2]), c[3])]
for name, x, y, want in checks:
    ok = (name, x, y, want) not in failed
    print(("ok - " if ok else "FAIL - ") + "%s at (%d, %d)" % (name, x, y) + ("" if ok else " (saw %s)" % (at(x, y),)))
print("%d passed, %d failed" % (len(checks) - len(failed), len(failed)))
sys.exit(1 if failed else 0)
CHECK
