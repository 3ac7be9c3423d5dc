#!/usr/bin/env bash
# Skeleton nodes in a real window (under Xvfb when there is no display):
# region attachments textured from an atlas page (the right way up), a pose
# reached by playing an animation frame by frame, additive and multiply
# slots, a tinted node and debug-drawn bones. Frame 60 is saved and its
# pixels checked; with a third argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
# The atlas page: 16-pixel squares red, green, white along the top; below
# them a square red in its top half and blue in its bottom half.
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/parts.png" <<'IMAGE'
import sys
from png_frame import write_png
def pixel(x, y):
    if y < 16: return [(255, 0, 0, 255), (0, 255, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)][x // 16]
    if x < 16: return (255, 0, 0, 255) if y < 24 else (0, 0, 255, 255)
    return (0, 0, 0, 0)
write_png(sys.argv[1], 64, 32, bytes(v for y in range(32) for x in range(64) for v in pixel(x, y)))
IMAGE
cat > "$WORK/parts.atlas.json" <<'ATLAS'
{"pages": [{"image": "parts.png", "regions": {"red": [0, 0, 16, 16], "green": [16, 0, 16, 16],
  "white": [32, 0, 16, 16], "split": [0, 16, 16, 16]}}]}
ATLAS
cat > "$WORK/figure.json" <<'SKELETON'
{"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 40, "length": 150},
           {"name": "arm", "parent": "hip", "x": 0, "y": 0, "rotation": 90, "length": 100}],
 "slots": [{"name": "body", "bone": "hip", "attachment": "box"},
           {"name": "add", "bone": "hip", "blend": "additive"},
           {"name": "mul", "bone": "hip", "blend": "multiply"}],
 "skins": {"default": {"body": {"box": {"region": "red", "width": 100, "height": 100},
                                "grass": {"region": "green", "width": 100, "height": 100},
                                "card": {"region": "split", "width": 100, "height": 100},
                                "plain": {"region": "white", "width": 100, "height": 100}},
                       "add": {"dot": {"region": "red", "width": 40, "height": 40}},
                       "mul": {"dot": {"region": "red", "width": 40, "height": 40}}}},
 "animations": {"slide": {"bones": {"hip": {"translate": [{"time": 0, "x": 0}, {"time": 0.2, "x": 200}]}}}}}
SKELETON
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  function figure(x, y) {
    var node = new sp.SkeletonAnimation("figure.json", "parts.atlas.json");
    node.setPosition(x, y);
    scene.addChild(node);
    return node;
  }
  // Slides 200 to the right within 0.2 s of frames: from x 150 to x 350.
  figure(150, 560).setAnimation(0, "slide", false);
  // The atlas's top half of "split" (red) at the top of the quad.
  figure(600, 560).setAttachment("body", "card");
  // Green under an additive red dot (yellow) and a multiply red dot (black).
  var add = figure(150, 260);
  add.setAttachment("body", "grass");
  add.setAttachment("add", "dot");
  var mul = figure(400, 260);
  mul.setAttachment("body", "grass");
  mul.setAttachment("mul", "dot");
  // White tinted blue by the node's colour.
  var tinted = figure(650, 260);
  tinted.setAttachment("body", "plain");
  tinted.setColor({ r: 0, g: 0, b: 255 });
  // Bones drawn as lines: the hip along x from (850, 140), the arm up.
  var bones = figure(850, 100);
  bones.setAttachment("body", "");
  bones.setDebugBones(true);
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
def red(p): return p[0] > 200 and p[1] < 60 and p[2] < 60
def green(p): return p[1] > 200 and p[0] < 60 and p[2] < 60
def blue(p): return p[2] > 200 and p[0] < 60 and p[1] < 60
def yellow(p): return p[0] > 200 and p[1] > 200 and p[2] < 60
def dark(p): return sum(p) < 40
def redline(x, y): return any(at(x, y + d)[0] > 120 for d in (-1, 0, 1))

checks = [
    ("the slid box left its start", dark(at(150, 600)), at(150, 600)),
    ("the slid box at the end of its slide", red(at(350, 600)), at(350, 600)),
    ("the atlas region the right way up: red on top", red(at(600, 630)), at(600, 630)),
    ("... and blue below", blue(at(600, 570)), at(600, 570)),
    ("green body", green(at(150 - 40, 300)), at(110, 300)),
    ("an additive red dot over green is yellow", yellow(at(150, 300)), at(150, 300)),
    ("a multiply red dot over green is black", dark(at(400, 300)), at(400, 300)),
    ("around it the green body", green(at(440, 300)), at(440, 300)),
    ("a white box tinted blue", blue(at(650, 300)), at(650, 300)),
    ("the hip bone drawn as a line", redline(925, 140), at(925, 140)),
    ("the arm bone drawn up from the hip", any(at(850 + d, 200)[0] > 120 for d in (-1, 0, 1)), at(850, 200)),
    ("nothing drawn where no bone is", dark(at(925, 200)), at(925, 200)),
]
report(checks)
CHECK
