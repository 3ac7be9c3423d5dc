// Generated methods of the cp classes: round trips in single precision,
// integers for the library's booleans, and the preconditions the library
// would abort on, refused.

const v0 = { x: 0, y: 0 };
const msg = (fn) => harness.call(fn).message;
const f32 = (x) => Math.fround(x);

function world() {
  const space = new cp.Space();
  const body = space.addBody(new cp.Body(2, 3));
  const other = space.addBody(new cp.Body(1, 1));
  const circle = space.addShape(new cp.CircleShape(body, 1.5, { x: 0.25, y: 0 }));
  return { space, body, other, circle };
}

// [receiver, setter, getter, value, expected read back]
const ROUND_TRIPS = [
  [(w) => w.body, "setPosition", "getPosition", { x: 0.1, y: -2.5 }, { x: f32(0.1), y: -2.5 }],
  [(w) => w.body, "setVelocity", "getVelocity", { x: 3, y: 1e-3 }, { x: 3, y: f32(1e-3) }],
  [(w) => w.body, "setForce", "getForce", { x: -1, y: 7 }, { x: -1, y: 7 }],
  [(w) => w.body, "setAngle", "getAngle", 0.3, f32(0.3)],
  [(w) => w.body, "setAngularVelocity", "getAngularVelocity", -2, -2],
  [(w) => w.body, "setTorque", "getTorque", 0.7, f32(0.7)],
  [(w) => w.body, "setMass", "getMass", 4.1, f32(4.1)],
  [(w) => w.body, "setMoment", "getMoment", 9, 9],
  [(w) => w.body, "setCenterOfGravity", "getCenterOfGravity", { x: 0.5, y: 0 }, { x: 0.5, y: 0 }],
  [(w) => w.body, "setType", "getType", 1, 1],
  [(w) => w.space, "setGravity", "getGravity", { x: 0, y: -9.8 }, { x: 0, y: f32(-9.8) }],
  [(w) => w.space, "setDamping", "getDamping", 0.9, f32(0.9)],
  [(w) => w.space, "setIterations", "getIterations", 20.7, 20],
  [(w) => w.space, "setCollisionSlop", "getCollisionSlop", 0.2, f32(0.2)],
  [(w) => w.space, "setCollisionBias", "getCollisionBias", 0.5, 0.5],
  [(w) => w.space, "setCollisionPersistence", "getCollisionPersistence", 7, 7],
  [(w) => w.space, "setCollisionPersistence", "getCollisionPersistence", 2 ** 31 + 1, 2 ** 31 + 1],
  [(w) => w.space, "setIdleSpeedThreshold", "getIdleSpeedThreshold", 0.01, f32(0.01)],
  [(w) => w.space, "setSleepTimeThreshold", "getSleepTimeThreshold", 1.1, f32(1.1)],
  [(w) => w.circle, "setFriction", "getFriction", 0.6, f32(0.6)],
  [(w) => w.circle, "setElasticity", "getElasticity", 0.4, f32(0.4)],
  [(w) => w.circle, "setSurfaceVelocity", "getSurfaceVelocity", { x: 1, y: 2 }, { x: 1, y: 2 }],
  [(w) => w.circle, "setSensor", "getSensor", 2, 2],
  [(w) => w.circle, "setSensor", "getSensor", 256, 0],
  [(w) => w.circle, "setMass", "getMass", 1.25, 1.25],
  [(w) => w.circle, "setFilter", "getFilter", { group: 1, categories: 2, mask: 3 }, { group: 1, categories: 2, mask: 3 }],
];
for (const [pick, setter, getter, value, expected] of ROUND_TRIPS) {
  test(`${setter}(${JSON.stringify(value)}) then ${getter}`, () => {
    const target = pick(world());
    assert.eq(target[setter](value), undefined);
    assert.eq(target[getter](), expected);
  });
}

const JOINTS = [
  [() => new cp.PinJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, { x: 1, y: 0 }),
   [["setDist", "getDist", 2.2], ["setAnchorA", "getAnchorA", { x: 0.5, y: 1 }], ["setAnchorB", "getAnchorB", { x: 1, y: 1 }]]],
  [() => new cp.SlideJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, v0, 0, 1),
   [["setMin", "getMin", 0.1], ["setMax", "getMax", 3]]],
  [() => new cp.GrooveJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, { x: 1, y: 0 }, v0),
   [["setGrooveA", "getGrooveA", { x: 2, y: 0 }], ["setGrooveB", "getGrooveB", { x: 3, y: 0 }]]],
  [() => new cp.DampedSpring(new cp.Body(1, 1), new cp.Body(1, 1), v0, v0, 1, 2, 3),
   [["setRestLength", "getRestLength", 4.4], ["setStiffness", "getStiffness", 5], ["setDamping", "getDamping", 0.3]]],
  [() => new cp.DampedRotarySpring(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1, 1),
   [["setRestAngle", "getRestAngle", 0.7]]],
  [() => new cp.GearJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1), [["setRatio", "getRatio", 2.5]]],
  [() => new cp.RatchetJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1), [["setRatchet", "getRatchet", 0.25]]],
  [() => new cp.RotaryLimitJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1), [["setMax", "getMax", 1.5]]],
  [() => new cp.SimpleMotor(new cp.Body(1, 1), new cp.Body(1, 1), 2), [["setRate", "getRate", -1.1]]],
  [() => new cp.PivotJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0), [["setMaxForce", "getMaxForce", 100],
    ["setErrorBias", "getErrorBias", 0.5], ["setCollideBodies", "getCollideBodies", 0]]],
];
for (const [make, rows] of JOINTS) {
  for (const [setter, getter, value] of rows) {
    test(`joint ${setter} round trip`, () => {
      const joint = make();
      joint[setter](value);
      const expected = typeof value === "number" ? f32(value) : { x: f32(value.x), y: f32(value.y) };
      assert.eq(joint[getter](), expected);
    });
  }
}

