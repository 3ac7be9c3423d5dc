// Walking a space's and a body's items, point and segment queries, and
// functions queued after a step.

const v0 = { x: 0, y: 0 };
const ALL = { group: 0, categories: 0xffffffff, mask: 0xffffffff };
const msg = (fn) => harness.call(fn).message;

// A circle of radius 5 at the origin on a body, a static segment along y = -20,
// and a pin joint between the body and the static body.
function world() {
  const space = new cp.Space();
  const body = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
  const circle = space.addShape(new cp.CircleShape(body, 5, v0));
  const ground = space.addShape(new cp.SegmentShape(space.getStaticBody(), { x: -50, y: -20 }, { x: 50, y: -20 }, 0));
  const pin = space.addConstraint(new cp.PinJoint(body, space.getStaticBody(), v0, { x: 0, y: 30 }));
  return { space, body, circle, ground, pin };
}

// [walk, expected items (by name)]
const WALKS = [
  ["space.eachBody", (w, f) => w.space.eachBody(f), ["body"]],
  ["space.eachShape", (w, f) => w.space.eachShape(f), ["circle", "ground"]],
  ["space.eachConstraint", (w, f) => w.space.eachConstraint(f), ["pin"]],
  ["body.eachShape", (w, f) => w.body.eachShape(f), ["circle"]],
  ["body.eachConstraint", (w, f) => w.body.eachConstraint(f), ["pin"]],
  ["body.eachArbiter (none outside handlers)", (w, f) => w.body.eachArbiter(f), []],
];
for (const [what, walk, expected] of WALKS) {
  test(`${what} visits each item with its object, this null`, () => {
    const w = world();
    const names = new Map([[w.body, "body"], [w.circle, "circle"], [w.ground, "ground"], [w.pin, "pin"]]);
    const seen = [];
    assert.eq(walk(w, function (item) { "use strict"; seen.push([names.get(item), this, arguments.length]); }), undefined);
    assert.eq(seen.map((s) => s[0]).sort(), expected);
    for (const s of seen) assert.eq(s.slice(1), [null, 1]);
  });
}

test("walks skip structures no script object stands for", () => {
  const space = new cp.Space();
  const h = space.getHandle();
  const body = cp.bodyNew(1, 1);
  cp.spaceAddBody(h, body);
  let count = 0;
  space.eachBody(() => count++);
  assert.eq(count, 0);
  cp.spaceRemoveBody(h, body);
});

test("a throwing visitor does not stop the walk and raises nothing", () => {
  const w = world();
  let count = 0;
  const res = harness.call(() => w.space.eachShape(() => { count++; throw new Error("boom"); }));
  assert.eq(res.status, "ok");
  assert.eq(count, 2);
});

test("a visitor that removes and frees the items it walks", () => {
  const w = world();
  const seen = [];
  w.space.eachShape((s) => { seen.push(s); w.space.removeShape(s); });
  assert.eq(seen.length, 2);
  harness.gc(true);
  assert.eq(w.space.containsShape(w.circle), 0);
  w.body.eachShape(() => { throw new Error("no shapes left"); });
});

// [what, call, message]
const REFUSED = [
  ["eachShape()", (w) => w.space.eachShape(), "Invalid number of arguments"],
  ["eachShape(f, g)", (w) => w.space.eachShape(() => {}, () => {}), "Invalid number of arguments"],
  ["body.eachArbiter()", (w) => w.body.eachArbiter(), "Invalid number of arguments"],
  ["addPostStepCallback()", (w) => w.space.addPostStepCallback(), "Invalid number of arguments"],
  ["addPostStepCallback(3)", (w) => w.space.addPostStepCallback(3), "Error processing arguments"],
  ["eachBody on a body", (w) => cp.Space.prototype.eachBody.call(w.body, () => {}), "Invalid private object"],
  ["pointQueryNearest on a number", (w) => cp.Space.prototype.pointQueryNearest.call(1, v0, 1, ALL), "Invalid jsthis object"],
  ["pointQueryNearest without a filter", (w) => w.space.pointQueryNearest(v0, 10), "Not a valid JS object"],
  ["segmentQueryFirst with a bad end", (w) => w.space.segmentQueryFirst(v0, null, 1, ALL), "Not a valid JS object"],
];
for (const [what, call, message] of REFUSED) {
  test(`refused: ${what}`, () => assert.eq(msg(() => call(world())), message));
}

test("declared lengths", () => {
  assert.eq(cp.Space.prototype.eachBody.length, 2);
  assert.eq(cp.Body.prototype.eachArbiter.length, 2);
  assert.eq(cp.Space.prototype.addPostStepCallback.length, 3);
  assert.eq(cp.Space.prototype.pointQueryNearest.length, 3);
  assert.eq(cp.Space.prototype.segmentQueryFirst.length, 4);
});

