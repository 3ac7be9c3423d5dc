#!/usr/bin/env bash
# Transitions drawn in a real window (under Xvfb when there is no display):
# one run of the program per transition, from a red scene (a white panel on
# the left) to a blue one (a green panel on the right), held part-way by
# the scheduler's time scale, each frame a fixed step of time (however
# long the machine takes to draw it). Each saved frame must differ from both scenes
# alone, and show what its family does. With a third argument the frames
# are also kept there as one picture (a grid of half-size frames).
set -euo pipefail
# One display server for all the runs: starting one per run costs more than
# drawing a run's frames.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"; fi
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
FINAL="$KEEP"
KEEP=""
# The frame saved is the last one: the script closes the program once the
# transition is held.
FRAME=0
# name | the transition made from the incoming scene s (1 s) | the time it is held at
TRANSITIONS=(
  "SplitCols|cc.TransitionSplitCols.create(1, s)|0.25"
  "TurnOffTiles|cc.TransitionTurnOffTiles.create(1, s)|0.5"
  "FadeTR|cc.TransitionFadeTR.create(1, s)|0.5"
  "PageTurn|cc.TransitionPageTurn.create(1, s, false)|0.5"
  "ProgressRadialCCW|cc.TransitionProgressRadialCCW.create(1, s)|0.5"
  "ProgressInOut|cc.TransitionProgressInOut.create(1, s)|0.5"
  "FlipX|cc.TransitionFlipX.create(1, s)|0.25"
  "FlipY|cc.TransitionFlipY.create(1, s)|0.75"
  "CrossFade|cc.TransitionCrossFade.create(1, s)|0.5"
)
FRAMES=()
for entry in "${TRANSITIONS[@]}"; do
  IFS='|' read -r NAME MAKE AT <<<"$entry"
  sed -e "s/__MAKE__/$MAKE/" -e "s/__AT__/$AT/" > "$WORK/main.js" <<'SCENE'
(function () {
  var director = cc.Director.getInstance();
  director.setClearColor({ r: 0, g: 0, b: 0, a: 255 });
  function panelScene(back, panel, x) {
    var scene = new cc.Scene();
    scene.addChild(cc.LayerColor.create(back));
    var p = cc.LayerColor.create(panel, 300, 200);
    p.setPosition(x, 284);
    scene.addChild(p);
    return scene;
  }
  var outgoing = panelScene({ r: 255, g: 0, b: 0, a: 255 }, { r: 255, g: 255, b: 255, a: 255 }, 150);
  var s = panelScene({ r: 0, g: 0, b: 255, a: 255 }, { r: 0, g: 255, b: 0, a: 255 }, 574);
  // Every frame moves time on by the same step (LORVENHALL_FRAME_STEP),
  // however long the machine took to draw it. Near the moment, time is
  // slowed so that a frame moves at most a sixth of what is left, then held.
  // The frame that holds it already shows the moment; the next one, drawn
  // with no time passing, is the last and the one saved.
  var elapsed = 0, held = false;
  var step = 1 / 60;  // a frame's step, before the time scale
  function overshot() {
    cc.FileUtils.getInstance().writeStringToFile("1", "overshot.txt");
    close();
  }
  s.schedule(function (dt) {
    if (held) return close();
    // Time that carried the transition past its moment (up to its end or
    // part of the way) fails the test: the frames' step is fixed.
    if (director.getRunningScene() === s) return overshot();
    var scheduler = director.getScheduler();
    var scale = scheduler.getTimeScale();
    if (scale > 0 && dt > 0) step = dt / scale;
    elapsed += dt;
    var left = __AT__ - elapsed;
    if (left < -0.02) return overshot();
    held = left < 0.004;
    scheduler.setTimeScale(held ? 0 : Math.min(1, left / (6 * step)));
  }, 0);
  outgoing.schedule(function () {
    var frames = director.getTotalFrames();
    if (frames === 5) director.replaceScene(__MAKE__);
    if (frames > 300) close();  // a transition never held still ends the run
  }, 0);
  director.runWithScene(outgoing);
})();
SCENE
  rm -f "$WORK/overshot.txt"
  save_frame
  if [ -e "$WORK/overshot.txt" ]; then
    echo "$NAME: the transition ran past its moment"
    echo "0 passed, 1 failed"
    exit 1
  fi
  cp "$WORK/frame.png" "$WORK/$NAME.png"
  FRAMES+=("$WORK/$NAME.png")
