#!/usr/bin/env bash
# Colour layers, a gradient and grid effects in a real window (under Xvfb
# when there is no display). Frame 60 is saved and its pixels checked: a
# colour layer, a half-transparent one over it, a gradient along x; a crate
# sprite under Waves3D against its twin drawn plainly; a green layer half
# faded by FadeOutTRTiles on a node grid of its own rectangle. The effects
# are held at fixed times, so the frame does not depend on the frame rate.
# With a third argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
cp "$SOURCE/game/res/crate.png" "$WORK/res/"
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();

  var red = cc.LayerColor.create({ r: 255, g: 0, b: 0, a: 255 }, 200, 150);
  red.setPosition(20, 20);
  scene.addChild(red);
  var veil = cc.LayerColor.create({ r: 255, g: 255, b: 255, a: 255 }, 100, 150);
  veil.setOpacity(128);
  veil.setPosition(120, 20);
  scene.addChild(veil);
  var gradient = cc.LayerGradient.create({ r: 255, g: 0, b: 0, a: 255 }, { r: 0, g: 0, b: 255, a: 255 }, { x: 1, y: 0 });
  gradient.changeWidthAndHeight(300, 150);
  gradient.setPosition(260, 20);
  scene.addChild(gradient);

  function crate(x, y) {
    var s = new cc.Sprite();
    s.initWithTexture(director.getTextureCache().addImage("res/crate.png"));
    s.getTexture().setAliasTexParameters();
    s.setScale(5);
    s.setPosition(x, y);
    return s;
  }
  // The twins: a plain crate at (200, 500), a waved one at (700, 500).
  scene.addChild(crate(200, 500));
  var waved = cc.NodeGrid.create();
  waved.addChild(crate(700, 500));
  scene.addChild(waved);
  var waves = cc.Waves3D.create(100, { width: 16, height: 12 }, 2, 60);
  waved.runAction(waves);

  // A green layer of 320 x 160 faded through a grid of its own rectangle.
  var tiles = cc.NodeGrid.create({ x: 640, y: 20, width: 320, height: 160 });
  var green = cc.LayerColor.create({ r: 0, g: 255, b: 0, a: 255 }, 320, 160);
  green.setPosition(640, 20);
  tiles.addChild(green);
  scene.addChild(tiles);
  var fade = cc.FadeOutTRTiles.create(100, { width: 8, height: 8 });
  tiles.runAction(fade);

  scene.schedule(function () {
    var frames = director.getTotalFrames();
    if (frames === 5) {
      // Held at fixed times from here on.
      director.getActionManager().pauseTarget(waved);
      director.getActionManager().pauseTarget(tiles);
      waves.update(0.125);
      fade.update(0.5);
    }
    if (frames > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

save_frame

check_frame <<'CHECK'
import sys
from png_frame import report, scene_frame

width, height, at = scene_frame(sys.argv[1])
def near(p, q, tolerance=12): return all(abs(a - b) <= tolerance for a, b in zip(p, q))
def dark(p): return sum(p) < 40

# The twins: the plain crate covers 120..280 x 420..580, the waved one is
# compared at the same places 500 to the right.
samples = [(x, y) for x in range(100, 301, 8) for y in range(400, 601, 8)]
differing = [(x, y) for x, y in samples if not near(at(x, y), at(x + 500, y), 30)]
checks = [
    ("colour layer red", near(at(60, 95), (255, 0, 0)), at(60, 95)),
    ("outside the layer dark", dark(at(10, 95)) and dark(at(60, 180)), (at(10, 95), at(60, 180))),
    ("half-transparent white over red", near(at(170, 95), (255, 128, 128), 6), at(170, 95)),
    ("gradient starts red on the left", near(at(262, 95), (255, 0, 0), 8), at(262, 95)),
    ("gradient mid-way half and half", near(at(410, 95), (128, 0, 128), 8), at(410, 95)),
    ("gradient ends blue on the right", near(at(558, 95), (0, 0, 255), 8), at(558, 95)),
    ("the plain crate is drawn", not dark(at(200, 500)) and not dark(at(130, 430)), (at(200, 500), at(130, 430))),
    ("the waved crate is drawn through its grid", not dark(at(700, 500)), at(700, 500)),
    ("waves move the crate's pixels: a quarter of the samples differ from its twin",
     len(differing) >= len(samples) // 4, "%d of %d" % (len(differing), len(samples))),
    ("the waves reach past the twin's right edge (nearer the eye there)", not dark(at(795, 500)) and dark(at(295, 500)),
     (at(795, 500), at(295, 500))),
    ("far from the crate the waved side stays dark", dark(at(700, 700)) and dark(at(450, 500)), (at(700, 700), at(450, 500))),
    ("faded tiles: the bottom-left tile is gone", dark(at(660, 30)), at(660, 30)),
    ("faded tiles: the top-right tiles are whole", near(at(940, 170), (0, 255, 0)) and near(at(800, 170), (0, 255, 0)),
     (at(940, 170), at(800, 170))),
    ("faded tiles: a shrinking tile shows green at its centre and dark at its edge",
     near(at(780, 110), (0, 255, 0)) and dark(at(762, 101)), (at(780, 110), at(762, 101))),
]
report(checks)
CHECK
