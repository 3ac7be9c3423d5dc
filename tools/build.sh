#!/usr/bin/env bash
# Configures and builds (Ninja).
#   tools/build.sh          Release with debug info, into build/
#   tools/build.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer, into build-asan/
# Extra arguments after the option name targets to build (default: all but the
# benchmark programs; `benchmarks` builds those).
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
# The compilers' working memory in huge pages (tools/build_hugepages.c), and
# malloc's too: the same objects, built with less CPU time.
PRELOAD="$DIR/build_hugepages.so"
if [ ! -f "$PRELOAD" ] || [ tools/build_hugepages.c -nt "$PRELOAD" ]; then
  cc -O2 -shared -fPIC -o "$PRELOAD" tools/build_hugepages.c -ldl 2>/dev/null || rm -f "$PRELOAD"
fi
if [ -f "$PRELOAD" ]; then
  export LD_PRELOAD="$ROOT/$PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
  export GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"
fi
cmake --build "$DIR" -j "${JOBS:-$(nproc)}" ${1:+--target "$@"}