test("the library's booleans are the integers 0 and 1", () => {
  const { space, body, circle } = world();
  const pin = new cp.PinJoint(body, new cp.Body(1, 1), v0, { x: 1, y: 0 });
  assert.eq([body.isSleeping(), space.isLocked(), space.containsBody(body), space.containsShape(circle)], [0, 0, 1, 1]);
  assert.eq([pin.isPinJoint(), pin.isSlideJoint(), pin.getCollideBodies()], [1, 0, 1]);
  assert.eq(space.containsConstraint(pin), 0);
});

test("results: structures as their objects, geometry as records", () => {
  const { space, body, other, circle } = world();
  const pin = new cp.PinJoint(body, other, v0, { x: 1, y: 0 });
  assert.eq([pin.getBodyA(), pin.getBodyB(), pin.getSpace()], [body, other, null]);
  assert.eq([circle.getSpace(), circle.getOffset(), circle.getRadius()], [space, { x: 0.25, y: 0 }, 1.5]);
  assert.near(circle.getArea(), Math.PI * 2.25, 1e-5);
  const seg = new cp.SegmentShape(body, v0, { x: 3, y: 4 }, 0.5);
  assert.eq([seg.getA(), seg.getB(), seg.getRadius()], [v0, { x: 3, y: 4 }, 0.5]);
  assert.eq(seg.getNormal(), { x: f32(0.8), y: f32(-0.6) });
  const poly = new cp.PolyShape(body, [0, 0, 2, 0, 2, 2, 0, 2], v0);
  assert.eq([poly.getCount(), poly.getVert(2)], [4, { x: 2, y: 2 }]);
  assert.eq(body.localToWorld({ x: 1, y: 0 }), { x: 1, y: 0 });
  assert.eq(body.worldToLocal({ x: 1, y: 0 }), { x: 1, y: 0 });
  assert.eq(poly.update({ a: 1, b: 0, c: 0, d: 1, tx: 10, ty: 0 }), { l: 10, b: 0, r: 12, t: 2 });
});

test("bodies move by applied impulses and forces", () => {
  const { space, body } = world();
  body.applyImpulseAtWorldPoint({ x: 2, y: 0 }, body.getPosition());
  assert.eq(body.getVelocity(), { x: 1, y: 0 });
  body.applyForceAtLocalPoint({ x: 0, y: 4 }, v0);
  assert.eq(body.getForce(), { x: 0, y: 4 });
  space.step(0.5);
  assert.ok(body.getPosition().x > 0);
  const v = body.getVelocity();
  assert.near(body.kineticEnergy(), 2 * (v.x ** 2 + v.y ** 2) + 3 * body.getAngularVelocity() ** 2, 1e-3);
});

test("sleeping, once the space allows it", () => {
  const { space, body } = world();
  assert.eq(msg(() => body.sleep()), "Error processing arguments");
  space.setSleepTimeThreshold(0.5);
  body.sleep();
  assert.eq(body.isSleeping(), 1);
  body.activate();
  assert.eq(body.isSleeping(), 0);
});

