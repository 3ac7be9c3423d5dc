#!/usr/bin/env bash
# Draw nodes, clipping nodes and a progress timer in a real window (under
# Xvfb when there is no display). Frame 60 is saved and its pixels checked:
# filled shapes, a wide line, a crate sprite clipped to a disc, one clipped
# inverted by a square, two clipped by the ship sprite (its transparent
# corners cut away by an alpha threshold of 0.5, kept by one of 1), and a
# quarter of a radial progress timer; with a third argument the frame is
# also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
cp "$SOURCE/game/res/crate.png" "$SOURCE/game/res/ship.png" "$WORK/res/"
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  var RED = { r: 255, g: 0, b: 0, a: 255 }, GREEN = { r: 0, g: 255, b: 0, a: 255 };
  var BLUE = { r: 0, g: 0, b: 255, a: 255 }, WHITE = { r: 255, g: 255, b: 255, a: 255 };
  var YELLOW = { r: 255, g: 255, b: 0, a: 255 };

  var shapes = new cc.DrawNode();
  shapes.drawSolidRect({ x: 50, y: 50 }, { x: 250, y: 200 }, RED);
  shapes.drawDot({ x: 400, y: 125 }, 60, GREEN);
  shapes.drawSegment({ x: 550, y: 125 }, { x: 750, y: 125 }, 12, BLUE);
  shapes.setLineWidth(6);
  shapes.drawLine({ x: 50, y: 280 }, { x: 250, y: 280 }, WHITE);
  shapes.drawPolygon([{ x: 300, y: 230 }, { x: 420, y: 230 }, { x: 360, y: 330 }], 3, BLUE, 4, YELLOW);
  scene.addChild(shapes);

  function crate(size) {
    var s = new cc.Sprite();
    s.initWithTexture(director.getTextureCache().addImage("res/crate.png"));
    s.setScale(size / 32);
    return s;
  }
  // A crate sprite 240 wide seen through a disc of radius 80.
  var disc = new cc.DrawNode();
  disc.drawDot({ x: 0, y: 0 }, 80, WHITE);
  var clip = cc.ClippingNode.create(disc);
  clip.setPosition(200, 500);
  clip.addChild(crate(240));
  scene.addChild(clip);
  // A crate sprite 200 wide with a 100-wide square hole.
  var hole = new cc.DrawNode();
  hole.drawSolidRect({ x: -50, y: -50 }, { x: 50, y: 50 }, WHITE);
  var inverted = cc.ClippingNode.create(hole);
  inverted.setInverted(true);
  inverted.setPosition(500, 500);
  inverted.addChild(crate(200));
  scene.addChild(inverted);
  // Crates seen through the ship sprite (a diamond on transparent corners),
  // 128 wide: with an alpha threshold its corners do not count.
  [[250, 0.5], [680, 1]].forEach(function (c) {
    var ship = new cc.Sprite();
    ship.initWithTexture(director.getTextureCache().addImage("res/ship.png"));
    ship.setScale(4);
    var byShip = cc.ClippingNode.create(ship);
    byShip.setAlphaThreshold(c[1]);
    byShip.setPosition(880, c[0]);
    byShip.addChild(crate(160));
    scene.addChild(byShip);
  });
  // A quarter of a radial timer over a 160-wide crate.
  var timer = cc.ProgressTimer.create(crate(32));
  timer.setScale(5);
  timer.setPosition(780, 500);
  timer.setPercentage(25);
  scene.addChild(timer);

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
def dark(p): return sum(p) < 40
def lit(p): return sum(p) > 150

checks = [
    ("solid rect red", at(150, 125)[0] > 200 and at(150, 125)[1] < 40, at(150, 125)),
    ("outside the rect dark", dark(at(270, 125)), at(270, 125)),
    ("dot green at its centre", at(400, 125)[1] > 200 and at(400, 125)[0] < 40, at(400, 125)),
    ("dot green near its rim", at(455, 125)[1] > 200, at(455, 125)),
    ("dot round: its box corner dark", dark(at(450, 175)), at(450, 175)),
    ("segment blue along it", at(650, 130)[2] > 200, at(650, 130)),
    ("segment round end past its point", at(758, 125)[2] > 200, at(758, 125)),
    ("segment thin: off it dark", dark(at(650, 150)), at(650, 150)),
    ("wide line white", sum(at(150, 281)) > 600, at(150, 281)),
    ("polygon filled blue", at(360, 260)[2] > 200 and at(360, 260)[0] < 40, at(360, 260)),
    ("polygon border yellow", at(360, 231)[0] > 200 and at(360, 231)[1] > 200, at(360, 231)),
    ("clipped crate inside the disc", lit(at(200, 500)) and lit(at(260, 500)), (at(200, 500), at(260, 500))),
    ("clipped crate cut outside the disc", dark(at(300, 500)) and dark(at(290, 590)), (at(300, 500), at(290, 590))),
    ("inverted: the hole is dark", dark(at(500, 500)) and dark(at(540, 540)), (at(500, 500), at(540, 540))),
    ("inverted: crate around the hole", lit(at(580, 500)) and lit(at(500, 420)), (at(580, 500), at(500, 420))),
    ("alpha threshold: crate inside the ship", lit(at(880, 250)), at(880, 250)),
    ("alpha threshold: transparent corner cut", dark(at(826, 304)) and dark(at(934, 196)), (at(826, 304), at(934, 196))),
    ("threshold 1: the whole stencil quad counts", lit(at(826, 734)) and lit(at(880, 680)), (at(826, 734), at(880, 680))),
    ("radial timer: its first quarter shown", lit(at(830, 550)), at(830, 550)),
    ("radial timer: the rest hidden", dark(at(730, 550)) and dark(at(730, 450)) and dark(at(830, 450)),
     (at(730, 550), at(730, 450), at(830, 450))),
]
report(checks)
CHECK
