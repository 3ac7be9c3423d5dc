#!/usr/bin/env bash
# Installs what is missing, builds, and runs the sample game in game/.
# Under Xvfb automatically when there is no display. Extra arguments go to
# the program (for instance -f for full screen).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
bash "$ROOT/tools/build.sh"
cd "$ROOT/game"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$ROOT/build/bin/lorvenhall" "$@"
fi
exec "$ROOT/build/bin/lorvenhall" "$@"
