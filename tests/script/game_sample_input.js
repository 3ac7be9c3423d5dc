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
test("the sample game: its button drops crates into the yard, Escape ends the program", () => {
  cc.FileUtils.getInstance().addSearchPath("../../../game/");
  require("../../../game/main.js");
  assert.ok(lorvenhall.started);
  harness.step(2);
  assert.eq(director.getRunningScene(), lorvenhall.scene);
  assert.ok(director.getOpenGLView() !== null);

  // The yard's crates are sprites drawn where their bodies are; after a
  // second of fixed steps they rest on the ground (its top at 128).
  const crates = lorvenhall.physicsCrates;
  assert.eq(crates.length, 3);
  harness.step(60);
  const restY = lorvenhall.yard.ground + lorvenhall.yard.crateSize / 2;
  for (const crate of crates) {
    const body = crate.body.getPosition(), drawn = crate.sprite.getPosition();
    assert.ok(Math.abs(drawn.x - body.x) < 1e-3 && Math.abs(drawn.y - body.y) < 1e-3, "sprite on its body");
  }
  assert.ok(Math.abs(crates[0].body.getPosition().y - restY) < 2, "resting on the ground");
  assert.ok(Math.abs(crates[2].body.getPosition().y - restY - 48) < 2, "stacked on the second");

  // A tap on the button (200 x 56 around (380, 160)) drops a crate from
  // above that falls; a tap beside it does nothing.
  const tap = (x, y) => {
    engineInput.touchesBegin(widgetStage.at(0, x, y));
    engineInput.touchesEnd(widgetStage.at(0, x, y));
  };
  tap(380, 160);
  assert.eq(crates.length, 4);
  const dropped = crates[3];
  assert.eq(dropped.body.getPosition().y, 560);
  assert.eq(dropped.sprite.getParent(), lorvenhall.scene);
  harness.step(10);
  assert.ok(dropped.body.getPosition().y < 550, "it falls");
  tap(380, 200);
  tap(600, 160);
  assert.eq(crates.length, 4);

  // Past twelve crates the oldest leaves the yard: sprite and body.
  const first = crates[0];
  for (let i = 0; i < 9; i++) {
    tap(380, 160);
    harness.step(20);
  }
  assert.eq(crates.length, 12);
  assert.ok(crates.indexOf(first) < 0);
  assert.eq(first.sprite.getParent(), null);
  assert.eq(first.body.getSpace(), null);
  harness.step(30);
  for (const crate of crates) assert.ok(crate.body.getPosition().y > 100, "every crate stays in the yard");
  engineInput.key(KEY_ESCAPE, true);
  harness.step();
  assert.ok(director.getOpenGLView() !== null, "pressing is not enough");
  engineInput.key(KEY_ESCAPE, false);
  harness.step();
  assert.eq(director.getOpenGLView(), null, "the director has ended and let the window go");
});
