#!/usr/bin/env bash
# A height-map terrain and a 3D particle system in a real window (under Xvfb
# when there is no display): a flat terrain lit straight down shows detail
# map 0 where the alpha map is red and detail map 1 where it is green; a
# fountain's particles rise under a force above their emitter. Frame 60 is
# checked; with a third argument it is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
cp "$SOURCE/tests/program/terrain_frame.js" "$WORK/main.js"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/res" <<'IMAGES'
import sys
from png_frame import write_png
res = sys.argv[1]
write_png(res + "/flat.png", 9, 9, bytes((0, 0, 0, 255)) * 81)
write_png(res + "/red.png", 2, 2, bytes((255, 0, 0, 255)) * 4)
write_png(res + "/green.png", 2, 2, bytes((0, 255, 0, 255)) * 4)
write_png(res + "/alpha.png", 2, 1, bytes((255, 0, 0, 255, 0, 255, 0, 255)))
write_png(res + "/dot.png", 2, 2, bytes((255, 255, 255, 255)) * 4)
IMAGES
cat > "$WORK/res/fountain.json" <<'JSON'
{"quota": 500, "material": "dot", "defaultWidth": 0.4, "defaultHeight": 0.4,
 "emitters": [{"type": "point", "position": [0, 0, 0], "rate": 120, "life": 5, "velocity": 1, "direction": [0, 1, 0]}],
 "affectors": [{"type": "force", "force": [0, 3, 0]}]}
JSON
echo '{"dot": {"texture": "dot.png", "blend": {"src": "one", "dst": "zero"}}}' > "$WORK/res/materials.json"
save_frame

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" <<'CHECK'
import os, sys
from png_frame import report, scene_frame

work = sys.argv[1]
width, height, at = scene_frame(os.path.join(work, "frame.png"))
lines = open(os.path.join(work, "terrain_result.txt")).read().splitlines()
points = dict((l.split()[0], tuple(float(v) for v in l.split()[1:])) for l in lines if l.startswith("at_"))
def near(p, q, tolerance=14):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))
def px(name):
    x, y = points[name]
    return at(int(round(x)), int(round(y)))
RED, GREEN, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (255, 255, 255), (0, 0, 0)
checks = [
    ("detail map 0 in full where the alpha map is red", near(px("at_red"), RED), px("at_red")),
    ("detail map 1 in full where the alpha map is green", near(px("at_green"), GREEN), px("at_green")),
    ("nothing past the terrain's edge", near(px("at_outside"), BLACK), px("at_outside")),
    ("particles at the emitter", near(px("at_emitter"), WHITE), px("at_emitter")),
    ("particles risen under the force", near(px("at_risen"), WHITE), px("at_risen")),
    ("none beside the column", near(px("at_beside"), BLACK), px("at_beside")),
    ("none higher than the force takes them in a second", near(px("at_above"), BLACK), px("at_above")),
]
checks += [(l[5:], True, "") for l in lines if l.startswith("ok - ")]
checks += [(l[7:], False, "") for l in lines if l.startswith("FAIL - ")]
report(checks)
CHECK
