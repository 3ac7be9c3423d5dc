# Sourced by the frame tests (arguments: the program's folder, the source
# tree, optionally where to keep the frame).
#
# frame_work: sets BIN, SOURCE and KEEP from the arguments and makes $WORK
# (removed on exit) with the boot scripts in $WORK/script. The program writes
# in $WORK/data (never in the user's own data folder), and its frames move
# the game's time on by a fixed step (LORVENHALL_FRAME_STEP, 1/60 s unless
# set): a frame shows the same moment on a slow or busy machine.
frame_work() {
  BIN="$(cd "$1" && pwd)"
  SOURCE="$(cd "$2" && pwd)"
  KEEP="${3:-}"
  if [ -n "$KEEP" ]; then KEEP="$(cd "$(dirname "$KEEP")" && pwd)/$(basename "$KEEP")"; fi
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -p "$WORK/script" "$WORK/data"
  export XDG_DATA_HOME="$WORK/data"
  export LORVENHALL_FRAME_STEP="${LORVENHALL_FRAME_STEP:-0.0166667}"
  cp "$SOURCE/game/script/jsb_prepare.js" "$SOURCE/game/script/jsb_boot.js" "$WORK/script/"
}

# save_frame: runs the program in $WORK (under Xvfb when there is no
# display), saves frame $FRAME (default 60) as $WORK/frame.png and copies it to $KEEP when
# that is set; a run that fails or saves nothing ends the test.
save_frame() {
  local status=0
  cd "$WORK"
  if [ -n "${DISPLAY:-}" ]; then
    LORVENHALL_SCREENSHOT="$WORK/frame.png" LORVENHALL_SCREENSHOT_FRAME=${FRAME:-60} timeout 60 "$BIN/lorvenhall" || status=$?
  else
    LORVENHALL_SCREENSHOT="$WORK/frame.png" LORVENHALL_SCREENSHOT_FRAME=${FRAME:-60} \
      xvfb-run -a -s "-screen 0 1280x1024x24" timeout 60 "$BIN/lorvenhall" || status=$?
  fi
  if [ "$status" -ne 0 ] || [ ! -s "$WORK/frame.png" ]; then
    echo "the program did not run to its end or saved no frame (exit $status)"
    echo "0 passed, 1 failed"
    exit 1
  fi
  if [ -n "$KEEP" ]; then cp "$WORK/frame.png" "$KEEP"; fi
}

# check_frame: runs the Python checks given on standard input with the
# frame's path as argv[1] and png_frame importable.
check_frame() {
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$SOURCE/tests/program" python3 - "$WORK/frame.png"
}
