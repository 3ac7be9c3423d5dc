// A game that drops what it made gets it back without asking for a
// collection: a scene that leaves the stage for good is collected at the
// frames after the change, and so are the scenes a game makes and drops.

const director = cc.Director.getInstance();

// A scene holding a recorded picture (its vertices are native memory) and
// a few plain nodes.
function pictureScene(n) {
  const scene = new cc.Scene();
  const picture = new cc.DrawNode();
  for (let i = 0; i < 4000; i++)
    picture.drawSegment({ x: i % 300, y: (i * 7) % 200 }, { x: (i * 3) % 300, y: (n + i) % 200 }, 1, { r: 1, g: 0, b: 0, a: 1 });
  scene.addChild(picture);
  for (let i = 0; i < 50; i++) scene.addChild(new cc.Node());
  scene.picture = picture;
  return scene;
}

test("scenes replaced one after another go at the frames after each change", () => {
  const live = [];
  for (let n = 0; n < 12; n++) {
    const scene = pictureScene(n);
    if (director.getRunningScene()) director.replaceScene(scene);
    else director.runWithScene(scene);
    harness.step(20);
    live.push(harness.liveRefs());
  }
  // Each scene is 52 engine objects: had the replaced ones stayed, the
  // count would have grown by 416. A collection still under way when a
  // count was taken (its slices are timed, so a loaded machine needs more
  // frames) leaves a scene more for a while, and one dropped while it runs
  // waits for the next: frames alone bring them down.
  const base = Math.min(...live.slice(2, 5));
  assert.ok(stepUntil(() => harness.liveRefs() - base < 30), `live objects after each change: ${live.join(" ")}`);
  assert.ok(Math.max(...live.slice(4)) - base < 120, `at most two scenes in flight: ${live.join(" ")}`);
});

test("a scene left for good while its wrapper is still held stays until it is dropped", () => {
  const kept = pictureScene(0);
  const children = kept.getChildrenCount();
  director.replaceScene(kept);
  harness.step(2);
  director.replaceScene(pictureScene(1));
  harness.step(20);
  // Still whole and usable.
  assert.eq([kept.getChildrenCount(), kept.picture.getParent() === kept], [children, true]);
  director.replaceScene(pictureScene(2));
  harness.step(20);
  assert.eq([kept.getChildrenCount(), testDraw.lines(kept.picture).length + testDraw.triangles(kept.picture).length > 0], [children, true]);
});
