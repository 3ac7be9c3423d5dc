// The sample game's own input, as its scripts are written: keyboard
// listeners set onKeyPressed / onKeyReleased, and Escape leaves the game.

const KEY_ESCAPE = 6;
const director = cc.Director.getInstance();

test("keyboard listeners call onKeyPressed and onKeyReleased", () => {
  const seen = [];
  const keys = cc.EventListenerKeyboard.create();
  keys.onKeyPressed = function (code, event) {
    seen.push(["down", code, this === keys, event instanceof cc.EventKeyboard]);
  };
  keys.onKeyReleased = (code) => seen.push(["up", code]);
  director.getEventDispatcher().addEventListenerWithFixedPriority(keys, 1);
  engineInput.key(30, true);
  engineInput.key(30, false);
  assert.eq(seen, [["down", 30, true, true], ["up", 30]]);
  // Handlers the listener defines under the host's names are its own.
  keys._onKeyReleased = () => seen.push("own");
  engineInput.key(31, false);
  assert.eq(seen.length, 3);
  assert.eq(seen[2], "own");
  // Not a function: nothing is called.
  keys.onKeyPressed = 5;
  engineInput.key(32, true);
  assert.eq(seen.length, 3);
  director.getEventDispatcher().removeListener(keys);
});

// Last case of the file: the game ends.
test("Escape in the sample game ends the program", () => {
  require("../../../game/main.js");
  assert.ok(lorvenhall.started);
  harness.step(2);
  assert.eq(director.getRunningScene(), lorvenhall.scene);
  assert.ok(director.getOpenGLView() !== null);
  engineInput.key(KEY_ESCAPE, true);
  harness.step();
  assert.ok(director.getOpenGLView() !== null, "pressing is not enough");
  engineInput.key(KEY_ESCAPE, false);
  harness.step();
  assert.eq(director.getOpenGLView(), null, "the director has ended and let the window go");
});
