#!/usr/bin/env bash
# A tile map in a real window (under Xvfb when there is no display): one
# layer of the orthogonal fixture map scaled ten times, with flipped tiles
# and tiles turned into sprites. Frame 60 is saved and its pixels
# checked; with a third argument the frame is also copied there.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
SOURCE="$(cd "$2" && pwd)"
KEEP="${3:-}"
if [ -n "$KEEP" ]; then KEEP="$(cd "$(dirname "$KEEP")" && pwd)/$(basename "$KEEP")"; fi
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script" "$WORK/maps"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
cp "$SOURCE/tests/fixtures/game/maps/ortho.tmx" "$SOURCE/tests/fixtures/game/maps/tiles.png" "$WORK/maps/"
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  var scene = new cc.Scene();
  var map = cc.TMXTiledMap.create("maps/ortho.tmx");
  ["csv", "xml", "base64", "gzip"].forEach(function (name) { map.getLayer(name).setVisible(false); });
  var layer = map.getLayer("zlib");
  layer.getTexture().setAliasTexParameters();
  layer.getTileAt({ x: 0, y: 1 });
  layer.setTileGID(1, { x: 0, y: 1 });
  layer.getTileAt({ x: 1, y: 2 });  // flipped tiles drawn as sprites look the same
  layer.getTileAt({ x: 2, y: 2 });
  map.setScale(10);
  map.setPosition(100, 100);
  scene.addChild(map);
  scene.schedule(function () {
    if (director.getTotalFrames() > 70) close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

source "$SOURCE/tests/program/frame_support.sh"
save_frame

check_frame <<'CHECK'
import sys
from png_frame import report, scene_frame

width, height, at = scene_frame(sys.argv[1])
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
# Tile (x, y) of the 4 x 3 map covers x 100 + 80x .. and y 100 + 80 (2 - y) ..
points = [
    ("tile 1 red", (140, 300), RED),
    ("tile 2 green", (220, 300), GREEN),
    ("tile 3 blue", (300, 300), BLUE),
    ("quartered tile: red top left", (360, 320), RED),
    ("quartered tile: white bottom right", (400, 280), WHITE),
    ("vertical flip: blue top left", (200, 160), BLUE),
    ("diagonal flip: blue top right", (320, 160), BLUE),
    ("diagonal flip: green bottom left", (280, 120), GREEN),
    ("horizontal flip of a plain tile", (140, 140), BLUE),
    ("tile sprite drawn with its new GID", (140, 220), RED),
    ("empty tile", (380, 140), BLACK),
    ("outside the map", (600, 600), BLACK),
]
report([(name, all(abs(a - b) < 40 for a, b in zip(at(*xy), want)), at(*xy)) for name, xy, want in points])
CHECK
