// Collision handlers: a ball (type 1) falling onto a static ground segment
// (type 2) with real contacts.

const v0 = { x: 0, y: 0 };
const msg = (fn) => harness.call(fn).message;

function world() {
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -100 });
  const ground = new cp.SegmentShape(space.getStaticBody(), { x: -100, y: 0 }, { x: 100, y: 0 }, 0);
  ground.setCollisionType(2);
  space.addShape(ground);
  const ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
  ball.setPosition({ x: 0, y: 20 });
  const shape = new cp.CircleShape(ball, 5, v0);
  shape.setCollisionType(1);
  space.addShape(shape);
  return { space, ball, shape, ground };
}

// Steps the world, recording [event, step] for each handler call.
function recorder() {
  const events = [];
  let step = 0;
  const rec = (name, result) => function () { events.push([name, step]); return result; };
  return {
    events,
    run(space, n) { for (let i = 0; i < n; i++) { step = i + 1; space.step(1 / 60); } },
    count: (name) => events.filter((e) => e[0] === name).length,
    first: (name) => (events.find((e) => e[0] === name) || [])[1],
    fns: (begin) => [rec("begin", begin), rec("pre"), rec("post"), rec("separate")],
  };
}

test("the ball's contact calls begin once, then pre- and post-solve on every resting step", () => {
  const w = world();
  const r = recorder();
  w.space.addCollisionHandler(1, 2, ...r.fns());
  r.run(w.space, 120);
  assert.eq(r.count("begin"), 1);
  assert.eq(r.first("begin"), 34);
  assert.eq(r.first("pre"), 34);
  assert.eq(r.count("pre"), 120 - 33);
  assert.eq(r.count("post"), 120 - 33);
  assert.eq(r.count("separate"), 0);
  // begin, then pre-solve, then post-solve within a step
  assert.eq(r.events.slice(0, 3).map((e) => e[0]), ["begin", "pre", "post"]);
  assert.near(w.ball.getPosition().y, 4.9, 0.1);
});

test("object API: this is the space, arguments are an arbiter and the space", () => {
  const w = world();
  const seen = [];
  w.space.addCollisionHandler(1, 2, function (arb, space) {
    seen.push([this, arb instanceof cp.Arbiter, space, arguments.length, arb.getCount()]);
  }, null, null, null);
  for (let i = 0; i < 40; i++) w.space.step(1 / 60);
  assert.eq(seen.length, 1);
  assert.ok(seen[0][0] === w.space && seen[0][2] === w.space);
  assert.eq(seen[0][3], 2);
  assert.ok(seen[0][1] && seen[0][4] >= 1);
});

test("handle API: arguments are the arbiter and space handles, this wraps the space handle", () => {
  const w = world();
  const h = w.space.getHandle();
  const seen = [];
  cp.spaceAddCollisionHandler(h, 1, 2, function (arb, space) {
    seen.push([typeof this, Number(this), typeof arb, space, cp.arbiterGetCount(arb)]);
  }, null, null, null);
  for (let i = 0; i < 40; i++) w.space.step(1 / 60);
  assert.eq(seen.length, 1);
  assert.eq(seen[0][0], "object");
  assert.eq(seen[0].slice(1, 4), [h, "number", h]);
  assert.ok(seen[0][4] >= 1);
});

// [begin's result, whether the ball rests on the ground]
const BEGIN_RESULTS = [
  ["undefined", undefined, true],
  ["0", 0, true],
  ["null", null, true],
  ["an empty string", "", true],
  ["true", true, true],
  ["false", false, false],
];
for (const [what, result, rests] of BEGIN_RESULTS) {
  test(`begin returning ${what} ${rests ? "lets the collision happen" : "ignores it"}`, () => {
    const w = world();
    const r = recorder();
    w.space.addCollisionHandler(1, 2, ...r.fns(result));
    r.run(w.space, 120);
    assert.eq(w.ball.getPosition().y > 4, rests);
    assert.eq(r.count("begin"), 1);
    assert.eq(r.count("separate"), rests ? 0 : 1);
    if (!rests) assert.eq(r.count("pre"), 0);
  });
}

