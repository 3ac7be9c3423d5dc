#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
bash "$ROOT/tools/build.sh"
cd "$ROOT/build"
ctest --output-on-failure -j "$(nproc)" "$@"
