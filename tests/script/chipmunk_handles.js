// The handle API: structures as ids of the registry, checked for their kind.

const v0 = { x: 0, y: 0 };
const msg = (fn) => harness.call(fn).message;

test("counts and lengths", () => {
  assert.eq(msg(() => cp.spaceNew(1)), "Invalid number of arguments");
  assert.eq(msg(() => cp.vadd(v0)), "Invalid number of arguments");
  assert.eq(msg(() => cp.vadd(v0, v0, v0)), "Invalid number of arguments");
  assert.eq([cp.vadd.length, cp.spaceNew.length, cp.dampedSpringNew.length, cp.message.length], [2, 0, 7, 6]);
  const d = Object.getOwnPropertyDescriptor(cp, "bodyNew");
  assert.eq([d.enumerable, d.writable, d.configurable], [true, false, false]);
});

test("numbers and handles", () => {
  assert.ok(Number.isNaN(cp.fabs(NaN)));
  assert.eq(msg(() => cp.bodyGetMass(NaN)), "Error processing arguments");
  const body = cp.bodyNew(2, 3);
  assert.eq([cp.bodyGetMass(body), cp.bodyGetMass(String(body)), cp.bodyIsSleeping(body)], [2, 2, 0]);
  assert.eq(cp.veql(v0, v0), 1);
  assert.eq(cp.bodyGetSpace(body), 0);
  const space = cp.spaceNew();
  assert.eq(cp.spaceAddBody(space, body), body);
  assert.eq(cp.bodyGetSpace(body), space);
  assert.eq(cp.spaceGetStaticBody(space), cp.spaceGetStaticBody(space));
  assert.eq(new cp.Base(body).getHandle(), body);
});

test("flags, collision types and timestamps", () => {
  const shape = cp.circleShapeNew(cp.bodyNew(1, 1), 1, v0);
  cp.shapeSetSensor(shape, 2);
  assert.eq(cp.shapeGetSensor(shape), 2);
  cp.shapeSetSensor(shape, 256);
  assert.eq(cp.shapeGetSensor(shape), 0);
  cp.shapeSetSensor(shape, true);
  assert.eq(cp.shapeGetSensor(shape), 1);
  assert.eq(msg(() => cp.shapeSetSensor(shape, NaN)), "Error processing arguments");
  cp.shapeSetCollisionType(shape, -1);
  assert.eq(cp.shapeGetCollisionType(shape), -1);
  cp.shapeSetCollisionType(shape, 3);
  assert.eq(cp.shapeGetCollisionType(shape), 3);
  const space = cp.spaceNew();
  cp.spaceSetCollisionPersistence(space, 3);
  assert.eq(cp.spaceGetCollisionPersistence(space), 3);
  cp.spaceSetCollisionPersistence(space, 2 ** 31);
  assert.eq(cp.spaceGetCollisionPersistence(space), 2 ** 31);
  assert.eq(cp.shapeFilterNew(1, 2, 3), { group: 1, categories: 2, mask: 3 });
});

test("a reader's message is the one the script sees", () => {
  const r = harness.call(() => cp.bodySetVelocity(NaN, null));
  assert.eq(r.message, "Not a valid JS object");
  assert.ok(r.logs.includes("Error processing arguments"));
});

test("cp.message reports and returns", () => {
  assert.eq(cp.message("x > 0", "file.c", 7, 1, 1, "100% done"), undefined);
  assert.eq(msg(() => cp.message("c", "f", NaN, 0, 0, "m")), "Error processing arguments");
});

// Handles of another kind, or of nothing.
const WRONG = [
  ["a shape as a body", () => cp.bodyGetMass(cp.circleShapeNew(cp.bodyNew(1, 1), 1, v0))],
  ["a circle as a polygon", () => cp.polyShapeGetCount(cp.circleShapeNew(cp.bodyNew(1, 1), 1, v0))],
  ["a pin joint as a slide joint", () => cp.slideJointGetMin(cp.pinJointNew(cp.bodyNew(1, 1), cp.bodyNew(1, 1), v0, v0))],
  ["a made-up number", () => cp.spaceStep(424242, 0.1)],
  ["zero", () => cp.bodyGetMass(0)],
  ["a body of infinite mass", () => cp.bodyNew(Infinity, 1)],
  ["a vertex out of range", () => cp.polyShapeGetVert(cp.boxShapeNew(cp.bodyNew(1, 1), 1, 1, 0), 4)],
  ["adding a body twice", () => { const s = cp.spaceNew(), b = cp.bodyNew(1, 1); cp.spaceAddBody(s, b); cp.spaceAddBody(s, b); }],
  ["removing the static body", () => { const s = cp.spaceNew(); cp.spaceRemoveBody(s, cp.spaceGetStaticBody(s)); }],
];
for (const [what, fn] of WRONG) {
  test(`refused: ${what}`, () => assert.eq(msg(fn), "Error processing arguments"));
}

test("freeing: only what no object owns and nothing uses", () => {
  const owned = new cp.Body(1, 1);
  assert.eq(msg(() => cp.bodyFree(owned.getHandle())), "Error processing arguments");
  const body = cp.bodyNew(1, 1);
  const shape = cp.circleShapeNew(body, 1, v0);
  assert.eq(msg(() => cp.bodyFree(body)), "Error processing arguments");  // the shape uses it
  const freed = cpTest.freed();
  cp.shapeFree(shape);
  cp.bodyFree(body);
  assert.eq(cpTest.freed(), freed + 2);
  assert.eq(msg(() => cp.bodyGetMass(body)), "Error processing arguments");
  assert.eq(msg(() => cp.shapeFree(shape)), "Error processing arguments");
});

test("freeing a space takes its members out", () => {
  const space = cp.spaceNew();
  const body = cp.spaceAddBody(space, cp.bodyNew(1, 1));
  const object = new cp.Body(1, 1);
  space && cp.spaceAddBody(space, object.getHandle());
  cp.spaceFree(space);
  assert.eq([cp.bodyGetSpace(body), object.getSpace()], [0, null]);
  assert.eq(msg(() => cp.spaceStep(space, 0.1)), "Error processing arguments");
});

test("the handle API steps a world like the objects do", () => {
  const space = cp.spaceNew();
  cp.spaceSetGravity(space, { x: 0, y: -100 });
  const body = cp.spaceAddBody(space, cp.bodyNew(1, cp.momentForCircle(1, 0, 10, v0)));
  cp.spaceAddShape(space, cp.circleShapeNew(body, 10, v0));
  for (let i = 0; i < 60; i++) cp.spaceStep(space, 1 / 60);
  assert.near(cp.bodyGetPosition(body).y, -49.1667, 1e-4);
  cp.spaceRemoveBody(space, body);
  assert.eq(cp.spaceContainsBody(space, body), 0);
});
