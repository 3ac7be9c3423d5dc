#!/usr/bin/env bash
# Chipmunk in a real window (under Xvfb when there is no display): a physics
# debug node draws a space (a static ground segment, a ball resting on it, a
# box hanging from a pin joint) and a physics sprite follows a falling body.
# Frame 60 is saved and its pixels checked; with a third argument the frame
# is also copied there.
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
  var v0 = { x: 0, y: 0 };

  var space = new cp.Space();
  space.setGravity({ x: 0, y: -300 });
  var ground = new cp.SegmentShape(space.getStaticBody(), { x: 50, y: 100 }, { x: 750, y: 100 }, 8);
  space.addShape(ground);
  var ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 40, v0)));
  ball.setPosition({ x: 200, y: 200 });
  space.addShape(new cp.CircleShape(ball, 40, v0));
  var box = space.addBody(new cp.Body(1, cp.momentForBox(1, 80, 80)));
  box.setPosition({ x: 500, y: 350 });
  cp.spaceAddShape(space.getHandle(), cp.boxShapeNew(box.getHandle(), 80, 80, 0));
  space.addConstraint(new cp.PinJoint(space.getStaticBody(), box, { x: 500, y: 550 }, v0));

  var debug = cc.PhysicsDebugNode._create(space.getHandle());
  scene.addChild(debug);

  // A crate following a body that falls from 700 onto nothing: after a
  // second it is far below where it started.
  var falling = new cp.Body(1, 1);
  falling.setPosition({ x: 650, y: 500 });
  var crate = cc.PhysicsSprite.create("res/crate.png");
  crate.setScale(2);
  crate._setCPBody(falling.getHandle());
  scene.addChild(crate);

  scene.schedule(function (dt) {
    space.step(1 / 60);
    falling.setPosition({ x: 650, y: 500 - director.getTotalFrames() * 3 });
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
def lit(p): return sum(p) > 60

checks = [
    ("ground segment drawn", lit(at(400, 100)), at(400, 100)),
    ("above the ground dark", dark(at(400, 160)), at(400, 160)),
    ("the ball rests on the ground", lit(at(200, 148)), at(200, 148)),
    ("no ball where it started", dark(at(200, 330)), at(200, 330)),
    ("the hanging box drawn", lit(at(500, 350)), at(500, 350)),
    ("its pin joint drawn", lit(at(500, 500)), at(500, 500)),
    ("the crate left its start", dark(at(650, 500)), at(650, 500)),
    ("the crate follows its body down", lit(at(650, 500 - 61 * 3)) or lit(at(650, 500 - 60 * 3)), at(650, 320)),
]
report(checks)
CHECK