// Calls the library would abort on, refused with "Error processing arguments".
const GUARDED = [
  ["setMass(NaN)", (w) => w.body.setMass(NaN)],
  ["setMass(Infinity)", (w) => w.body.setMass(Infinity)],
  ["setMass(-1)", (w) => w.body.setMass(-1)],
  ["setMass on a static body", (w) => w.space.getStaticBody().setMass(1)],
  ["setMoment(-1)", (w) => w.body.setMoment(-1)],
  ["setPosition(NaN)", (w) => w.body.setPosition({ x: NaN, y: 0 })],
  ["setAngle(Infinity)", (w) => w.body.setAngle(Infinity)],
  ["setType(7)", (w) => w.body.setType(7)],
  ["setType of the space's static body", (w) => w.space.getStaticBody().setType(0)],
  ["applyForceAtWorldPoint with a number", (w) => w.body.applyForceAtWorldPoint(5, v0)],
  ["activateStatic of a dynamic body", (w) => w.body.activateStatic(w.circle)],
  ["sleepWithGroup on an awake group", (w) => { w.space.setSleepTimeThreshold(1); w.body.sleepWithGroup(w.other); }],
  ["updateVelocity with NaN damping", (w) => w.body.updateVelocity(v0, NaN, 0.1)],
  ["updatePosition(Infinity)", (w) => w.body.updatePosition(Infinity)],
  ["setIterations(0)", (w) => w.space.setIterations(0)],
  ["setIterations(NaN)", (w) => w.space.setIterations(NaN)],
  ["useSpatialHash(0, 10)", (w) => w.space.useSpatialHash(0, 10)],
  ["useSpatialHash(10, 1e9)", (w) => w.space.useSpatialHash(10, 1e9)],
  ["reindexShape of a shape elsewhere", (w) => w.space.reindexShape(new cp.CircleShape(w.body, 1, v0))],
  ["reindexShapesForBody of a body elsewhere", (w) => w.space.reindexShapesForBody(new cp.Body(1, 1))],
  ["getVert(4) of a triangle", (w) => new cp.PolyShape(w.body, [0, 0, 1, 0, 0, 1], v0).getVert(3)],
  ["getVert(-1)", (w) => new cp.PolyShape(w.body, [0, 0, 1, 0, 0, 1], v0).getVert(-1)],
  ["shape setMass(NaN)", (w) => w.circle.setMass(NaN)],
  ["shape setDensity(-1)", (w) => w.circle.setDensity(-1)],
  ["setDamping(-1)", (w) => w.space.setDamping(-1)],
  ["setFriction(NaN)", (w) => w.circle.setFriction(NaN)],
  ["setElasticity(-1)", (w) => w.circle.setElasticity(-1)],
  ["setMaxForce(-1)", (w) => new cp.PivotJoint(w.body, w.other, v0).setMaxForce(-1)],
  ["setErrorBias(NaN)", (w) => new cp.PivotJoint(w.body, w.other, v0).setErrorBias(NaN)],
  ["a step after a NaN surface velocity", (w) => { w.circle.setSurfaceVelocity({ x: NaN, y: 0 }); w.space.step(0.1); }],
  ["a step with a NaN joint", (w) => {
    const j = w.space.addConstraint(new cp.DampedSpring(w.body, w.other, v0, v0, 1, NaN, 1));
    w.space.step(0.1);
  }],
];
for (const [what, fn] of GUARDED) {
  test(`refused: ${what}`, () => {
    const w = world();
    const r = harness.call(fn, w);
    assert.eq([r.status, r.message], ["threw", "Error processing arguments"]);
    if (!what.startsWith("a step")) w.space.step(1 / 60);  // the space still steps
  });
}

test("counts are exact and come before the receiver", () => {
  const { body } = world();
  assert.eq(msg(() => body.applyForceAtWorldPoint(v0)), "Invalid number of arguments");
  assert.eq(msg(() => body.getMass(1)), "Invalid number of arguments");
  assert.eq(msg(() => cp.Body.prototype.setMass.call(new cp.Space(), 1)), "Invalid private object");
  assert.eq(cp.Space.prototype.useSpatialHash.length, 2);
});

test("filterNew, init, destroy and setBody", () => {
  const { space, body, other, circle } = world();
  const h = circle.getHandle();
  assert.eq(circle.filterNew(1, 2), { group: h, categories: 1, mask: 2 });
  const loose = new cp.Body(1, 1);
  assert.eq(loose.init(5, 6), loose);
  assert.eq([loose.getMass(), loose.getMoment()], [5, 6]);
  assert.eq(msg(() => body.init(1, 1)), "Error processing arguments");  // in a space
  assert.eq(msg(() => new cp.Space().init()), "Error processing arguments");
  assert.eq(msg(() => new cp.Body(Infinity, Infinity).init(1, 1)), "Error processing arguments");
  body.destroy();
  circle.destroy();
  assert.eq(body.getMass(), 2);
  space.step(1 / 60);
  const free = new cp.CircleShape(loose, 1, v0);
  free.setBody(other);
  assert.eq(free.getBody(), other);
  assert.eq(msg(() => circle.setBody(other)), "Error processing arguments");  // in a space
  circle.setCollisionType(-7);
  assert.eq(circle.getCollisionType(), -7);
});

test("a body given up by a shape goes once nothing keeps it", () => {
  for (let i = 0; i < 4; i++) harness.gc();
  const freed = cpTest.freed();
  const shape = (() => new cp.CircleShape(new cp.Body(1, 1), 1, v0))();
  harness.gc();
  assert.eq(cpTest.freed(), freed);
  shape.setBody(new cp.Body(2, 2));
  harness.gc();
  assert.eq(cpTest.freed(), freed + 1);
  assert.eq(shape.getBody().getMass(), 2);
});
