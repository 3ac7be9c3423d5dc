// cc.PhysicsSprite and cc.PhysicsDebugNode: registration, natives, a sprite
// following its body through frames, and what the nodes keep alive.

const v0 = { x: 0, y: 0 };
const call = (fn) => harness.call(fn);

function fallingWorld() {
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -100 });
  const ground = new cp.SegmentShape(space.getStaticBody(), { x: -100, y: 0 }, { x: 100, y: 0 }, 0);
  space.addShape(ground);
  const ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
  ball.setPosition({ x: 10, y: 20 });
  space.addShape(new cp.CircleShape(ball, 5, v0));
  return { space, ball };
}

test("registration: classes on cc, parents, no markers, extend only on the sprite", () => {
  assert.ok(new cc.PhysicsSprite() instanceof cc.Sprite);
  assert.ok(new cc.PhysicsDebugNode() instanceof cc.DrawNode);
  for (const proto of [cc.PhysicsSprite.prototype, cc.PhysicsDebugNode.prototype]) {
    for (const key of ["_className", "__nativeObj", "__is_ref"]) {
      assert.ok(!Object.prototype.hasOwnProperty.call(proto, key), key);
    }
  }
  assert.eq(typeof cc.PhysicsSprite.extend, "function");
  assert.ok(!Object.prototype.hasOwnProperty.call(cc.PhysicsDebugNode, "extend"));
  const lengths = [
    [cc.PhysicsSprite.prototype, { isDirty: 0, getCPBody: 0, getIgnoreBodyRotation: 0, _setCPBody: 1,
      setIgnoreBodyRotation: 1, ctor: 0 }],
    [cc.PhysicsSprite, { create: 2, createWithSpriteFrame: 1, createWithSpriteFrameName: 1 }],
    [cc.PhysicsDebugNode.prototype, { _setSpace: 1, getSpace: 0 }],
    [cc.PhysicsDebugNode, { _create: 1 }],
  ];
  for (const [owner, table] of lengths) {
    for (const name of Object.keys(table)) assert.eq(owner[name].length, table[name], name);
  }
});

