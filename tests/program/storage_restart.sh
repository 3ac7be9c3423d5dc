#!/usr/bin/env bash
# Local storage across starts of the real program: each run counts itself in
# sys.localStorage and closes; the second run finds the first run's count,
# and the pairs are in the database file under the writable path.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
SOURCE="$(cd "$2" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/script" "$WORK/data"
cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
cat > "$WORK/main.js" <<'JS'
var store = sys.localStorage;
var runs = store.getItem("runs");
var n = runs === null ? 1 : Number(runs) + 1;
store.setItem("runs", String(n));
store.setItem("run " + n, "it's run " + n);
close();
JS

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}

cd "$WORK"
export XDG_DATA_HOME="$WORK/data"
for i in 1 2; do
  status=0
  run timeout 60 "$BIN/lorvenhall" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run $i of the program exited with $status"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

python3 - "$WORK/data/lorvenhall/jsb.sqlite" <<'CHECK'
import os, sqlite3, sys
path = sys.argv[1]
checks = []
rows = {}
if os.path.exists(path):
    with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
        rows = dict(db.execute("SELECT key, value FROM data"))
checks.append(("the store is the file jsb.sqlite under the writable path", os.path.exists(path), path))
checks.append(("the second run counted on from the first", rows.get("runs") == "2", rows))
checks.append(("each run's pair is in the file", rows.get("run 1") == "it's run 1" and rows.get("run 2") == "it's run 2", rows))
failed = 0
for name, ok, detail in checks:
    print(("ok - " if ok else "FAIL - ") + name + ("" if ok else ": %r" % (detail,)))
    failed += not ok
print("%d passed, %d failed" % (len(checks) - failed, failed))
sys.exit(1 if failed else 0)
CHECK
