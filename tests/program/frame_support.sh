# Sourced by the frame tests: runs the program in $WORK (under Xvfb when
# there is no display), saves frame 60 as $WORK/frame.png and copies it to
# $KEEP when that is set; a run that fails or saves nothing ends the test.
save_frame() {
  local status=0
  cd "$WORK"
  if [ -n "${DISPLAY:-}" ]; then
    LORVENHALL_SCREENSHOT="$WORK/frame.png" LORVENHALL_SCREENSHOT_FRAME=60 timeout 30 "$BIN/lorvenhall" || status=$?
  else
    LORVENHALL_SCREENSHOT="$WORK/frame.png" LORVENHALL_SCREENSHOT_FRAME=60 \
      xvfb-run -a -s "-screen 0 1280x1024x24" timeout 30 "$BIN/lorvenhall" || status=$?
  fi
  if [ "$status" -ne 0 ] || [ ! -s "$WORK/frame.png" ]; then
    echo "the program did not run to its end or saved no frame (exit $status)"
    echo "0 passed, 1 failed"
    exit 1
  fi
  if [ -n "$KEEP" ]; then cp "$WORK/frame.png" "$KEEP"; fi
}
