#!/usr/bin/env bash
# The test host leaves nothing behind: after a run of the script-test
# program, neither its scratch directory nor its writable directory (both
# named after its process id) is left in the build tree. Those that a
# process which ended without cleaning up left (a crash) are removed when
# the next test host starts; those of processes that still run stay.
set -uo pipefail
BIN="$1"     # the directory of jsb_script_tests
BUILD="$2"   # the build directory
FIXTURE="$3" # the working directory of script tests
WORK="$(mktemp -d)"
# A process that has ended, one that runs (this script) and a name that is
# no process id.
sh -c 'exit 0' &
gone=$!
wait "$gone"
left=()
for base in "$BUILD/test-writable" "$BUILD/test-scratch"; do
  for name in "$gone" "$$" "not-a-pid"; do
    mkdir -p "$base/$name/data" && echo 1 > "$base/$name/data/x.js"
    left+=("$base/$name")
  done
done
trap 'rm -rf "$WORK" "${left[@]}"' EXIT
cat > "$WORK/case.js" <<'JS'
test("writes a scratch file", () => {
  harness.writeFile("data/scratch.js", "1");
});
JS
cd "$FIXTURE"
"$BIN/jsb_script_tests" "$WORK/case.js" > "$WORK/out.txt" 2>&1 &
pid=$!
wait "$pid"
status=$?
cat "$WORK/out.txt"
if [ "$status" -ne 0 ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
failed=0
for dir in "$BUILD/test-writable/$pid" "$BUILD/test-scratch/$pid"; do
  if [ -e "$dir" ]; then
    echo "left behind: $dir"
    failed=$((failed + 1))
  fi
done
for base in "$BUILD/test-writable" "$BUILD/test-scratch"; do
  if [ -e "$base/$gone" ]; then
    echo "not removed: $base/$gone (its process has ended)"
    failed=$((failed + 1))
  fi
  for name in "$$" "not-a-pid"; do
    if [ ! -e "$base/$name/data/x.js" ]; then
      echo "removed: $base/$name"
      failed=$((failed + 1))
    fi
  done
done
echo "$((8 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
