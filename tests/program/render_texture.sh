#!/usr/bin/env bash
# Cameras and a render texture in a real window (under Xvfb when there is no
# display): camera masks and a colour brush (frame 60), a render texture
# drawn into, shown through its sprite and saved as PNG and JPEG files
# whose pixels are checked.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
SOURCE="$(cd "$2" && pwd)"
KEEP="${3:-}"
if [ -n "$KEEP" ]; then KEEP="$(cd "$(dirname "$KEEP")" && pwd)/$(basename "$KEEP")"; fi
WORK="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script" "$WORK/res" "$WORK/data"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
cp "$SOURCE/tests/program/render_texture.js" "$WORK/main.js"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/res" <<'IMAGES'
import sys
from png_frame import write_png
for name, rgba in (("red", (255, 0, 0, 255)), ("blue", (0, 0, 255, 255))):
    write_png("%s/%s.png" % (sys.argv[1], name), 16, 16, bytes(rgba) * 256)
IMAGES

export XDG_DATA_HOME="$WORK/data"
source "$SOURCE/tests/program/frame_support.sh"
save_frame

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" <<'CHECK'
import os, sys
from png_frame import read_png, report, scene_frame

work = sys.argv[1]
data = os.path.join(work, "data", "lorvenhall")
lines = open(os.path.join(work, "rt_result.txt")).read().splitlines() if os.path.exists(
    os.path.join(work, "rt_result.txt")) else []
checks = [(line[5:] if line.startswith("ok") else line[7:], line.startswith("ok - "), "")
          for line in lines if line.startswith(("ok - ", "FAIL - "))]
checks.append(("the script ran to its end", "render_texture done" in lines, lines[-3:]))

width, height, at = scene_frame(os.path.join(work, "frame.png"))
def near(p, q, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))
PURPLE, BLUE, RED, GREEN = (40, 0, 40), (0, 0, 255), (255, 0, 0), (0, 255, 0)
checks += [
    ("the second camera's brush cleared the window", near(at(900, 600), PURPLE), at(900, 600)),
    ("the default camera draws the mask-1 sprite", near(at(100, 100), BLUE), at(100, 100)),
    ("the default camera skips the mask-2 sprite", near(at(200, 100), PURPLE), at(200, 100)),
    ("the second camera draws the mask-2 sprite, moved", near(at(300, 100), RED), at(300, 100)),
    ("the second camera skips the mask-1 sprite", near(at(200, 95), PURPLE), at(200, 95)),
    # The texture's (0, 0) is at (568, 268) on the screen.
    ("the render texture shows its red square", near(at(568 + 16, 268 + 16), RED), at(584, 284)),
    ("the render texture shows its green clear", near(at(568 + 48, 268 + 48), GREEN), at(616, 316)),
    ("the square sits at the texture's lower left", near(at(568 + 16, 268 + 48), GREEN), at(584, 316)),
    # Auto-draw: the texture's (0, 0) is at (784, 284).
    ("auto-draw shows its child", near(at(784 + 8, 284 + 8), BLUE), at(792, 292)),
    ("auto-draw shows its clear colour", near(at(784 + 24, 284 + 24), (255, 255, 0)), at(808, 308)),
]

def image(name):
    path = os.path.join(data, name)
    if not os.path.exists(path):
        return None
    return read_png(path, all_channels=True)
png = image("rt.png")
if png:
    w, h, px = png
    checks += [
        ("rt.png is 64 x 64", (w, h) == (64, 64), (w, h)),
        ("rt.png: the red square at the lower left (rows top first)", near(px(16, 47)[:3], RED) and px(16, 47)[3] == 255,
         px(16, 47)),
        ("rt.png: green elsewhere", near(px(48, 16)[:3], GREEN) and near(px(16, 16)[:3], GREEN), (px(48, 16), px(16, 16))),
        ("rt.png has alpha", len(px(0, 0)) == 4, px(0, 0)),
    ]
else:
    checks.append(("rt.png written", False, "missing"))
rgb = image("rt_rgb.png")
checks.append(("rt_rgb.png has no alpha and the same pixels",
               rgb is not None and len(rgb[2](16, 47)) == 3 and near(rgb[2](16, 47), RED), rgb and rgb[2](16, 47)))
jpg = os.path.join(data, "rt.jpg")
cb = image("rt_cb.png")
checks.append(("rt_cb.png has the same pixels", cb is not None and near(cb[2](16, 47)[:3], RED), cb and cb[2](16, 47)))
checks.append(("rt.jpg is a JPEG", os.path.exists(jpg) and open(jpg, "rb").read(3) == b"\xff\xd8\xff", ""))
checks.append(("nothing written for an unknown format", not os.path.exists(os.path.join(data, "rt_bad.png")), ""))

report(checks)
CHECK
