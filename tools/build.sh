#!/usr/bin/env bash
# Configures and builds (Ninja).
#   tools/build.sh          Release with debug info, into build/
#   tools/build.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer, into build-asan/
# Extra arguments after the option name targets to build (default: all).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
DIR=build
CONFIGURE=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--asan" ]; then
  shift
  DIR=build-asan
  CONFIGURE+=(-DLORVENHALL_SANITIZE=ON)
fi
bash tools/setup.sh
if [ ! -f "$DIR/build.ninja" ]; then
  cmake -S . -B "$DIR" -G Ninja "${CONFIGURE[@]}"
fi
cmake --build "$DIR" -j "${JOBS:-$(nproc)}" ${1:+--target "$@"}