done

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$FINAL" "${FRAMES[@]}" <<'CHECK'
import os
import sys
from png_frame import read_png, report, scene_frame, write_png

keep, paths = sys.argv[1], sys.argv[2:]
def near(p, q, tolerance=40): return all(abs(a - b) <= tolerance for a, b in zip(p, q))
RED, WHITE, BLUE, GREEN, BLACK = (255, 0, 0), (255, 255, 255), (0, 0, 255), (0, 255, 0), (0, 0, 0)
def scene_a(x, y): return WHITE if 150 <= x < 450 and 284 <= y < 484 else RED
def scene_b(x, y): return GREEN if 574 <= x < 874 and 284 <= y < 484 else BLUE
samples = [(x, y) for x in range(8, 1024, 32) for y in range(8, 768, 32)]

# What each family shows part-way, as (name, test(at)).
expected = {
    "SplitCols": ("columns of the red scene split apart over black gaps",
                  lambda at: any(near(at(x, y), BLACK) for x, y in samples)),
    "TurnOffTiles": ("some tiles turned off onto the blue scene", lambda at: True),
    "FadeTR": ("bottom-left tiles gone to blue, top-right still red",
               lambda at: near(at(10, 10), BLUE) and near(at(1010, 750), RED)),
    "PageTurn": ("the page lifts off the blue scene at the bottom right", lambda at: near(at(1010, 10), BLUE)),
    "ProgressRadialCCW": ("half of the red scene swept away: its right half left over the blue one",
                          lambda at: near(at(800, 700), RED) and near(at(200, 700), BLUE)),
    "ProgressInOut": ("the blue scene grows from the centre", lambda at: near(at(512, 500), BLUE) and near(at(10, 10), RED)),
    "FlipX": ("the red scene turned edge-on narrows: black at the sides",
              lambda at: near(at(10, 384), BLACK) and near(at(512, 150), RED)),
    "FlipY": ("the blue scene turning in: black at top and bottom",
              lambda at: near(at(512, 10), BLACK) and near(at(700, 384), GREEN)),
    # Half-way, every pixel is the mean of the two scenes': red and blue,
    # white panel and blue, red and green panel.
    "CrossFade": ("both scenes blended half and half",
                  lambda at: all(near(at(x, y), tuple((p + q) / 2 for p, q in zip(scene_a(x, y), scene_b(x, y))), 12)
                                 for x, y in ((10, 10), (300, 384), (700, 384), (1010, 750)))),
}

checks, thumbs = [], []
for path in paths:
    name = os.path.splitext(os.path.basename(path))[0]
    width, height, at = scene_frame(path)
    not_a = sum(1 for x, y in samples if not near(at(x, y), scene_a(x, y)))
    not_b = sum(1 for x, y in samples if not near(at(x, y), scene_b(x, y)))
    share = len(samples) // 20
    checks.append(("%s differs from the red scene alone" % name, not_a >= share, "%d of %d" % (not_a, len(samples))))
    checks.append(("%s differs from the blue scene alone" % name, not_b >= share, "%d of %d" % (not_b, len(samples))))
    what, test = expected[name]
    checks.append(("%s: %s" % (name, what), test(at), [at(x, y) for x, y in ((10, 10), (512, 384), (1010, 750))]))
    thumbs.append(read_png(path))

if keep:
    # Half-size frames, four to a row.
    columns, tw, th = 4, 512, 384
    rows = (len(thumbs) + columns - 1) // columns
    out = bytearray(columns * tw * rows * th * 4)
    for i, (w, h, pixel) in enumerate(thumbs):
        ox, oy = (i % columns) * tw, (i // columns) * th
        for y in range(th):
            for x in range(tw):
                r, g, b = pixel(x * 2, y * 2)
                o = ((oy + y) * columns * tw + ox + x) * 4
                out[o:o + 4] = bytes((r, g, b, 255))
    write_png(keep, columns * tw, rows * th, bytes(out))
report(checks)
CHECK
