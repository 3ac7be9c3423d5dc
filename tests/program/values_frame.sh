#!/usr/bin/env bash
# Values scripts set, drawn in one frame of a real window (under Xvfb when
# there is no display), one cell each (values_frame.js): menu image items
# from files and sprite frames in their states, glowing labels, a hexagonal
# map staggered along y, a slider's cut progress bar, a render texture that
# keeps the window's projection, point-light range, spot-light cones and
# forced depth writes. Frame 60 is checked; with a third argument it is also
# copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/img" "$WORK/maps" "$WORK/m"
cp "$SOURCE/tests/harness/prelude.js" "$WORK/"
cp "$SOURCE/tests/program/values_frame.js" "$WORK/main.js"
cp "$SOURCE/tests/fixtures/game/maps/tiles.png" "$WORK/maps/"
cat > "$WORK/maps/hexy.tmx" <<'MAP'
<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="hexagonal" width="2" height="2" tilewidth="8" tileheight="8"
     staggeraxis="y" staggerindex="odd" hexsidelength="4">
<tileset firstgid="1" name="colours" tilewidth="8" tileheight="8">
 <image source="tiles.png" width="16" height="16"/>
</tileset>
<layer name="ground" width="2" height="2">
<data encoding="csv">
1,2,3,3
</data>
</layer>
</map>
MAP
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/img" <<'IMAGES'
import sys
from png_frame import write_png
def solid(name, w, h, rgb):
    write_png("%s/%s.png" % (sys.argv[1], name), w, h, bytes(rgb + (255,)) * (w * h))
def split(name, w, h, colour):
    write_png("%s/%s.png" % (sys.argv[1], name), w, h,
              b"".join(bytes(colour(x, y) + (255,)) for y in range(h) for x in range(w)))
solid("normal", 40, 20, (255, 0, 0))
solid("selected", 40, 20, (0, 255, 0))
solid("disabled", 40, 20, (0, 0, 255))
split("halves", 40, 20, lambda x, y: (255, 0, 0) if x < 20 else (0, 0, 255))
split("upright", 20, 40, lambda x, y: (0, 255, 0) if y < 20 else (255, 255, 0))
solid("bar", 40, 10, (60, 60, 60))
solid("yellow", 8, 8, (255, 255, 0))
split("progress", 40, 10, lambda x, y: (255, 0, 0) if x < 20 else (0, 255, 0))
IMAGES

save_frame

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" <<'CHECK'
import os, sys
from png_frame import report, scene_frame

work = sys.argv[1]
width, height, at = scene_frame(os.path.join(work, "frame.png"))
values = {}
for line in open(os.path.join(work, "values_result.txt")).read().splitlines():
    key, *rest = line.split()
    values[key] = tuple(float(v) for v in rest)
def near(p, q, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))
def px(name):
    x, y = values["at_" + name]
    return at(int(round(x)), int(round(y)))
def box_pixels(key, margin, keep):
    x0, y0, x1, y1 = values[key]
    return [(x, y) for y in range(int(y0) - margin, int(y1) + margin) for x in range(int(x0) - margin, int(x1) + margin)
            if 0 <= x < width and 0 <= y < height and keep(at(x, y))]
RED, GREEN, BLUE, YELLOW, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0)

turned_left, turned_right = at(580 - 20, 450), at(580 + 20, 450)
green_glow = box_pixels("glow_box", 12, lambda p: p[1] > 60 and p[0] < p[1] // 2 and p[2] < p[1] // 2)
white_text = box_pixels("glow_box", 0, lambda p: min(p) > 200)
magenta_glow = box_pixels("text_box", 12, lambda p: p[0] > 60 and p[2] > 60 and p[1] < min(p[0], p[2]) // 2)
# Hex map at (40, 60), ten times, in tile units: row 0 (y 6..14) red | green from x 0;
# row 1 (y 0..8, over row 0 where they meet) blue from x 4, shifted half a tile right.
def tile(x, y): return at(40 + int(x * 10), 60 + int(y * 10))
near_light, far_light, inner, edge = px("near"), px("far"), px("inner"), px("edge")

checks = [
    ("menu item from files shows its normal image", near(at(80, 450), RED), at(80, 450)),
    ("and fills its size (40 x 20, twice)", near(at(80 - 36, 450 - 16), RED) and near(at(80 - 44, 450), BLACK),
     (at(80 - 36, 450 - 16), at(80 - 44, 450))),
    ("selected: the selected image", near(at(200, 450), GREEN), at(200, 450)),
    ("disabled: the disabled image", near(at(320, 450), BLUE), at(320, 450)),
    ("sprite frame: its rectangle of the texture (the blue half)",
     near(at(440 - 25, 450), BLUE) and near(at(440 + 25, 450), BLUE), (at(440 - 25, 450), at(440 + 25, 450))),
    ("rotated sprite frame: 40 x 20 upright", values["turned_size"] == (40.0, 20.0), values["turned_size"]),
    ("rotated sprite frame: the image turned (its two halves side by side)",
     (near(turned_left, GREEN) and near(turned_right, YELLOW)) or (near(turned_left, YELLOW) and near(turned_right, GREEN)),
     (turned_left, turned_right)),
    ("label glow: green around the white letters", len(green_glow) > 400 and len(white_text) > 200,
     (len(green_glow), len(white_text))),
    ("ccui.Text glow: magenta around its letters", len(magenta_glow) > 300, len(magenta_glow)),
    ("hex y: row 0 starts at the left edge (red)", near(tile(2, 11), RED), tile(2, 11)),
    ("hex y: row 0's second tile (green)", near(tile(13, 11), GREEN), tile(13, 11)),
    ("hex y: row 1 shifted half a tile right: nothing at its left", near(tile(2, 3), BLACK), tile(2, 3)),
    ("hex y: row 1's tiles from x 4 (blue)", near(tile(6, 3), BLUE) and near(tile(18, 3), BLUE), (tile(6, 3), tile(18, 3))),
    ("hex y: rows 6 apart (row 1 over row 0 up to y 8)", near(tile(6, 7), BLUE) and near(tile(2, 9), RED),
     (tile(6, 7), tile(2, 9))),
    ("slider at 50 %: the progress image's left half only (red to the ball)",
     near(at(300 + 15 * 5, 105), RED) and near(at(300 + 5 * 5, 105), RED), (at(375, 105), at(325, 105))),
    ("slider: the bar beyond the ball", near(at(300 + 30 * 5, 105), (60, 60, 60), 20), at(450, 105)),
    ("render texture keeping the matrix: the window's right half in its right half",
     near(at(800, 150), YELLOW) and near(at(690, 150), BLACK), (at(800, 150), at(690, 150))),
    ("point light within range lights its cube", min(near_light) > 170, near_light),
    ("point light whose range ends short leaves its cube dark", max(far_light) < 30, far_light),
    ("spot light: fully lit inside the inner cone", min(inner) > 200, inner),
    ("spot light: dimmer between the inner and outer cones", 40 < edge[0] < 180 and edge[0] == edge[1], edge),
    ("see-through cube: the cube behind, drawn after it, shows through", near(px("glass"), GREEN, 60), px("glass")),
    ("forced depth writes: the cube behind is hidden", px("forced")[1] < 40 and px("forced")[0] > 60, px("forced")),
]
report(checks)
CHECK
