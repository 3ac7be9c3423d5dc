#!/usr/bin/env bash
# Particles and a motion streak in a real window (under Xvfb when there is no
# display): a fire emitter made from a value map, a galaxy preset and a
# streak whose head sweeps left to right. Frame 60 is saved and its pixels
# checked; with a third argument the frame is also copied there.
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
  var fire = cc.ParticleSystem.create({
    maxParticles: 300, particleLifespan: 1.5, angle: 90, angleVariance: 15, speed: 120, speedVariance: 30,
    gravityy: -40, sourcePositionVariancex: 30, startParticleSize: 24, finishParticleSize: 6,
    startColorRed: 1, startColorGreen: 0.45, startColorBlue: 0.1, startColorAlpha: 1,
    finishColorRed: 0.6, finishColorAlpha: 0.2, blendFuncSource: 770, blendFuncDestination: 1,
    textureFileName: "res/crate.png", emitterType: 0
  });
  fire.setPosition(250, 250);
  scene.addChild(fire);
  var galaxy = cc.ParticleGalaxy.create();
  galaxy.setTexture(director.getTextureCache().addImage("res/crate.png"));
  galaxy.setPosition(700, 450);
  scene.addChild(galaxy);
  var streak = cc.MotionStreak.create(1, 2, 24, { r: 80, g: 255, b: 120 }, "res/crate.png");
  scene.addChild(streak);
  var x = 100;
  streak.schedule(function () {
    x = Math.min(x + 12, 900);
    streak.setPosition(x, 650);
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
def lit(x0, y0, x1, y1, test):
    return sum(1 for x in range(x0, x1, 3) for y in range(y0, y1, 3) if test(at(x, y)))

fire = lit(200, 250, 300, 400, lambda p: p[0] > 60 and p[0] >= p[2])
galaxy = lit(600, 350, 800, 550, lambda p: sum(p) > 60)
streak = lit(300, 640, 700, 660, lambda p: p[1] + p[2] > 60 and p[0] < p[1])
checks = [
    ("fire drawn above its emitter", fire > 100, fire),
    ("galaxy drawn around its centre", galaxy > 100, galaxy),
    ("streak drawn behind its head", streak > 50, streak),
    ("background clear", sum(at(900, 100)) < 30, at(900, 100)),
]
report(checks)
CHECK