test("factories: counts, files, rects, frames and missing frames", () => {
  const cases = [
    [() => cc.PhysicsSprite.create(), "stopped"],
    [() => cc.PhysicsSprite.create("images/quad.png", { x: 0, y: 0, width: 2, height: 2 }, 3), "stopped"],
    [() => cc.PhysicsSprite.create("images/quad.png"), "ok"],
    [() => cc.PhysicsSprite.create("images/quad.png", { x: 0, y: 0, width: 2, height: 2 }), "ok"],
    [() => cc.PhysicsSprite.createWithSpriteFrameName("no such frame"), "ok"],
    [() => cc.PhysicsSprite.createWithSpriteFrame(), "ok"],
  ];
  const results = cases.map(([fn, status]) => {
    const r = call(fn);
    assert.eq(r.status, status, fn.toString());
    return r.value;
  });
  assert.ok(results[2] instanceof cc.PhysicsSprite);
  assert.eq(results[3].getContentSize().width, 2);
  assert.eq(results[4], null);
  assert.ok(results[5] instanceof cc.PhysicsSprite);
  assert.eq(cc.PhysicsSprite.create("images/none.png"), null);
  assert.throws(() => cc.PhysicsSprite.createWithSpriteFrameName(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => cc.PhysicsSprite.createWithSpriteFrame({}), "Invalid Native Object");
  // The raised text is bare; the native's name goes to the log line only.
  for (const args of [["a", 5], [Symbol("file")], [Symbol("file"), { x: 0, y: 0, width: 2, height: 2 }]]) {
    const r = call(() => cc.PhysicsSprite.create(...args));
    assert.eq([r.status, r.message], ["threw", "Error processing arguments"], String(args.length));
    assert.ok(r.logs.some((line) => line.includes("JSPROXY_CCPhysicsSprite_spriteWithFile_rect__static")), "logged");
  }
  const frame = cc.SpriteFrame.create("images/quad.png", { x: 0, y: 0, width: 3, height: 1 });
  assert.eq(cc.PhysicsSprite.createWithSpriteFrame(frame).getContentSize().width, 3);
});

test("natives on a foreign this fail with Invalid Native Object; the debug node's counts are checked", () => {
  const sprite = cc.PhysicsSprite.prototype;
  for (const name of ["isDirty", "getCPBody", "getIgnoreBodyRotation", "_setCPBody", "setIgnoreBodyRotation"]) {
    assert.throws(() => sprite[name].call(new cc.Node(), 0), "Invalid Native Object", name);
  }
  const node = new cc.PhysicsDebugNode();
  assert.throws(() => node._setSpace.call({}, 0), "Invalid Native Object");
  assert.throws(() => node.getSpace.call(new cc.Sprite()), "Invalid Native Object");
  assert.throws(() => node._setSpace(), "Invalid number of arguments");
  assert.throws(() => node.getSpace(1), "Invalid number of arguments");
  assert.throws(() => cc.PhysicsDebugNode._create(), "Invalid number of arguments");
  assert.throws(() => node._setSpace(NaN), "Error processing arguments");
});

test("the sprite's body: same cp.Body object, handles, ignore rotation, bad handles refused", () => {
  const s = new cc.PhysicsSprite();
  assert.eq(s.getCPBody(), null);
  assert.eq(s.isDirty(), true);
  const body = new cp.Body(1, 1);
  s._setCPBody(body.getHandle());
  assert.ok(s.getCPBody() === body);

  const handleBody = cp.bodyNew(1, 1);
  s._setCPBody(handleBody);
  const made = s.getCPBody();
  assert.ok(made instanceof cp.Body && made.getHandle() === handleBody);
  assert.ok(s.getCPBody() === made);

  s.setIgnoreBodyRotation(true);
  assert.eq(s.getIgnoreBodyRotation(), true);
  s.setIgnoreBodyRotation();
  assert.eq(s.getIgnoreBodyRotation(), false);

  // A handle that names no body (a space, nothing at all) would reach the
  // wrong structure; a handle that is no number stops the call.
  const space = new cp.Space();
  assert.throws(() => s._setCPBody(space.getHandle()), "Error processing arguments");
  assert.throws(() => s._setCPBody(123456), "Error processing arguments");
  assert.stops(() => s._setCPBody(NaN));
  assert.ok(s.getCPBody() === made);
  s._setCPBody(0);
  assert.eq(s.getCPBody(), null);
  cp.bodyFree(handleBody);
});

test("the sprite follows its body's position and rotation every frame, and moves it", () => {
  const w = fallingWorld();
  const sprite = cc.PhysicsSprite.create("images/quad.png");
  sprite._setCPBody(w.ball.getHandle());
  const scene = new cc.Scene();
  scene.addChild(sprite);
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  w.ball.setAngle(Math.PI / 2);
  for (let i = 0; i < 120; i++) w.space.step(1 / 60);
  harness.step(1);
  assert.near(sprite.getPositionX(), 10, 1e-3);
  assert.near(sprite.getPositionY(), w.ball.getPosition().y, 1e-4);
  assert.near(sprite.getRotation(), -90, 1e-3);
  // What is drawn is the body's place: the node's transform follows it.
  const anchor = sprite.convertToWorldSpaceAR({ x: 0, y: 0 });
  assert.near([anchor.x, anchor.y], [10, w.ball.getPosition().y], 1e-3);

  sprite.setPosition({ x: 30, y: 40 });
  assert.eq(w.ball.getPosition(), { x: 30, y: 40 });
  sprite.setRotation(180);
  assert.near(w.ball.getAngle(), -Math.PI, 1e-6);
  sprite.setIgnoreBodyRotation(true);
  sprite.setRotation(15);
  assert.near(w.ball.getAngle(), -Math.PI, 1e-6);
  assert.eq(sprite.getRotation(), 15);
});

test("a sprite keeps its body and the body's object alive; the debug node its space", () => {
  const sprite = new cc.PhysicsSprite();
  (function () {
    const body = new cp.Body(1, 1);
    body.marker = "kept";
    sprite._setCPBody(body.getHandle());
  })();
  harness.gc();
  harness.gc(true);
  assert.eq(sprite.getCPBody().marker, "kept");
  assert.eq(sprite.getCPBody().getMass(), 1);

  // A handle-API body in use by a sprite cannot be freed under it.
  const h = cp.bodyNew(2, 2);
  sprite._setCPBody(h);
  assert.throws(() => cp.bodyFree(h), "Error processing arguments");
  sprite._setCPBody(0);
  cp.bodyFree(h);

  const node = new cc.PhysicsDebugNode();
  let handle;
  (function () {
    const space = new cp.Space();
    space.marker = "space";
    handle = space.getHandle();
    node._setSpace(handle);
  })();
  harness.gc();
  assert.eq(node.getSpace(), handle);
  const hs = cp.spaceNew();
  const debug = cc.PhysicsDebugNode._create(hs);
  assert.eq(debug.getSpace(), hs);
  assert.throws(() => cp.spaceFree(hs), "Error processing arguments");
  debug._setSpace(0);
  assert.eq(debug.getSpace(), 0);
  cp.spaceFree(hs);
});

// The structure's object a node keeps is kept with the node's script object:
// a scene that script dropped goes with its physics nodes and their
// structures, even when the space's handlers close over the scene.
const HOLDERS = [
  ["a debug node made with its space", (w) => cc.PhysicsDebugNode._create(w.space.getHandle())],
  ["a debug node given its space", (w) => {
    const node = new cc.PhysicsDebugNode();
    node._setSpace(w.space.getHandle());
    return node;
  }],
  ["a sprite of a body", (w) => {
    const sprite = new cc.PhysicsSprite();
    sprite._setCPBody(w.ball.getHandle());
    return sprite;
  }],
  ["a sprite of the space's static body", (w) => {
    const sprite = new cc.PhysicsSprite();
    sprite._setCPBody(w.space.getStaticBody().getHandle());
    return sprite;
  }],
];
for (const [what, make] of HOLDERS) {
  test(`dropped scenes with ${what} are collected with their spaces`, () => {
    // Frames let go of what collected objects gave up (a node lets go of its
    // space, whose members' objects are then collected).
    const settle = () => {
      for (let i = 0; i < 3; i++) {
        harness.step(1);
        harness.gc();
      }
    };
    settle();
    const refs = harness.liveRefs(), owned = cpTest.owned();
    for (let i = 0; i < 10; i++) {
      (() => {
        const w = fallingWorld();
        const scene = new cc.Scene();
        scene.addChild(make(w));
        w.space.setDefaultCollisionHandler(() => scene.getChildrenCount() > 0, null, null, null);
        for (let k = 0; k < 40; k++) w.space.step(1 / 60);
      })();
    }
    settle();
    assert.eq([harness.liveRefs(), cpTest.owned()], [refs, owned]);
  });
}

test("a node that script keeps keeps its structure's object, and the handlers installed through it", () => {
  const scene = new cc.Scene();
  let calls = 0, handle = 0;
  (() => {
    const w = fallingWorld();
    handle = w.space.getHandle();
    w.space.setDefaultCollisionHandler(() => { calls++; }, null, null, null);
    const node = cc.PhysicsDebugNode._create(handle);
    node.setName("debug");
    scene.addChild(node);
  })();
  harness.step(1);
  harness.gc();
  harness.gc(true);
  for (let i = 0; i < 120; i++) cp.spaceStep(handle, 1 / 60);
  assert.eq(calls, 1);
  assert.eq(scene.getChildByName("debug").getSpace(), handle);
});

test("a space's own static body held by a sprite keeps the space", () => {
  const sprite = new cc.PhysicsSprite();
  (function () {
    const space = new cp.Space();
    sprite._setCPBody(space.getStaticBody().getHandle());
  })();
  harness.gc();
  harness.gc(true);
  const body = sprite.getCPBody();
  assert.ok(body.getSpace() instanceof cp.Space);
  assert.eq(body.getType(), 2);
  sprite._setCPBody(0);
  harness.gc();
});

test("the debug node records the space's shapes and joints afresh each frame", () => {
  const w = fallingWorld();
  const node = cc.PhysicsDebugNode._create(w.space.getHandle());
  const scene = new cc.Scene();
  scene.addChild(node);
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  const near = (tris, x, y) => tris.some((v) => Math.abs(v[0] - x) < 6 && Math.abs(v[1] - y) < 6);
  assert.ok(near(testDraw.triangles(node), 10, 20), "the ball at its start");
  for (let i = 0; i < 120; i++) w.space.step(1 / 60);
  harness.step(1);
  const tris = testDraw.triangles(node);
  assert.ok(!near(tris, 10, 20) && near(tris, 10, w.ball.getPosition().y), "the ball where it rests");
  assert.ok(near(tris, -100, 0) && near(tris, 100, 0), "the ground segment");
  // Without a space nothing is drawn.
  node._setSpace(0);
  harness.step(1);
  assert.eq(testDraw.triangles(node).length, 0);
});
