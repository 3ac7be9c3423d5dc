#!/usr/bin/env bash
# 3D physics in a real window (under Xvfb when there is no display): the
# physics world's debug lines drawn over the scene through its debug camera,
# and a physics sprite that fell onto a ground box. Frame 90 is checked;
# with a third argument it is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/m"
cp "$SOURCE/tests/harness/prelude.js" "$WORK/"
cp "$SOURCE/tests/program/physics3d_frame.js" "$WORK/main.js"
FRAME=90 save_frame

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" <<'CHECK'
import os, sys
from png_frame import report, scene_frame

work = sys.argv[1]
width, height, at = scene_frame(os.path.join(work, "frame.png"))
lines = open(os.path.join(work, "physics3d_result.txt")).read().splitlines()
points = dict((l.split()[0], tuple(float(v) for v in l.split()[1:])) for l in lines if l.startswith("at_"))
def px(name, dx=0, dy=0):
    x, y = points[name]
    return at(int(round(x + dx)), int(round(y + dy)))
def lit(p):
    return max(p) > 60
def red(p):
    return p[0] > 120 and p[1] < 60 and p[2] < 60
# A one-pixel line: look a few pixels around the projected edge.
edge = [px("at_edge", 0, dy) for dy in range(-3, 4)]
checks = [
    ("the debug lines draw the static box's edge", any(lit(p) for p in edge), edge),
    ("the box itself is not drawn, only its lines", not lit(px("at_inside")), px("at_inside")),
    ("the physics sprite is drawn where its body rests", red(px("at_rest")), px("at_rest")),
    ("and no longer where it started", not red(px("at_start")), px("at_start")),
]
checks += [(l[5:], True, "") for l in lines if l.startswith("ok - ")]
checks += [(l[7:], False, "") for l in lines if l.startswith("FAIL - ")]
report(checks)
CHECK
