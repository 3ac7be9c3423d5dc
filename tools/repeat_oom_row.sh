#!/bin/bash
# Runs one out-of-memory row many times, several copies at once on a few
# cores, as a loaded machine would; prints the runs that failed (their output
# is kept) and a count.
#
#   tools/repeat_oom_row.sh [--runs 48] [--at-once 8] [--cpus 0,1] [--bin build/bin/jsb_script_tests] CASE ROOM [ending_short]
#
# e.g. tools/repeat_oom_row.sh chipmunk_bodies 128 ending_short
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
runs=48 at_once=8 cpus=0,1 bin=$root/build/bin/jsb_script_tests
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --at-once) at_once=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --bin) bin=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { sed -n 2,8p "$0"; exit 2; }
out=$(mktemp -d /tmp/oom_row.XXXXXX)
cd "$root/tests/fixtures/game"
i=0
while [ $i -lt $runs ]; do
  for _ in $(seq 1 "$at_once"); do
    [ $i -lt $runs ] || break
    ( taskset -c "$cpus" "$bin" "$root/tests/script/out_of_memory.js" "$@" >"$out/$i.out" 2>&1; echo $? >"$out/$i.rc" ) &
    i=$((i + 1))
  done
  wait
done
failed=0
for rc in "$out"/*.rc; do
  if [ "$(cat "$rc")" != 0 ]; then
    failed=$((failed + 1))
    echo "run $(basename "$rc" .rc): exit $(cat "$rc"), output in ${rc%.rc}.out"
  fi
done
echo "$* : $failed of $runs runs failed ($at_once at once on cpus $cpus)"
[ $failed -eq 0 ]
