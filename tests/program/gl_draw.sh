#!/usr/bin/env bash
# A drawing script in a real window (under Xvfb when there is no display),
# run as the game's main.js: gl_draw.js (a cc.GLNode subclass compiles a
# program with `gl`, draws a coloured triangle at its place in the frame and
# reads the pixels back with gl.readPixels) or the script named third
# (tests/program/<name>.js). The script writes one line per check to
# gl_result.txt, then "<name> done", and closes the program.
set -euo pipefail
BIN="$1"
SOURCE="$2"
NAME="${3:-gl_draw}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
cp "$SOURCE/tests/program/$NAME.js" "$WORK/main.js"
cp "$SOURCE/tests/program/program_checks.js" "$WORK/"
cp -r "$SOURCE/tests/fixtures/game/images" "$WORK/"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}
# A fourth argument "peer": the loopback HTTP peer runs for the script,
# its port in peer_port.txt (it ends when this script does).
if [ "${4:-}" = "peer" ]; then
  coproc PEER { exec node "$SOURCE/tests/peers/http_peer.js"; }
  trap 'kill "$PEER_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
  read -r -t 10 ready port rest <&"${PEER[0]}"
  [ "$ready" = "ready" ] || { echo "the HTTP peer did not start"; exit 1; }
  echo "$port" > "$WORK/peer_port.txt"
fi
cd "$WORK"
status=0
run timeout 30 "$BIN/lorvenhall" > run.txt 2>&1 || status=$?
cat run.txt gl_result.txt > out.txt 2>/dev/null || true
grep -E "^(ok|FAIL) - |$NAME" out.txt || true
passed=$(grep -c "^ok - " out.txt || true)
failed=$(grep -c "^FAIL - " out.txt || true)
if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ] || ! grep -q "^$NAME done" out.txt; then
  echo "exit $status"; tail -20 out.txt
  echo "$passed passed, 1 failed"
  exit 1
fi
echo "$passed passed, 0 failed"