test("pointQueryNearest gives the library's nearest point, distance and gradient", () => {
  const w = world();
  const info = w.space.pointQueryNearest({ x: 10, y: 0 }, 100, ALL);
  assert.ok(info.shape === w.circle);
  assert.near(info.distance, 5, 1e-5);
  assert.near([info.point.x, info.point.y], [5, 0], 1e-5);
  assert.near([info.gradient.x, info.gradient.y], [1, 0], 1e-5);
  assert.ok(info.p === info.point);
  assert.eq(w.space.pointQueryNearest({ x: 200, y: 200 }, 10, ALL), null);
  assert.eq(new cp.Space().pointQueryNearest(v0, 10, ALL), null);
});

test("queries with NaN or infinite numbers do not bring the host down", () => {
  const w = world();
  for (const n of [NaN, Infinity, -Infinity]) {
    w.space.pointQueryNearest({ x: n, y: 0 }, n, ALL);
    w.space.segmentQueryFirst({ x: n, y: 0 }, { x: 0, y: n }, n, ALL);
  }
});

test("segmentQueryFirst gives the first shape along the segment with its point, normal and alpha", () => {
  const w = world();
  const info = w.space.segmentQueryFirst({ x: 0, y: 20 }, { x: 0, y: -40 }, 0, ALL);
  assert.ok(info.shape === w.circle);
  assert.near([info.point.x, info.point.y], [0, 5], 1e-5);
  assert.near([info.normal.x, info.normal.y], [0, 1], 1e-5);
  assert.near(info.alpha, 0.25, 1e-5);
  assert.ok(info.p === info.point && info.t === info.alpha);
  const below = w.space.segmentQueryFirst({ x: 20, y: 0 }, { x: 20, y: -40 }, 0, ALL);
  assert.ok(below.shape === w.ground);
  assert.near(below.alpha, 0.5, 1e-5);
  assert.eq(w.space.segmentQueryFirst({ x: 100, y: 100 }, { x: 100, y: 200 }, 0, ALL), null);
});

test("queued functions run once each after the step, this null, no arguments", () => {
  const w = world();
  const calls = [];
  const f = function () { "use strict"; calls.push([this, arguments.length]); };
  w.space.addPostStepCallback(f);
  w.space.addPostStepCallback(f);
  harness.gc(true);
  w.space.step(1 / 60);
  assert.eq(calls, [[null, 0], [null, 0]]);
  w.space.step(1 / 60);
  assert.eq(calls.length, 2);
});

test("a function queued from a collision handler runs after that step and may change the space", () => {
  const space = new cp.Space();
  space.setGravity({ x: 0, y: -100 });
  space.addShape(new cp.SegmentShape(space.getStaticBody(), { x: -100, y: 0 }, { x: 100, y: 0 }, 0)).setCollisionType(2);
  const ball = space.addBody(new cp.Body(1, cp.momentForCircle(1, 0, 5, v0)));
  ball.setPosition({ x: 0, y: 20 });
  const shape = space.addShape(new cp.CircleShape(ball, 5, v0));
  shape.setCollisionType(1);
  let removedAt = 0, step = 0;
  space.addCollisionHandler(1, 2, () => {
    space.addPostStepCallback(() => { space.removeShape(shape); space.removeBody(ball); removedAt = step; });
  }, null, null, null);
  for (step = 1; step <= 60; step++) space.step(1 / 60);
  assert.eq(removedAt, 34);
  assert.eq(space.containsBody(ball), 0);
});

// Hostile queued functions: refused or harmless.
const HOSTILE = [
  ["throws", () => { throw new Error("boom"); }],
  ["steps the space again", (s) => s.step(1 / 60)],
  ["queues another", (s) => s.addPostStepCallback(() => {})],
  ["frees the space through the handle API", (s) => cp.spaceFree(s.getHandle())],
  ["collects garbage", () => harness.gc(true)],
];
for (const [what, act] of HOSTILE) {
  test(`a queued function that ${what} does not bring the host down`, () => {
    const w = world();
    w.space.addPostStepCallback(() => act(w.space));
    w.space.addPostStepCallback(() => act(w.space));
    const res = harness.call(() => { w.space.step(1 / 60); w.space.step(1 / 60); });
    assert.eq(res.status, "ok");
  });
}

test("queued functions of a collected space are dropped with it", () => {
  let ran = false;
  (function () { new cp.Space().addPostStepCallback(() => { ran = true; }); })();
  harness.gc();
  harness.gc(true);
  assert.eq(ran, false);
});
