// Engine objects that other objects point at stay valid for as long as they
// can be reached: either held by whoever points at them, or forgotten when
// they go. (Reaching a freed object shows under the sanitizer build; the
// checks below hold in every build.)

const director = cc.Director.getInstance();
const collect = () => {
  harness.gc();
  harness.step();
  harness.gc();
};

for (const [name, remove] of [
  ["removeAllChildren", (s) => s.removeAllChildren()],
  ["removeAllChildren with clean-up", (s) => s.removeAllChildren(true)],
  ["removeChild of the camera", (s) => s.removeChild(s.getDefaultCamera())],
]) {
  test(`a scene keeps its default camera after ${name}`, () => {
    const scene = new cc.Scene();
    remove(scene);
    collect();
    const camera = scene.getDefaultCamera();
    assert.ok(camera instanceof cc.Camera);
    assert.eq(camera.getParent(), null);
    assert.eq(scene.getChildrenCount(), 0);
    assert.eq(scene.getDefaultCamera(), camera, "the same camera every time");
  });
}

test("a scene's default camera goes with the scene", () => {
  collect();
  const before = harness.liveRefs();
  (function () {
    const scene = new cc.Scene();
    scene.getDefaultCamera();
    scene.removeAllChildren();
  })();
  collect();
  collect();
  assert.eq(harness.liveRefs(), before);
});

// Last case of the file: popping the only scene ends the director.
test("popping the only scene forgets it as the next scene", () => {
  assert.eq(director.getRunningScene(), null, "no scene runs yet in this file");
  (function () {
    director.runWithScene(new cc.Scene());
  })();
  director.popScene();
  harness.gc();
  harness.gc(true);
  director.drawScene();
  assert.eq(director.getRunningScene(), null);
});
