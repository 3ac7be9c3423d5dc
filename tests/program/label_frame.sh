#!/usr/bin/env bash
# A large white system-font label drawn in a real window (under Xvfb when
# there is no display), a smaller red one beside it, an outlined one, outlined
# blocks of TTF and system fonts, a bitmap-font label and bitmap-font labels
# whose glyphs pass their cells in boxes that clamp or shrink them: frame 60 is
# saved and its pixels checked. Text lights pixels inside each label's box and
# none outside, and outlines ring each glyph as wide on either side; with a
# third argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/fonts"
cp "$SOURCE/tests/fixtures/game/fonts/tiny.fnt" "$SOURCE/tests/fixtures/game/fonts/tiny.png" "$WORK/fonts/"
# A bitmap font on an opaque white page whose "J" reaches 4 pixels left of the pen, whose "f"
# passes its advance by 7 and whose "█" passes its line by 3 above and below.
cat > "$WORK/fonts/edges.fnt" <<'FONT'
info face="Edges" size=16
common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1
page id=0 file="edges.png"
char id=74 x=0 y=0 width=10 height=14 xoffset=-4 yoffset=2 xadvance=8 page=0
char id=97 x=0 y=0 width=8 height=10 xoffset=1 yoffset=6 xadvance=10 page=0
char id=111 x=0 y=0 width=8 height=10 xoffset=1 yoffset=6 xadvance=10 page=0
char id=102 x=0 y=0 width=12 height=14 xoffset=1 yoffset=2 xadvance=6 page=0
char id=9608 x=0 y=0 width=12 height=26 xoffset=0 yoffset=-3 xadvance=12 page=0
FONT
python3 - "$WORK/fonts/edges.png" <<'PNG'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
rows = b"".join(b"\0" + b"\xff" * 4 * 32 for _ in range(32))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0)) +
              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PNG
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  // Boxes: x 100..700, y 300..450 and x 100..400, y 100..200.
  var big = cc.Label.createWithSystemFont("HELLO", "DejaVu Sans", 96, { width: 600, height: 150 }, 0, 0);
  big.setAnchorPoint(0, 0);
  big.setPosition(100, 300);
  scene.addChild(big);
  var red = cc.Label.createWithSystemFont("red", "DejaVu Sans", 60, { width: 300, height: 100 }, 1, 1);
  red.setTextColor({ r: 255, g: 0, b: 0, a: 255 });
  red.setAnchorPoint(0, 0);
  red.setPosition(100, 100);
  scene.addChild(red);
  // White text with a blue outline: box x 750..1000, y 550..650.
  var outlined = cc.Label.createWithSystemFont("Ab", "DejaVu Sans", 60, { width: 250, height: 100 }, 0, 0);
  outlined.enableOutline({ r: 0, g: 0, b: 255, a: 255 }, 4);
  outlined.setAnchorPoint(0, 0);
  outlined.setPosition(750, 550);
  scene.addChild(outlined);
  // Two full blocks outlined in green (by a TTF configuration, enableOutline on a TTF label, on
  // a system-font label), bottom left at x 100, 300 and 500, y 690, between red bars 2 pixels wide
  // drawn first just outside their box.
  var block = "\u2588 \u2588", sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  var ttf = function (outlineSize) {
    return cc.Label.createWithTTF({ fontFilePath: sans, fontSize: 40, outlineSize: outlineSize, glyphs: 0,
                                    customGlyphs: "", distanceFieldEnable: false }, block);
  };
  [ttf(4), ttf(0), cc.Label.createWithSystemFont(block, "DejaVu Sans", 40)].forEach(function (label, i) {
    var green = { r: 0, g: 255, b: 0, a: 255 }, x = 100 + 200 * i, size;
    if (i > 0) label.enableOutline(green, 4);
    else label.enableOutline(green);  // the colour; the size is the configuration's
    size = label.getContentSize();
    [x - 2, x + size.width].forEach(function (barX) {
      var bar = new cc.LayerColor({ r: 255, g: 0, b: 0, a: 255 }, 2, size.height);
      bar.setPosition(barX, 690);
      scene.addChild(bar);
    });
    label.setAnchorPoint(0, 0);
    label.setPosition(x, 690);
    scene.addChild(label);
  });
  // Text that fits its box keeps its size: "Tap to start" (24 pt; its "T" reaches left of the
  // pen) shrinking in a 300 x 40 box at x 20, y 20, and clamped "\u2588V" in a box of its own
  // size at x 520 (its block is taller than the line, its "V" passes its advance), each with its
  // unboxed twin to the right (at x 340 and 600).
  [["Tap to start", 2, 20, 320], ["\u2588V", 1, 520, 80]].forEach(function (row) {
    [true, false].forEach(function (boxed) {
      var label = cc.Label.createWithTTF({ fontFilePath: sans, fontSize: 24, outlineSize: 0, glyphs: 0,
                                           customGlyphs: "", distanceFieldEnable: false }, row[0]);
      var size = label.getContentSize(), box = row[1] === 2 ? { width: 300, height: 40 } : size;
      if (boxed) {
        label.setOverflow(row[1]);
        label.setDimensions(box.width, box.height);
      }
      label.setAnchorPoint(0, 0);
      // The twin's top where the box's is (the text is aligned to the box's top).
      label.setPosition(row[2] + (boxed ? 0 : row[3]), boxed ? 20 : 20 + box.height - size.height);
      scene.addChild(label);
    });
  });
  // Bitmap-font letters passing their cells at a box's edge, three times their size at y 500:
  // "Jao" and "aof" clamped in boxes of their own size (x 100 and 250), a right-aligned
  // "\u2588" clamped in a box half its width (x 400) and "Jao" shrunk in one half its width (x 500).
  [["Jao", 1, 1, 100, 0], ["aof", 1, 1, 250, 0], ["\u2588", 1, 0.5, 400, 2], ["Jao", 2, 0.5, 500, 0]].forEach(function (row) {
    var label = cc.Label.createWithBMFont("fonts/edges.fnt", row[0]), size = label.getContentSize();
    label.setOverflow(row[1]);
    label.setAlignment(row[4], 0);
    label.setDimensions(size.width * row[2], size.height);
    label.setAnchorPoint(0, 0);
    label.setPosition(row[3], 500);
    label.setScale(3);
    scene.addChild(label);
  });
  var bitmap = cc.Label.createWithBMFont("fonts/tiny.fnt", "ABAB");
  bitmap.setAnchorPoint(0, 0);
  bitmap.setPosition(600, 100);
  bitmap.setScale(8);
  scene.addChild(bitmap);
  scene.schedule(function () {
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

save_frame

check_frame <<'CHECK'
import sys
from png_frame import report, scene_frame

width, height, at = scene_frame(sys.argv[1])
def lit(p): return sum(p) > 150

def pixels(x0, y0, x1, y1):
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)]

