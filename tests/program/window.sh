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
if run timeout 60 "$BIN/unit_tests" --gtest_filter='GLViewWindow.*'; then
  echo "1 passed, 0 failed"
else
  echo "0 passed, 1 failed"
  exit 1
fi
