#!/usr/bin/env bash
# Runs the sample game in a real window (under Xvfb when there is no
# display) and checks the pixels of a drawn frame: a probe lets the ship
# move, then holds the scene still with the ship mirrored (and the lantern,
# once it has animated and moved, on one frame), checks that the crates of
# the yard have come to rest on their ground, and the program
# saves frame 60 (LORVENHALL_SCREENSHOT); the checks read that PNG.
# With a third argument the frame is also copied there (the screenshot of
# the documentation).
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cp -r "$SOURCE/game/res" "$WORK/res"
cp "$SOURCE/game/main.js" "$WORK/game_main.js"
cat > "$WORK/main.js" <<'PROBE'
require("game_main.js");
(function () {
  var director = cc.Director.getInstance();
  var ship = lorvenhall.ship, beacon = lorvenhall.beacon;
  var startX = ship.getPositionX(), held = 0;
  // The lantern must show three frames of its animation and move before it
  // is held still, showing the third frame by the animation's name.
  var lantern = lorvenhall.lantern, lanternY = lantern.getPositionY(), lanternMoved = false, lanternHeld = false;
  var sheet = cc.SpriteFrameCache.getInstance(), lanternFrames = {};
  var probe = new cc.Node();
  probe.schedule(function () {
    var frame = director.getTotalFrames();
    if (!lanternHeld) {
      for (var i = 0; i < 4; i++) {
        if (lantern.isFrameDisplayed(sheet.getSpriteFrame("lantern" + i + ".png"))) lanternFrames[i] = true;
      }
      if (lantern.getPositionY() !== lanternY) lanternMoved = true;
      if (frame >= 40 && lanternMoved && Object.keys(lanternFrames).length >= 3) {
        lantern.stopAllActions();
        lantern.setPosition(150, 568);
        lantern.setDisplayFrameWithAnimationName("glow", 2);
        lanternHeld = true;
      } else if (frame > 55) {
        throw new Error("the lantern did not animate");
      }
    }
    if (!held && ship.getPositionX() !== startX) {
      ship.unscheduleAllCallbacks();
      beacon.unscheduleAllCallbacks();
      ship.setPosition(300, 400);
      ship.setFlippedX(true);
      beacon.setRotation(0);
      beacon.setOpacity(255);
      held = frame;
      if (held > 50) throw new Error("the ship did not move in time");
    }
    // The yard's crates have landed by frame 50: two on the ground strip,
    // the third on the second; the checks look for them there.
    if (frame >= 50) {
      var rests = [[660, 152], [800, 152], [806, 200]];
      lorvenhall.physicsCrates.forEach(function (crate, i) {
        var p = crate.body.getPosition();
        if (Math.abs(p.x - rests[i][0]) > 3 || Math.abs(p.y - rests[i][1]) > 2 || Math.abs(crate.body.getAngle()) > 0.05)
          throw new Error("crate " + i + " rests at " + p.x + ", " + p.y);
      });
    }
    // Textures drawn in a window are GL textures (the game does not close,
    // and the test times out, when they are not).
    if (frame > 90 && lanternHeld && ship.getTexture().getName() > 0 && lorvenhall.crates.getTexture().getName() > 0) close();
  }, 0);
  lorvenhall.scene.addChild(probe);
})();
PROBE

save_frame

check_frame <<'CHECK'
import sys
from png_frame import report, scene_frame

width, height, at = scene_frame(sys.argv[1])
def near(actual, expected, tolerance=12):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))

checks = [
    ("window size", (width, height) == (1024, 768), (width, height)),
    ("background", near(at(500, 300), (10, 16, 46)), at(500, 300)),
    # The ship (scale 2, 64 x 64 around (300, 400)), mirrored: the red nose
    # is on the left, the yellow body on the right.
    ("ship body", near(at(310, 400), (255, 220, 0)), at(310, 400)),
    ("ship nose mirrored", near(at(275, 400), (255, 40, 0)), at(275, 400)),
    ("ship corner clear", near(at(272, 372), (10, 16, 46)), at(272, 372)),
    # Crates of the batch node: blue inside a light border (the first is
    # scaled 2 around (64, 48), the second 1.5 around (164, 48)).
    ("crate inside", near(at(64, 48), (30, 60, 200)), at(64, 48)),
    ("crate border", near(at(64 - 30, 48), (200, 200, 255)), at(34, 48)),
    ("second crate", near(at(164, 48), (30, 60, 200)), at(164, 48)),
    ("between crates", near(at(114, 48), (10, 16, 46)), at(114, 48)),
    # The beacon: the ship tinted red (colour times texture), unturned.
    ("beacon tinted", near(at(1024 - 120 - 8, 768 - 180), (255, 52, 0)), at(896, 588)),
    # The lantern (scale 2 around (150, 568)) held on its third frame: the
    # pale flame in the middle, the dark body above it, the iron frame.
    ("lantern flame of frame 3", near(at(150, 560), (255, 250, 200)), at(150, 560)),
    ("lantern body", near(at(150, 582), (40, 30, 20)), at(150, 582)),
    ("lantern iron", near(at(133, 568), (70, 60, 50)), at(133, 568)),
]
checks += [
    # The night sky of the draw node: the crescent moon, its dark inside.
    ("moon", near(at(840, 680), (255, 242, 191)), at(840, 680)),
    ("moon's crescent", near(at(808, 698), (10, 16, 46)), at(808, 698)),
    # The yard: the tile-map strip (grass over earth) and the posts.
    ("grass tile", at(600, 126)[1] > 150 and at(600, 126)[0] < 130, at(600, 126)),
    ("earth tile", near(at(600, 104), (120, 80, 40)), at(600, 104)),
    ("post", near(at(564, 200), (140, 97, 51)), at(564, 200)),
    # Crates on bodies (scale 1.5, 48 x 48) where the probe found the
    # bodies resting: their blue inside, their border on the grass, and
    # nothing left where they started.
    ("yard crate on the ground", near(at(660, 152), (30, 60, 200)), at(660, 152)),
    ("its border on the grass", near(at(660, 130), (200, 200, 255)), at(660, 130)),
    ("no crate where it fell from", near(at(660, 240), (10, 16, 46)), at(660, 240)),
    ("second yard crate", near(at(800, 152), (30, 60, 200)), at(800, 152)),
    ("crate stacked on it", near(at(806, 200), (30, 60, 200)), at(806, 200)),
    ("above the stack", near(at(806, 240), (10, 16, 46)), at(806, 240)),
    # The scale-9 button (200 x 56 around (380, 160)): green panel, light
    # rim kept thin at the stretched edges, rounded corner left clear.
    ("button panel", near(at(292, 145), (40, 150, 110)), at(292, 145)),
    ("button rim", near(at(281, 160), (210, 240, 225), 30), at(281, 160)),
    ("button rim thin", near(at(287, 160), (40, 150, 110)), at(287, 160)),
    ("button corner clear", near(at(280, 133), (10, 16, 46), 20), at(280, 133)),
    ("outside the button", near(at(380, 200), (10, 16, 46)), at(380, 200)),
]
label = sum(1 for x in range(300, 460) for y in range(150, 172) if min(at(x, y)) > 200)
checks.append(("button title drawn", label > 40, label))
title = sum(1 for x in range(300, 724, 2) if at(x, 768 - 70)[0] > 150)
checks.append(("title text drawn", title > 10, title))
report(checks)
CHECK
