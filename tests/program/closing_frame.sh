#!/usr/bin/env bash
# The frame drawn when the program closes is saved (LORVENHALL_SCREENSHOT_FRAME=0)
# however it closes: a real key press whose handler calls close() (Escape)
# or ends the director (space), and the window's close button. One display
# server (Xvfb when there is none) for the three runs; tests/program/x_window.py
# presses the key or closes the window as a user would. Each run must save a
# frame showing the scene: a blue background with a yellow square.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"; fi
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cat > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  var scene = new cc.Scene();
  var back = cc.LayerColor.create({ r: 30, g: 60, b: 200, a: 255 });
  scene.addChild(back);
  var square = cc.LayerColor.create({ r: 255, g: 200, b: 0, a: 255 }, 200, 200);
  square.setPosition(412, 284);
  scene.addChild(square);
  var keys = cc.EventListenerKeyboard.create();
  keys.onKeyPressed = function (keyCode) {
    if (keyCode === 6) close();
    else director.end();
  };
  director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, back);
  // A run that gets no input ends on its own, red: its frame fails the checks.
  scene.schedule(function () {
    if (director.getTotalFrames() < 1200) return;
    back.setColor({ r: 255, g: 0, b: 0 });
    close();
  }, 0);
  director.runWithScene(scene);
})();
SCENE

failed=0
for way in "key Escape" "key space" "close"; do
  rm -f "$WORK/frame.png"
  status=0
  (cd "$WORK" && LORVENHALL_SCREENSHOT="$WORK/frame.png" LORVENHALL_SCREENSHOT_FRAME=0 \
     exec timeout 40 "$BIN/lorvenhall" >"$WORK/run.log" 2>&1) &
  program=$!
  # shellcheck disable=SC2086
  /usr/bin/python3 "$SOURCE/tests/program/x_window.py" $way || status=$?
  wait "$program" || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$WORK/frame.png" ]; then
    echo "FAIL - $way: no frame saved (exit $status)"
    cat "$WORK/run.log"
    failed=$((failed + 1))
    continue
  fi
  if check_frame <<'CHECK'
import sys
from png_frame import scene_frame

width, height, at = scene_frame(sys.argv[1])
def near(p, q):
    return all(abs(a - b) < 20 for a, b in zip(p, q))
checks = [("background", x, y, (30, 60, 200)) for x, y in [(50, 50), (1000, 700), (400, 384)]]
checks += [("square", x, y, (255, 200, 0)) for x, y in [(512, 384), (420, 290), (604, 476)]]
bad = [(name, x, y, at(x, y)) for name, x, y, want in checks if not near(at(x, y), want)]
for name, x, y, seen in bad:
    print("  %s at (%d, %d): saw %s" % (name, x, y, seen))
sys.exit(1 if bad else 0)
CHECK
  then
    echo "ok - $way: the closing frame shows the scene"
  else
    echo "FAIL - $way: the closing frame does not show the scene"
    failed=$((failed + 1))
  fi
done
echo "$((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