// [handler slot, message logged when it throws, whether the ball rests]
const THROWING = [
  [0, "Error calling collision callback: begin", false],
  [1, "Error calling collision callback: pre", false],
  [2, "Error calling collision callback: Post", true],
  [3, "Error calling collision callback: Separate", false],
];
for (const [slot, message, rests] of THROWING) {
  test(`a throwing handler is reported and the step goes on: ${message}`, () => {
    const w = world();
    const fns = [null, null, null, null];
    fns[slot] = () => { throw new Error("boom"); };
    // a separate needs a begin that ignores the contact to run at all
    if (slot === 3) fns[0] = () => false;
    w.space.addCollisionHandler(1, 2, ...fns);
    const res = harness.call(() => { for (let i = 0; i < 120; i++) w.space.step(1 / 60); });
    assert.eq(res.status, "ok");
    assert.ok(res.logs.some((l) => l.includes(message)), res.logs.join("|"));
    assert.eq(w.ball.getPosition().y > 4, rests);
  });
}

test("a function value that cannot be called fails like a throwing one", () => {
  const w = world();
  w.space.addCollisionHandler(1, 2, {}, null, null, null);
  const res = harness.call(() => { for (let i = 0; i < 60; i++) w.space.step(1 / 60); });
  assert.eq(res.status, "ok");
  assert.ok(res.logs.some((l) => l.includes("Error calling collision callback: begin")));
  assert.ok(w.ball.getPosition().y < 0);
});

test("pre-solve returning false lets the ball pass through the ground", () => {
  const w = world();
  const r = recorder();
  const fns = r.fns();
  fns[1] = () => false;
  w.space.addCollisionHandler(1, 2, ...fns);
  r.run(w.space, 120);
  assert.ok(w.ball.getPosition().y < -10);
  assert.eq(r.count("begin"), 1);
  assert.eq(r.count("post"), 0);
  assert.eq(r.count("separate"), 1);
});

// [what, call, message]
const REFUSED = [
  ["addCollisionHandler with 3 arguments", (s) => s.addCollisionHandler(1, 2, () => {}), "Invalid number of arguments"],
  ["setDefaultCollisionHandler with 2 arguments", (s) => s.setDefaultCollisionHandler(() => {}, null), "Invalid number of arguments"],
  ["removeCollisionHandler with 1 argument", (s) => s.removeCollisionHandler(1), "Invalid number of arguments"],
  ["spaceAddCollisionHandler with 6 arguments", (s) => cp.spaceAddCollisionHandler(s.getHandle(), 1, 2, null, null, null), "Invalid number of arguments"],
  ["spaceRemoveCollisionHandler with 2 arguments", (s) => cp.spaceRemoveCollisionHandler(s.getHandle(), 1), "Invalid number of arguments"],
  ["a NaN type", (s) => s.addCollisionHandler(NaN, 2, null, null, null, null), "Error parsing arguments"],
  ["a NaN type to remove", (s) => s.removeCollisionHandler(1, NaN), "Error parsing arguments"],
  ["a space handle that is no space", (s) => cp.spaceAddCollisionHandler("x", 1, 2, null, null, null, null), "Error parsing arguments"],
  ["a body's handle as the space", (s) => cp.spaceRemoveCollisionHandler(s.getStaticBody().getHandle(), 1, 2), "Error parsing arguments"],
  ["a receiver that is not a space", (s) => cp.Space.prototype.addCollisionHandler.call(new cp.Body(1, 1), 1, 2, null, null, null, null), "Invalid private object"],
  ["a receiver that is no object", (s) => cp.Space.prototype.setDefaultCollisionHandler.call(3, null, null, null, null), "Invalid jsthis object"],
];
for (const [what, call, message] of REFUSED) {
  test(`refused: ${what}`, () => assert.eq(msg(() => call(new cp.Space())), message));
}

test("declared lengths", () => {
  assert.eq(cp.spaceAddCollisionHandler.length, 8);
  assert.eq(cp.spaceRemoveCollisionHandler.length, 3);
  assert.eq(cp.Space.prototype.setDefaultCollisionHandler.length, 2);
  assert.eq(cp.Space.prototype.removeCollisionHandler.length, 2);
  assert.eq(cp.Space.prototype.addCollisionHandler.length, 2);
});

test("types are truncated: 1.9 is type 1, and (2, 1) replaces (1, 2)", () => {
  const w = world();
  const calls = [];
  w.space.addCollisionHandler(1.9, 2, () => calls.push("first"), null, null, null);
  w.space.addCollisionHandler(2, 1, () => calls.push("second"), null, null, null);
  for (let i = 0; i < 60; i++) w.space.step(1 / 60);
  assert.eq(calls, ["second"]);
});

