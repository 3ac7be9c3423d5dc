#!/usr/bin/env bash
# The settings the program reads from the environment, a table of values: a
# good one is used without a line; a bad one is refused with one line naming
# the setting and the value, and the program runs on as without it (a
# screenshot of frame 30, or none; the writable path from the next setting).
# LORVENHALL_FRAME_STEP's own table, with the frames' times, is frame_step.sh.
# Last, a game folder without main.js: one line names the file.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cat > "$WORK/main.js" <<'MAIN'
var frames = 0;
var scene = new cc.Scene();
scene.schedule(function () {
  if (++frames === 40) {
    console.log("settings: " + JSON.stringify({ writable: cc.FileUtils.getInstance().getWritablePath() }));
    close();
  }
}, 0);
cc.Director.getInstance().runWithScene(scene);
MAIN

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

cd "$WORK"
mkdir -p "$WORK/home"
# settings (W is $WORK) | the line naming the value (empty: none) | the screenshot saved (empty: none) | the writable path
CASES=(
  "LORVENHALL_SCREENSHOT=W/a.png||a.png|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/b.jpg LORVENHALL_SCREENSHOT_FRAME=12||b.jpg|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/c.png LORVENHALL_SCREENSHOT_FRAME=soon|LORVENHALL_SCREENSHOT_FRAME is not a frame number (0, or 1 and up): soon (the screenshot is of frame 30)|c.png|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/d.png LORVENHALL_SCREENSHOT_FRAME=-5|LORVENHALL_SCREENSHOT_FRAME is not a frame number (0, or 1 and up): -5 (the screenshot is of frame 30)|d.png|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/e.png LORVENHALL_SCREENSHOT_FRAME=12.5|LORVENHALL_SCREENSHOT_FRAME is not a frame number (0, or 1 and up): 12.5 (the screenshot is of frame 30)|e.png|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/f.png LORVENHALL_SCREENSHOT_FRAME=1234567890123456789012|LORVENHALL_SCREENSHOT_FRAME is not a frame number (0, or 1 and up): 1234567890123456789012 (the screenshot is of frame 30)|f.png|W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/g.bmp|LORVENHALL_SCREENSHOT is not a .png or .jpg file name: W/g.bmp (no screenshot is taken)||W/data/lorvenhall/"
  "LORVENHALL_SCREENSHOT=W/none/h.png|LORVENHALL_SCREENSHOT names a file in a folder that is not there: W/none/h.png (no screenshot is taken)||W/data/lorvenhall/"
  "LORVENHALL_FRAME_STEP=1e39|LORVENHALL_FRAME_STEP is not a positive number of seconds: 1e39 (frames keep the clock's time)||W/data/lorvenhall/"
  "XDG_DATA_HOME=W/xdg|||W/xdg/lorvenhall/"
  "XDG_DATA_HOME=relative/data HOME=W/home|XDG_DATA_HOME is not an absolute path: relative/data (not used for the writable path)||W/home/.local/share/lorvenhall/"
  "XDG_DATA_HOME= HOME=W/home|||W/home/.local/share/lorvenhall/"
  "XDG_DATA_HOME= HOME=home|HOME is not an absolute path: home (not used for the writable path)||/tmp/lorvenhall/"
)
n=0
for entry in "${CASES[@]}"; do
  IFS='|' read -r SETTINGS LINE SHOT WRITABLE <<<"$entry"
  n=$((n + 1))
  status=0
  # shellcheck disable=SC2086
  run env ${SETTINGS//W\//$WORK/} timeout 60 "$BIN/lorvenhall" > "$WORK/out-$n.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$WORK/out-$n.txt"
    echo "$SETTINGS: the program exited with $status"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

# A game folder without main.js runs (a black window) and names the file; the
# program is ended once the line is there.
mkdir -p "$WORK/empty/script"
cp "$WORK/script/"*.js "$WORK/empty/script/"
(cd "$WORK/empty" && run sh -c 'echo $$ > "$0"; exec timeout 60 "$1"' "$WORK/empty.pid" "$BIN/lorvenhall" \
  > "$WORK/empty.txt" 2>&1) &
for _ in $(seq 600); do
  if grep -q "has no main.js" "$WORK/empty.txt" 2>/dev/null; then break; fi
  sleep 0.1
done
sleep 0.5
kill -TERM "$(cat "$WORK/empty.pid")" 2>/dev/null || true
wait || true

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK" "${CASES[@]}" <<'CHECK'
import json, os, sys
from png_frame import report

work, cases = sys.argv[1], sys.argv[2:]
NAMES = ("LORVENHALL_SCREENSHOT", "LORVENHALL_FRAME_STEP", "XDG_DATA_HOME", "HOME")
checks = []
for n, case in enumerate(cases, 1):
    settings, line, shot, writable = (part.replace("W/", work + "/") for part in case.split("|"))
    values = dict(s.split("=", 1) for s in settings.split())
    text = open(os.path.join(work, "out-%d.txt" % n)).read()
    named = [l for l in text.splitlines() if any(name in l for name in NAMES)]
    checks.append(("%s: %s" % (settings, "one line: " + line if line else "no line"),
                   [l for l in named if l.endswith(line)] == named and len(named) == (1 if line else 0), named))
    out = next((l for l in text.splitlines() if "settings: " in l), None)
    checks.append(("%s: the writable path is %s" % (settings, writable),
                   out is not None and json.loads(out.split("settings: ", 1)[1])["writable"] == writable, out))
    if "LORVENHALL_SCREENSHOT" in values:
        path = values["LORVENHALL_SCREENSHOT"]
        saved = os.path.isfile(path) and os.path.getsize(path) > 0
        checks.append(("%s: %s" % (settings, "saved" if shot else "no screenshot"), saved == bool(shot), path))
text = open(os.path.join(work, "empty.txt")).read()
want = "The game folder %s/empty has no main.js: nothing runs (the program runs the main.js of the folder it is " \
       "started in)" % work
checks.append(("a folder without main.js: one line names it", [l for l in text.splitlines() if "main.js" in l] == [want],
               text[-400:]))
report(checks)
CHECK
