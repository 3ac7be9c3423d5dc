#!/usr/bin/env bash
# Armatures in a real window (under Xvfb when there is no display): an
# armature file whose movement moves one bone (its child bone following),
# switches the child's display and hides a third bone, and two lamps (a
# plain bone over one tinted by its frame), one coloured cyan and one made
# transparent by script. Frame 60 is saved and its pixels checked; with a
# third argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/res" <<'IMAGES'
import sys
from png_frame import write_png
for name, rgb in [("red", (255, 0, 0)), ("green", (0, 255, 0)), ("blue", (0, 0, 255)), ("white", (255, 255, 255))]:
    write_png(sys.argv[1] + "/" + name + ".png", 40, 40, bytes(rgb + (255,)) * 1600)
IMAGES
cat > "$WORK/res/hero.json" <<'ARMATURE'
{"version": 1.5,
 "armatures": [{"name": "hero", "bones": [
   {"name": "body", "displays": [{"name": "res/red.png"}]},
   {"name": "hand", "parent": "body", "x": 100, "displays": [{"name": "res/green.png"}, {"name": "res/blue.png"}]},
   {"name": "gone", "y": 200, "displays": [{"name": "res/green.png"}]},
   {"name": "tint", "y": -150, "displays": [{"name": "res/white.png"}]}]},
  {"name": "lamp", "bones": [
   {"name": "plain", "displays": [{"name": "res/white.png"}]},
   {"name": "tinted", "y": -100, "displays": [{"name": "res/white.png"}]}]}],
 "animations": [{"name": "hero", "movements": [{"name": "go", "duration": 30, "loop": false, "bones": [
   {"name": "body", "frames": [{"frameIndex": 0}, {"frameIndex": 30, "x": 300}]},
   {"name": "hand", "frames": [{"frameIndex": 0}, {"frameIndex": 20, "displayIndex": 1}]},
   {"name": "gone", "frames": [{"frameIndex": 0}, {"frameIndex": 10, "displayIndex": -1}]},
   {"name": "tint", "frames": [{"frameIndex": 0, "color": {"a": 255, "r": 255, "g": 255, "b": 0}}]}]}]},
  {"name": "lamp", "movements": [{"name": "glow", "duration": 10, "loop": true, "bones": [
   {"name": "tinted", "frames": [{"frameIndex": 0, "color": {"a": 255, "r": 255, "g": 255, "b": 0}}]}]}]}]}
ARMATURE
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("res/hero.json");
  var hero = ccs.Armature.create("hero");
  hero.setPosition(200, 300);
  scene.addChild(hero);
  hero.getAnimation().play("go");
  [[800, function (lamp) { lamp.setColor({ r: 0, g: 255, b: 255 }); }],
   [900, function (lamp) { lamp.setOpacity(0); }]].forEach(function (entry) {
    var lamp = ccs.Armature.create("lamp");
    lamp.setPosition(entry[0], 600);
    entry[1](lamp);
    scene.addChild(lamp);
    lamp.getAnimation().play("glow");
  });
  scene.schedule(function () {
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

save_frame

check_frame <<'CHECK'
import sys
from png_frame import scene_frame, report

width, height, at = scene_frame(sys.argv[1])
RED, GREEN, BLUE, YELLOW, CYAN, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (0, 0, 0)
def near(p, q):
    return all(abs(a - b) < 24 for a, b in zip(p, q))
checks = [(name, near(at(x, y), want), at(x, y)) for name, x, y, want in [
    ("the moved bone shows at its last key frame", 500, 300, RED),
    ("its display is 40 wide, centred on the bone", 485, 315, RED),
    ("the bone left its bind pose", 200, 300, BLACK),
    ("the child bone followed, showing its second display", 600, 300, BLUE),
    ("the hidden bone does not show", 200, 500, BLACK),
    ("the tinted bone is yellow", 200, 150, YELLOW),
    ("the cyan armature's plain bone is cyan", 800, 600, CYAN),
    ("its yellow-tinted bone is green (tint times colour)", 800, 500, GREEN),
    ("the transparent armature's bones do not show", 900, 600, BLACK),
    ("nor its tinted bone", 900, 500, BLACK),
]]
report(checks)
CHECK
