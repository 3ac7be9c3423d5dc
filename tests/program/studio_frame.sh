#!/usr/bin/env bash
# Editor timelines and skeletons in a real window (under Xvfb when there is
# no display): a sprite moved and re-textured by a running action timeline,
# a skeleton showing the skins of a skin group, and a bone's debug diamond
# drawn over its skin. Frame 60 is saved and its pixels checked; with a third
# argument the frame is also copied there.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
mkdir -p "$WORK/res"
python3 - "$WORK/res" <<'IMAGES'
import struct, sys, zlib
def solid(path, size, rgb):
    rows = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)
solid(sys.argv[1] + "/red.png", 40, (255, 0, 0))
solid(sys.argv[1] + "/green.png", 40, (0, 255, 0))
solid(sys.argv[1] + "/blue.png", 40, (0, 0, 255))
solid(sys.argv[1] + "/big_red.png", 80, (255, 0, 0))
IMAGES
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  function image(file) {
    var s = new cc.Sprite();
    s.initWithFile(file);
    return s;
  }

  // A sprite moved from (100, 100) to (400, 100) over frames 0 to 30 and
  // given the green image at frame 20, by a timeline found by action tag.
  var root = new cc.Node();
  var sprite = image("res/red.png");
  sprite.setPosition(100, 100);
  sprite.setUserObject(ccs.ActionTimelineData.create(1));
  root.addChild(sprite);
  var move = ccs.Timeline.create();
  move.setActionTag(1);
  [[0, 100], [30, 400]].forEach(function (key) {
    var frame = ccs.PositionFrame.create();
    frame.setFrameIndex(key[0]);
    frame.setPosition({ x: key[1], y: 100 });
    move.addFrame(frame);
  });
  var texture = ccs.TextureFrame.create();
  texture.setFrameIndex(20);
  texture.setTextureName("res/green.png");
  move.addFrame(texture);
  var action = ccs.ActionTimeline.create();
  action.addTimeline(move);
  action.setDuration(30);
  action.setTimeSpeed(2);
  scene.addChild(root);
  root.runAction(action);
  action.gotoFrameAndPlay(0, false);

  // A skeleton whose bone shows the skin its group names.
  var skeleton = ccs.SkeletonNode.create();
  skeleton.setPosition(600, 300);
  var bone = ccs.BoneNode.create();
  bone.setName("b");
  skeleton.addChild(bone);
  [["red", "big_red"], ["blue", "blue"]].forEach(function (names) {
    var skin = image("res/" + names[1] + ".png");
    skin.setName(names[0]);
    bone.addSkin(skin, true);
  });
  skeleton.addSkinGroup("cold", { b: "blue" });
  skeleton.changeSkins("cold");
  scene.addChild(skeleton);

  // A bone's debug diamond (200 long, 60 wide, yellow) over its 80 x 80 skin.
  var debugBone = ccs.BoneNode.create(200);
  debugBone.setPosition(100, 500);
  var big = image("res/big_red.png");
  big.setPosition(100, 0);
  debugBone.addSkin(big, true);
  debugBone.setDebugDrawWidth(60);
  debugBone.setDebugDrawColor({ r: 255, g: 255, b: 0, a: 255 });
  debugBone.setDebugDrawEnabled(true);
  scene.addChild(debugBone);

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
RED, GREEN, BLUE, YELLOW, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0)
def near(p, q):
    return all(abs(a - b) < 24 for a, b in zip(p, q))
checks = [(name, near(at(x, y), want), at(x, y)) for name, x, y, want in [
    ("the moved sprite is at its last key frame", 400, 100, GREEN),
    ("the moved sprite shows its new texture at an edge", 385, 115, GREEN),
    ("the sprite left its first place", 100, 100, BLACK),
    ("the skin group's skin shows", 600, 300, BLUE),
    ("the skin the group hides does not show", 570, 330, BLACK),
    ("the diamond is drawn over the skin", 200, 500, YELLOW),
    ("the diamond reaches toward the bone's origin", 130, 500, YELLOW),
    ("the diamond is as wide as asked", 200, 525, YELLOW),
    ("the skin shows outside the diamond", 165, 465, RED),
    ("nothing past the diamond's length", 305, 500, BLACK),
    ("nothing beside the diamond's width", 200, 545, BLACK),
]]
report(checks)
CHECK
