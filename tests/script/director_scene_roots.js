// The director keeps the script objects of the scenes it holds alive, with
// their properties and their children's: a scene handed to the director and
// forgotten by the script keeps its script state.
const director = cc.Director.getInstance();

test("a running scene keeps its script state through collections", () => {
  (function () {
    const scene = new cc.Scene();
    scene.marker = "scene state";
    const child = new cc.Node();
    child.marker = "child state";
    child.setTag(7);
    scene.addChild(child);
    director.runWithScene(scene);
  })();
  harness.step();
  harness.gc(true);
  harness.gc(true);
  harness.step();
  const running = director.getRunningScene();
  assert.eq(running.marker, "scene state");
  assert.eq(running.getChildByTag(7).marker, "child state");
});

test("a pushed scene keeps its state and the one below it too", () => {
  (function () {
    const top = new cc.Scene();
    top.marker = "top";
    director.pushScene(top);
  })();
  harness.step();
  harness.gc(true);
  assert.eq(director.getRunningScene().marker, "top");
  director.popScene();
  harness.step();
  harness.gc(true);
  assert.eq(director.getRunningScene().marker, "scene state");
});

test("a replaced scene is let go; the new one is kept", () => {
  const before = harness.liveRefs();
  (function () {
    const next = new cc.Scene();
    next.marker = "replacement";
    director.replaceScene(next);
  })();
  harness.step();
  for (let i = 0; i < 3; i++) {
    harness.gc(true);
    harness.step();
  }
  assert.eq(director.getRunningScene().marker, "replacement");
  assert.ok(harness.liveRefs() < before + 1, "the old scene and its child were released");
});