white = [p for p in pixels(100, 300, 700, 450) if sum(at(*p)) > 600]
red = [p for p in pixels(100, 100, 400, 200) if at(*p)[0] > 200 and at(*p)[1] < 60]
outline = [p for p in pixels(750, 550, 1000, 650) if at(*p)[2] > 200 and at(*p)[0] < 60]
inner = [p for p in pixels(750, 550, 1000, 650) if sum(at(*p)) > 600]
boxes = [(100, 300, 700, 450), (100, 100, 400, 200), (600, 100, 1000, 300), (750, 550, 1000, 650), (98, 690, 700, 760),
         (20, 20, 320, 60), (340, 20, 490, 60), (520, 20, 580, 60), (600, 20, 660, 60)]
edges = [(100, 500, 184, 560), (250, 500, 328, 560), (400, 500, 418, 560), (500, 500, 542, 560)]
boxes += edges

# The outlined blocks: along the middle row from the left bar to the right one, how many green
# pixels lie between each white body and the nearest bar or gap on either side; and whether the
# bars are whole (nothing drawn over them).
def red_at(x, y): return at(x, y)[0] > 200 and at(x, y)[1] < 60 and at(x, y)[2] < 60
def ringed(x0):
    h = next((k for k in range(200) if not red_at(x0 - 1, 690 + k)), 200)
    right = next((x for x in range(x0 + 1, x0 + 200) if red_at(x, 690 + h // 2)), None)
    if h < 20 or right is None: return None
    kinds = ["W" if at(x, 690 + h // 2)[0] >= 128 else "G" if at(x, 690 + h // 2)[1] > 200 else "K"
             for x in range(x0, right)]
    runs = []
    for k in kinds:
        if runs and runs[-1][0] == k: runs[-1][1] += 1
        else: runs.append([k, 1])
    sides = [(runs[i - 1][1] if i > 0 and runs[i - 1][0] == "G" else 0,
              runs[i + 1][1] if i + 1 < len(runs) and runs[i + 1][0] == "G" else 0)
             for i, (k, n) in enumerate(runs) if k == "W"]
    whole = all(red_at(x, 690 + k) for x in (x0 - 2, x0 - 1, right, right + 1) for k in range(h))
    return sides, whole
blocks = {x0: ringed(x0) for x0 in (100, 300, 500)}
def even(found):
    return (found is not None and found[1] and len(found[0]) == 2 and
            all(abs(a - b) <= 1 and 3 <= a <= 5 and 3 <= b <= 5 for a, b in found[0]))
def inside(x, y): return any(b[0] - 1 <= x <= b[2] and b[1] - 1 <= y <= b[3] for b in boxes)
stray = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2) if not inside(x, y) and lit(at(x, y))]
bitmap = [p for p in pixels(600, 100, 1000, 300) if lit(at(*p))]
# Boxed labels and their unboxed twins to the right: the same lit pixels.
def lit_in(x0, w): return [(x - x0, y) for (x, y) in pixels(x0, 15, x0 + w, 65) if lit(at(x, y))]
fitting = {x0: (lit_in(x0, w), lit_in(x0 + off, w)) for x0, off, w in ((20, 320, 160), (520, 80, 60))}

checks = [
    ("white text lights its box", len(white) > 3000, len(white)),
    ("white text starts at the left edge", any(x < 130 for x, _ in white), min(white) if white else None),
    ("white text within its top line", all(y > 330 for _, y in white), min((y for _, y in white), default=None)),
    ("red text coloured and centred", len(red) > 500 and 150 < sum(x for x, _ in red) / max(len(red), 1) < 350,
     (len(red), sum(x for x, _ in red) / max(len(red), 1))),
    ("bitmap-font glyphs drawn", len(bitmap) > 200, len(bitmap)),
    ("outlined text: white inside a blue outline", len(inner) > 300 and len(outline) > 300, (len(inner), len(outline))),
    ("TTF configuration's outline: even around each block, inside the box", even(blocks[100]), blocks[100]),
    ("TTF enableOutline: even around each block, inside the box", even(blocks[300]), blocks[300]),
    ("system-font enableOutline: even around each block, inside the box", even(blocks[500]), blocks[500]),
    ("shrinking box: 'Tap to start' that fits is drawn as its twin",
     len(fitting[20][0]) > 500 and fitting[20][0] == fitting[20][1], [len(f) for f in fitting[20]]),
    ("clamping box of its own size: its block and 'V' are drawn as its twin",
     len(fitting[520][0]) > 300 and fitting[520][0] == fitting[520][1], [len(f) for f in fitting[520]]),
    ("bitmap-font letters passing their cells: drawn in each clamping or shrinking box",
     all(len([p for p in pixels(*box) if lit(at(*p))]) > 200 for box in edges),
     [len([p for p in pixels(*box) if lit(at(*p))]) for box in edges]),
    ("nothing lit outside the boxes", not stray, stray[:5]),
]
report(checks)
CHECK
