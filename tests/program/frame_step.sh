#!/usr/bin/env bash
# LORVENHALL_FRAME_STEP: each run of the program records the time of its
# frames (the director's and a scheduled function's) and where it writes; a
# positive number of seconds is every frame's time whatever the frame took
# (one frame here sleeps 100 ms), anything else (a number the frame's time, a
# float, holds as 0 or as infinite too) leaves the clock's time with one log
# line naming the value. The program writes below XDG_DATA_HOME.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cat > "$WORK/main.js" <<'MAIN'
var director = cc.Director.getInstance();
var scene = new cc.Scene();
var times = [];
scene.schedule(function (dt) {
  times.push([director.getDeltaTime(), dt]);
  if (times.length === 3) {
    var end = Date.now() + 100;
    while (Date.now() < end) {}
  }
  if (times.length === 6) {
    var out = { times: times, writable: cc.FileUtils.getInstance().getWritablePath() };
    console.log("frame-step: " + JSON.stringify(out));
    close();
  }
}, 0);
director.runWithScene(scene);
MAIN

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

cd "$WORK"
# value | the time each frame moves on by (empty: the clock's) | whether a log line names the value
CASES=(
  "0.25|0.25|no"
  "0.0166667|0.0166667|no"
  "2|2|no"
  "-0.5||yes"
  "0||yes"
  "soon||yes"
  "0.25s||yes"
  "inf||yes"
  "nan||yes"
  "1e-50||yes"
  "3.5e38||yes"
  "1e39||yes"
)
for entry in "${CASES[@]}"; do
  IFS='|' read -r VALUE STEP LOGGED <<<"$entry"
  status=0
  LORVENHALL_FRAME_STEP="$VALUE" run timeout 60 "$BIN/lorvenhall" > "$WORK/out-$VALUE.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$WORK/out-$VALUE.txt"
    echo "LORVENHALL_FRAME_STEP=$VALUE: the program exited with $status"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" "$XDG_DATA_HOME" "${CASES[@]}" <<'CHECK'
import json, math, os, sys
from png_frame import report

work, data, cases = sys.argv[1], sys.argv[2], sys.argv[3:]
checks = []
for case in cases:
    value, step, logged = case.split("|")
    text = open(os.path.join(work, "out-%s.txt" % value)).read()
    line = next((l for l in text.splitlines() if "frame-step: " in l), None)
    checks.append(("%s: the run reported its frames" % value, line is not None, text[-300:]))
    if line is None:
        continue
    out = json.loads(line.split("frame-step: ", 1)[1])
    times = out["times"][1:]  # the first frame only starts the clock
    if step:
        want = float(step)
        ok = all(abs(d - want) < 1e-6 and abs(s - want) < 1e-6 for d, s in times)
        checks.append(("%s: every frame moves on by %s s, the slow one too" % (value, step), ok, times))
    else:
        # The clock's time: the frame after the 100 ms one took at least that.
        ok = times[2][0] >= 0.099 and all(abs(d - s) < 1e-6 for d, s in times)
        checks.append(("%s: frames take the clock's time" % value, ok, times))
    named = "LORVENHALL_FRAME_STEP is not a positive number of seconds: %s" % value
    checks.append(("%s: a log line names the value: %s" % (value, logged), (named in text) == (logged == "yes"), text[-300:]))
    want_path = os.path.join(data, "lorvenhall") + "/"
    checks.append(("%s: it writes below XDG_DATA_HOME" % value, out["writable"] == want_path, out["writable"]))
report(checks)
CHECK
