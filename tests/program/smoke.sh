#!/usr/bin/env bash
# Runs the real program in a window (under Xvfb when there is no display):
# the game's boot scripts, and a main script compiled to bytecode by jsbcc
# that closes the game. The source main.js does not close, so the program
# only exits in time when the bytecode was used.
set -euo pipefail
BIN="$1"
SOURCE="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
echo '// never closes' > "$WORK/main.js"
echo 'close();' > "$WORK/closing.js"
"$BIN/jsbcc" "$WORK/closing.js" "$WORK/main.jsc"

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

cd "$WORK"
status=0
run timeout 60 "$BIN/lorvenhall" > "$WORK/boot.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "The game folder has no" "$WORK/boot.log"; then
  echo "the program exited with $status"; cat "$WORK/boot.log"
  echo "0 passed, 1 failed"
  exit 1
fi
# A game folder without the boot scripts runs, and says what it lacks.
mkdir -p "$WORK/bare"
echo 'close();' > "$WORK/bare/main.js"
(cd "$WORK/bare" && run timeout 60 "$BIN/lorvenhall" > "$WORK/bare.log" 2>&1) || status=$?
if [ "$status" -ne 0 ] ||
   ! grep -q "The game folder has no script/jsb_prepare.js and script/jsb_boot.js (copy them from game/script/)" "$WORK/bare.log"; then
  echo "a game folder without boot scripts: exit $status"; cat "$WORK/bare.log"
  echo "1 passed, 1 failed"
  exit 1
fi
# "-f" asks for full screen; any other first argument is ignored.
run timeout 60 "$BIN/lorvenhall" -f || status=$?
run timeout 60 "$BIN/lorvenhall" --other -f || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program exited with $status with arguments"
  echo "2 passed, 1 failed"
  exit 1
fi
# The sample game itself: its scene runs and its compass turns; a probe
# closes the game once it has seen both.
cp "$SOURCE/game/main.js" "$WORK/game_main.js"
cp -r "$SOURCE/game/res" "$WORK/res"
cat > "$WORK/main.js" <<'PROBE'
require("game_main.js");
var probe = new cc.Node();
probe.schedule(function () {
  var director = cc.Director.getInstance();
  var compass = lorvenhall.scene.getChildByTag(1);
  if (director.getRunningScene() === lorvenhall.scene && compass.getRotation() > 0) close();
}, 0.2);
lorvenhall.scene.addChild(probe);
PROBE
rm -f "$WORK/main.jsc"
run timeout 60 "$BIN/lorvenhall" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the sample game did not come up (exit $status)"
  echo "4 passed, 1 failed"
  exit 1
fi
echo "5 passed, 0 failed"