test("handlers of two spaces are independent; removing a pair never installed succeeds", () => {
  const a = world(), b = world();
  const calls = [];
  a.space.addCollisionHandler(1, 2, () => calls.push("a"), null, null, null);
  b.space.addCollisionHandler(1, 2, () => calls.push("b"), null, null, null);
  a.space.removeCollisionHandler(2, 1);
  assert.eq(a.space.removeCollisionHandler(7, 8), undefined);
  assert.eq(cp.spaceRemoveCollisionHandler(a.space.getHandle(), 9, 9), undefined);
  for (let i = 0; i < 60; i++) { a.space.step(1 / 60); b.space.step(1 / 60); }
  assert.eq(calls, ["b"]);
});

test("the default handler sees contacts of any types and coexists with a (0, 0) handler", () => {
  const w = world();
  const calls = [];
  w.space.addCollisionHandler(0, 0, () => calls.push("zero"), null, null, null);
  w.space.setDefaultCollisionHandler(function (arb, space) {
    calls.push(this === w.space && space === w.space ? "default" : "wrong");
  }, null, null, null);
  for (let i = 0; i < 60; i++) w.space.step(1 / 60);
  assert.eq(calls, ["default"]);
  w.shape.setCollisionType(0);
  w.ground.setCollisionType(0);
  w.ball.setPosition({ x: 0, y: 20 });
  w.ball.setVelocity(v0);
  for (let i = 0; i < 60; i++) w.space.step(1 / 60);
  assert.eq(calls, ["default", "zero"]);
});

test("arbiters stop standing for anything once the callback returns", () => {
  const w = world();
  let arb = null, handle = 0;
  w.space.addCollisionHandler(1, 2, (a) => { arb = a; handle = a.getHandle(); }, null, null, null);
  for (let i = 0; i < 40; i++) w.space.step(1 / 60);
  assert.ok(arb instanceof cp.Arbiter && handle > 0);
  assert.eq(msg(() => arb.getCount()), "Invalid private object");
  assert.eq(msg(() => cp.arbiterGetCount(handle)), "Error processing arguments");
});

test("arbiter ids are reused among arbiters: resting contacts do not grow the id table", () => {
  const w = world();
  const handles = [];
  w.space.addCollisionHandler(1, 2, null, (a) => { handles.push(a.getHandle()); return true; }, null, null);
  for (let i = 0; i < 60; i++) w.space.step(1 / 60);
  const ids = cpTest.ids();
  for (let i = 0; i < 600; i++) w.space.step(1 / 60);
  assert.ok(cpTest.ids() <= ids + 1, "ids grew from " + ids + " to " + cpTest.ids());
  // The handle of an earlier callback names nothing any more.
  assert.ok(handles.length > 600);
  assert.eq(msg(() => cp.arbiterGetCount(handles[handles.length - 2])), "Error processing arguments");
  // A reused id names the arbiter of its own callback, never a body.
  let kind = null;
  w.space.addCollisionHandler(1, 2, null, (a) => { kind = cp.arbiterGetCount(a.getHandle()); return true; }, null, null);
  w.space.step(1 / 60);
  assert.eq(kind, 1);
});

// Hostile handlers: what they try is refused or harmless, the step goes on.
const HOSTILE = [
  ["removes the ball's shape", (w) => w.space.removeShape(w.shape)],
  ["removes the ball", (w) => w.space.removeBody(w.ball)],
  ["steps the space again", (w) => w.space.step(1 / 60)],
  ["frees the space through the handle API", (w) => cp.spaceFree(w.space.getHandle())],
  ["replaces its own handler", (w) => w.space.addCollisionHandler(1, 2, null, null, null, null)],
  ["removes its own handler", (w) => w.space.removeCollisionHandler(1, 2)],
  ["collects garbage", () => harness.gc(true)],
];
for (const [what, act] of HOSTILE) {
  test(`a handler that ${what} does not bring the host down`, () => {
    const w = world();
    const h = () => { act(w); };
    w.space.addCollisionHandler(1, 2, h, h, h, h);
    const res = harness.call(() => { for (let i = 0; i < 120; i++) w.space.step(1 / 60); });
    assert.eq(res.status, "ok");
    assert.ok(Number.isFinite(w.ball.getPosition().y));
  });
}

