// Objects whose destruction reaches other code (children removed, component
// handlers run, callbacks let go): each is freed once, whatever its
// destructor reaches, and script never receives an object being destroyed.
// (A second free or a use after free shows under the sanitizer build; the
// checks below hold in every build.)

populated.files();

const director = cc.Director.getInstance();
const FAULT = /reference count is already 0|taken while the object was destroyed/;

// Collections and frames until what was dropped is gone; the log lines
// written meanwhile.
function settle() {
  return harness.logs(() => {
    for (let i = 0; i < 3; i++) {
      harness.gc(i === 1);
      harness.step();
    }
  });
}

// A fresh running scene (objects shown in it go when the next one replaces it).
function stage() {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step();
  return scene;
}

// How each populated object leaves: dropped bare, or shown in a running
// scene that is then replaced, its parts dropped first or kept to the end.
const WAYS = [
  ["dropped", (made) => made],
  ["dropped after running in a scene", (made) => {
    const scene = stage();
    if (made[0] instanceof cc.Node) scene.addChild(made[0]);
    harness.step(3);
    stage();
    return made;
  }],
  ["dropped after its parts", (made) => [made[0]]],
];

stage();
for (const [kind, make] of Object.entries(populated.makers)) {
  // What the first one shown fills (caches of models, textures, animations,
  // shared program states) stays.
  WAYS[1][1](make());
  for (const [way, leave] of WAYS) {
    test(`${kind}, ${way}, is freed once`, () => {
      settle();
      populated.ownersSeen.length = 0;
      const before = harness.liveRefs();
      let logs = harness.logs(() => {
        let kept = leave(make());
        assert.ok(kept[0] !== null);
        kept = null;
      });
      logs = logs.concat(settle(), settle());
      assert.eq(logs.filter((line) => FAULT.test(line)), []);
      assert.eq(harness.liveRefs(), before, "everything it made is gone");
    });
  }
}

test("an attach node kept by script outlives its model, without its parent", () => {
  settle();
  const before = harness.liveRefs();
  let sprite = jsb.Sprite3D.create("populated_quad.gltf");
  let arm = sprite.getAttachNode("arm");
  let below = new cc.Node();
  arm.addChild(below);
  sprite = null;
  const logs = settle();
  assert.eq(logs.filter((line) => FAULT.test(line)), []);
  assert.eq([arm.getParent(), below.getParent() === arm], [null, true]);
  arm = below = null;
  settle();
  assert.eq(harness.liveRefs(), before);
});

for (const [how, component] of [
  ["cc.Component.extend", () => {
    const Tracker = cc.Component.extend({ onRemove: function () { populated.sawOwner(this.getOwner()); } });
    return new Tracker();
  }],
  ["a cc.ComponentJS file", () => cc.ComponentJS.create("populated_component.js")],
]) {
  test(`${how}: onRemove runs when its owner goes, and finds no owner then`, () => {
    settle();
    populated.ownersSeen.length = 0;
    const before = harness.liveRefs();
    let c = component();
    c.setName("c");
    // Removed from a live node: the owner is there.
    let node = new cc.Node();
    node.addComponent(c);
    node.removeComponent("c");
    assert.eq(populated.ownersSeen, ["node"]);
    // Left on a node that is dropped: onRemove runs while the node is
    // destroyed, and is given no owner.
    node.addComponent(c);
    node = null;
    const logs = settle();
    assert.eq(populated.ownersSeen, ["node", "null"]);
    assert.eq(logs.filter((line) => FAULT.test(line)), []);
    c = null;
    settle();
    assert.eq(harness.liveRefs(), before);
  });
}

test("a component's onRemove cannot reach its dying owner another way", () => {
  settle();
  const before = harness.liveRefs();
  const seen = [];
  const Grabber = cc.Component.extend({
    onRemove: function () {
      seen.push(this.getOwner(), this.child.getParent(), this.action.getOriginalTarget(), this.action.getTarget());
    },
  });
  let grabber = new Grabber();
  grabber.action = testActions.moveBy(10, 5, 5);
  (function () {
    const node = new cc.Node();
    grabber.child = new cc.Node();
    node.addChild(grabber.child);
    node.runAction(grabber.action);
    node.stopAction(grabber.action);
    assert.ok(grabber.action.getOriginalTarget() === node, "a stopped action still names its node");
    node.addComponent(grabber);
  })();
  settle();
  assert.eq(seen, [null, null, null, null]);
  grabber = null;
  settle();
  assert.eq(harness.liveRefs(), before);
});

// A component that only its node keeps: onRemove runs once, finding no
// owner, when the node goes with its tree (dropped bare, or with a replaced
// scene), also when the component's object reaches its node or the top of
// its tree; everything is freed. (A cc.ComponentJS file's object is rooted
// for the component's life: one that reaches its node keeps it.)
function noteOwner() { populated.sawOwner(this.getOwner()); }
const HELD_ONLY = [
  ["cc.Component.extend", () => new (cc.Component.extend({ onRemove: noteOwner }))()],
  ["new cc.Component with an onRemove", () => Object.assign(new cc.Component(), { onRemove: noteOwner })],
  ["cc.Component.create with an onRemove", () => Object.assign(cc.Component.create(), { onRemove: noteOwner })],
  ["a cc.ComponentJS file", () => cc.ComponentJS.create("populated_component.js")],
];
const REACHING = [
  ["reaching nothing", () => {}],
  ["reaching its node", (c, node) => { c.kept = node; }],
  ["reaching the top of its tree", (c, node, top) => { c.kept = top; }],
  ["closing over its node", (c, node) => { c.later = () => node.getPosition(); }],
];
const GOING = [
  ["its tree is dropped", () => {}],
  ["its scene is replaced", (top) => {
    stage().addChild(top);
    harness.step(2);
    stage();
  }],
];
for (const [kind, make] of HELD_ONLY) {
  for (const [reaching, reach] of REACHING) {
    if (kind.endsWith("file") && reaching !== "reaching nothing") continue;
    for (const [going, go] of GOING) {
      test(`${kind} that only its node keeps, ${reaching}: onRemove runs once when ${going}`, () => {
        settle();
        populated.ownersSeen.length = 0;
        const before = harness.liveRefs();
        let logs = harness.logs(() => {
          const top = new cc.Node();
          const node = new cc.Node();
          top.addChild(node);
          const c = make();
          node.addComponent(c);
          reach(c, node, top);
          go(top);
        });
        logs = logs.concat(settle(), settle());
        assert.eq(populated.ownersSeen, ["null"]);
        assert.eq(logs.filter((line) => FAULT.test(line)), []);
        assert.eq(harness.liveRefs(), before, "everything is freed");
      });
    }
  }
}
