#!/usr/bin/env bash
# The real program with a main script that awaits across frames and closes
# the game from an async function with promise jobs still queued: the jobs
# queued before and after close() are dropped, the program ends cleanly.
set -euo pipefail
source "$(dirname "$0")/frame_support.sh"
frame_work "$@"
cat > "$WORK/main.js" <<'MAIN'
var director = cc.Director.getInstance();
function nextFrame() {
  return new Promise(function (resolve) {
    var target = {};
    director.getScheduler().scheduleCallbackForTarget(target, function () {
      director.getScheduler().unscheduleAllForTarget(target);
      resolve();
    });
  });
}
async function run() {
  for (var i = 0; i < 3; i++) await nextFrame();
  console.log("promise-exit: awaited across frames");
  Promise.resolve().then(function () { console.log("promise-exit: a job queued before close() ran"); });
  close();
  Promise.resolve().then(function () { console.log("promise-exit: a job queued after close() ran"); });
}
Promise.resolve().then(function () { console.log("promise-exit: main.js's job ran"); });
run();
MAIN

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

cd "$WORK"
status=0
run timeout 60 "$BIN/lorvenhall" > "$WORK/out.txt" 2>&1 || status=$?
cat "$WORK/out.txt"
failed=0
if [ "$status" -ne 0 ]; then echo "FAIL - the program exited with $status"; failed=$((failed + 1)); fi
for line in "promise-exit: main.js's job ran" "promise-exit: awaited across frames"; do
  if ! grep -qF "$line" "$WORK/out.txt"; then echo "FAIL - missing: $line"; failed=$((failed + 1)); fi
done
if grep -q "close() ran" "$WORK/out.txt"; then echo "FAIL - a job ran after close()"; failed=$((failed + 1)); fi
echo "$((4 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