test("handlers survive collections while installed; a collected space calls no script", () => {
  const calls = [];
  (function () {
    const w = world();
    w.space.addCollisionHandler(1, 2, null, null, null, () => calls.push("separate"));
    w.space.setDefaultCollisionHandler(null, null, null, () => calls.push("default"));
    harness.gc(true);
    for (let i = 0; i < 60; i++) w.space.step(1 / 60);
  })();
  harness.gc();
  harness.gc(true);
  assert.eq(calls, []);
});

// Handlers installed through a space object are native references of that
// object: a dropped space goes with them, even when their closures reach the
// space or a scene holding it.
const DROPPED = [
  ["a pair handler", (space) => space.addCollisionHandler(1, 2, () => space, null, null, null)],
  ["a default handler", (space) => space.setDefaultCollisionHandler(null, () => space.getGravity() && true, null, null)],
  ["handlers closing over a scene", (space) => {
    const scene = new cc.Scene();
    scene.level = { space };
    scene.addChild(new cc.Node());
    space.addCollisionHandler(1, 2, () => scene.getChildrenCount() > 0, null, null, () => scene);
    space.setDefaultCollisionHandler(null, null, () => scene.level, null);
  }],
  ["a handler replaced, then the space's default", (space) => {
    space.addCollisionHandler(1, 2, () => space, null, null, null);
    space.addCollisionHandler(2, 1, null, () => space, null, null);
    space.setDefaultCollisionHandler(() => space, null, null, null);
  }],
];
for (const [what, install] of DROPPED) {
  test(`dropped spaces with ${what} are collected, their handlers with them`, () => {
    harness.gc();
    const owned = cpTest.owned(), handlers = cpTest.handlers(), refs = harness.liveRefs();
    for (let i = 0; i < 50; i++) {
      (() => {
        const w = world();
        install(w.space);
        for (let k = 0; k < 40; k++) w.space.step(1 / 60);
      })();
    }
    assert.ok(cpTest.handlers() > handlers);
    // Frames let go of the scenes' autoreleased references, and of those
    // their collected objects gave up.
    harness.step(1);
    harness.gc();
    harness.gc(true);
    harness.step(1);
    assert.eq([cpTest.owned(), cpTest.handlers(), harness.liveRefs()], [owned, handlers, refs]);
  });
}

test("a kept space's handlers outlive compacting collections; removing one withdraws its functions", () => {
  const w = world();
  const r = recorder();
  const members = jsb.nativeRefsOf(w.space).size;
  w.space.addCollisionHandler(1, 2, ...r.fns());
  assert.eq(jsb.nativeRefsOf(w.space).size, members + 4);
  harness.gc(true);
  harness.gc(true);
  r.run(w.space, 40);
  assert.eq(r.count("begin"), 1);
  w.space.addCollisionHandler(2, 1, null, null, r.fns()[2], null);  // replaces the pair's entry
  assert.eq(jsb.nativeRefsOf(w.space).size, members + 1);
  w.space.removeCollisionHandler(1, 2);
  assert.eq(jsb.nativeRefsOf(w.space).size, members);
});

test("a handler installed through a second object of a space goes with that object; the space stays", () => {
  const w = world();
  const calls = [];
  w.space.addCollisionHandler(1, 2, () => calls.push("kept"), null, null, null);
  (() => {
    const view = new cp.Base(w.space.getHandle());
    cp.Space.prototype.setDefaultCollisionHandler.call(view, () => calls.push("view"), null, null, null);
  })();
  harness.gc(true);
  for (let i = 0; i < 40; i++) w.space.step(1 / 60);
  assert.eq(calls, ["kept"]);
});

// A space whose object dies while it steps, is queried or runs its queued
// functions goes once that is over.
const DYING = [
  ["in a collision handler of the handle API", (h) => cp.spaceAddCollisionHandler(h, 1, 2, () => harness.gc(), null, null, null)],
  ["in a queued function", (h, space) => space.addPostStepCallback(() => harness.gc(true))],
];
for (const [what, arm] of DYING) {
  test(`a space collected while busy goes after the step: ${what}`, () => {
    let h = 0;
    (function () {
      const w = world();
      h = w.space.getHandle();
      arm(h, w.space);
    })();
    const res = harness.call(() => {
      for (let i = 0; i < 60 && cp.Base(h); i++) cp.spaceStep(h, 1 / 60);
    });
    assert.ok(res.status !== "stopped");
    harness.gc();
    assert.eq(msg(() => cp.spaceStep(h, 1 / 60)), "Error processing arguments");
  });
}
