#!/usr/bin/env bash
# 3D in a real window (under Xvfb when there is no display), under a
# perspective camera: a small cube drawn before a larger one behind it,
# perspective sizes, textured and lit cubes, cubes drawn with materials and
# program states set by script, a skinned quad moved by its animation,
# another half-way through a cross-fade, and a sky box (behind everything; along -z its sixth image).
# A second run turns the camera towards +x, where the sky shows its first
# image. Frame 60 of each run is checked; with a third argument the first
# frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res" "$WORK/m"
cp "$SOURCE/tests/harness/prelude.js" "$WORK/"
cp "$SOURCE/tests/program/threed_frame.js" "$WORK/main.js"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/res" <<'IMAGES'
import sys
from png_frame import write_png
colours = {"px": (255, 0, 0), "nx": (0, 255, 0), "py": (0, 0, 255), "ny": (255, 255, 0),
           "pz": (255, 0, 255), "nz": (0, 255, 255), "tex": (0, 0, 200), "mt": (255, 128, 128)}
for name, rgb in colours.items():
    write_png("%s/%s.png" % (sys.argv[1], name), 8, 8, bytes(rgb + (255,)) * 64)
IMAGES

echo "front" > "$WORK/phase.txt"
save_frame
cp "$WORK/frame.png" "$WORK/front.png"
mv "$WORK/threed_result.txt" "$WORK/front_result.txt"
echo "east" > "$WORK/phase.txt"
KEEP="" save_frame

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" <<'CHECK'
import os, sys
from png_frame import report, scene_frame

work = sys.argv[1]
width, height, at = scene_frame(os.path.join(work, "front.png"))
_, _, east = scene_frame(os.path.join(work, "frame.png"))
lines = open(os.path.join(work, "front_result.txt")).read().splitlines()
points = dict((l.split()[0], tuple(float(v) for v in l.split()[1:])) for l in lines if l.startswith("at_"))
def near(p, q, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))
def px(name, dx=0, dy=0):
    x, y = points[name]
    return at(int(round(x + dx)), int(round(y + dy)))
RED, GREEN, BLUE, CYAN, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 200), (0, 255, 255), (255, 255, 0)
MAGENTA = (255, 0, 255)
small = points["at_small_half"][0]
big = points["at_big_half"][0]
checks = [
    ("the small cube in front of the larger one drawn after it", near(px("at_small"), RED), px("at_small")),
    ("the larger cube around it", near(px("at_small", small + 40, 0), GREEN), px("at_small", small + 40, 0)),
    ("perspective: the small cube's half width on screen", abs(small - 74) < 4, small),
    ("perspective: the larger cube's front face, farther, smaller than its size says",
     abs(big - 3 * 74 * 9 / 17) < 6, big),
    ("the larger cube reaches its projected edge", near(px("at_big", 8 - big, 100), GREEN), px("at_big", 8 - big, 100)),
    ("and ends there", near(px("at_big", -big - 8, 100), CYAN), px("at_big", -big - 8, 100)),
    ("the textured cube shows its texture", near(px("at_textured"), BLUE), px("at_textured")),
    ("the lit cube: ambient plus the directional light's Lambert term on its front",
     near(px("at_lit"), (240, 140, 40), 14), px("at_lit")),
    ("the lit cube: ambient only on the face the light does not reach",
     near(px("at_lit_side"), (40, 40, 40), 14), px("at_lit_side")),
    ("the skinned quad moved with its animation", near(px("at_moved"), YELLOW), px("at_moved")),
    ("and left where it started", not near(px("at_rest"), YELLOW), px("at_rest")),
    ("the invisible mesh is not drawn", near(px("at_hidden"), CYAN), px("at_hidden")),
    ("a material set on the sprite draws with its chosen technique and the uniform set on it",
     near(px("at_mat_colour"), (128, 0, 255), 3), px("at_mat_colour")),
    ("a material set on a mesh draws with the material's texture",
     near(px("at_mat_texture"), (255, 128, 128), 3), px("at_mat_texture")),
    ("the sprite's program state draws it", near(px("at_sprite_state"), (128, 128, 0), 3), px("at_sprite_state")),
    ("a mesh's program state draws it", near(px("at_mesh_state"), (0, 128, 255), 3), px("at_mesh_state")),
    ("half-way through a cross-fade the skinned quad covers the middle: over hop's place",
     near(px("at_fade_hop_side"), MAGENTA), px("at_fade_hop_side")),
    ("and over move's", near(px("at_fade_move_side"), MAGENTA), px("at_fade_move_side")),
    ("but not hop's pose alone", not near(px("at_fade_hop_only"), MAGENTA), px("at_fade_hop_only")),
    ("nor move's", not near(px("at_fade_move_only"), MAGENTA), px("at_fade_move_only")),
    ("the sky along -z shows its sixth image", near(at(20, height // 2), CYAN), at(20, height // 2)),
    ("the sky towards +x shows its first image", near(east(width // 2, height // 2), RED), east(width // 2, height // 2)),
]
checks += [(l[5:], True, "") for l in lines if l.startswith("ok - ")]
checks += [(l[7:], False, "") for l in lines if l.startswith("FAIL - ")]
report(checks)
CHECK
