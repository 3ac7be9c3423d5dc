#!/usr/bin/env bash
# The GoogleTest suite GLViewWindow (the GL view's real window, typing into
# it, live GL names after objects are dropped), under Xvfb when there is no
# display.
set -euo pipefail
BIN="$1"
export JSB_REQUIRE_DISPLAY=1
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}
# In the sanitizer build, LeakSanitizer's own tracer now and then dies while it
# stops the GL driver's threads at exit ("LeakSanitizer has encountered a fatal
# error"): no leak was reported, the check did not run. Such a run is made
# again (at most three times); a leak report or a failed test is not.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  if run timeout 60 "$BIN/unit_tests" --gtest_filter='GLViewWindow.*' >"$out" 2>&1; then
    cat "$out"
    echo "1 passed, 0 failed"
    exit 0
  fi
  cat "$out"
  if ! grep -q "LeakSanitizer has encountered a fatal error" "$out" || grep -q "ERROR: LeakSanitizer: detected" "$out" ||
     grep -q "^\[  FAILED  \]" "$out"; then
    break
  fi
  echo "(LeakSanitizer's tracer failed at exit; run again)"
done
echo "0 passed, 1 failed"
exit 1
