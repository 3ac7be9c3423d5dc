#!/usr/bin/env bash
# The test host leaves nothing behind: after a run of the script-test
# program, neither its scratch directory nor its writable directory (both
# named after its process id) is left in the build tree.
set -uo pipefail
BIN="$1"     # the directory of jsb_script_tests
BUILD="$2"   # the build directory
FIXTURE="$3" # the working directory of script tests
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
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
echo "$((2 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
