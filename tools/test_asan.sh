#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (into build-asan/) and runs every test there, LeakSanitizer's checks
# included (docs/testing.md, "Leaks"). Arguments go to CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/tools/build.sh" --asan
cd "$ROOT/build-asan"
ctest --output-on-failure -j "$(nproc)" "$@"
