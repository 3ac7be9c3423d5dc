// The cp classes: constructors, handles, receivers and object identity.

const v0 = { x: 0, y: 0 };
const msg = (fn) => harness.call(fn).message;

const MADE = [
  ["Space", () => new cp.Space()],
  ["Body", () => new cp.Body(1, 1)],
  ["CircleShape", () => new cp.CircleShape(new cp.Body(1, 1), 5, v0)],
  ["SegmentShape", () => new cp.SegmentShape(new cp.Body(1, 1), v0, { x: 1, y: 0 }, 1)],
  ["PolyShape", () => new cp.PolyShape(new cp.Body(1, 1), [0, 0, 1, 0, 0, 1], v0)],
  ["PolyShape", () => new cp.PolyShape(new cp.Body(1, 1), [0, 0, 1, 0, 0, 1], cp.transformIdentity || { a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0 }, 2)],
  ["GrooveJoint", () => new cp.GrooveJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, { x: 1, y: 0 }, v0)],
  ["SimpleMotor", () => new cp.SimpleMotor(new cp.Body(1, 1), new cp.Body(1, 1), 2)],
  ["PivotJoint", () => new cp.PivotJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0)],
  ["PinJoint", () => new cp.PinJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, { x: 1, y: 0 })],
  ["SlideJoint", () => new cp.SlideJoint(new cp.Body(1, 1), new cp.Body(1, 1), v0, v0, 0, 1)],
  ["GearJoint", () => new cp.GearJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1)],
  ["DampedRotarySpring", () => new cp.DampedRotarySpring(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1, 1)],
  ["DampedSpring", () => new cp.DampedSpring(new cp.Body(1, 1), new cp.Body(1, 1), v0, v0, 1, 1, 1)],
  ["RatchetJoint", () => new cp.RatchetJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1)],
  ["RotaryLimitJoint", () => new cp.RotaryLimitJoint(new cp.Body(1, 1), new cp.Body(1, 1), 0, 1)],
];

for (const [name, make] of MADE) {
  test(`new cp.${name} makes an owned object of its class with a handle`, () => {
    const before = cpTest.owned();
    const obj = make();
    assert.ok(obj instanceof cp[name] && obj instanceof cp.Base);
    assert.ok(Number.isInteger(obj.getHandle()) && obj.getHandle() > 0);
    assert.eq(obj.getHandle(), obj.getHandle());
    assert.ok(cpTest.owned() > before);
  });
}

// [constructor, argument count that is refused]
const COUNTS = [
  ["Space", 1], ["Body", 1], ["Body", 3], ["CircleShape", 2], ["SegmentShape", 5], ["PolyShape", 2], ["PolyShape", 5],
  ["GrooveJoint", 4], ["SimpleMotor", 4], ["PivotJoint", 2], ["PinJoint", 3], ["SlideJoint", 7], ["GearJoint", 5],
  ["DampedRotarySpring", 4], ["DampedSpring", 6], ["RatchetJoint", 3], ["RotaryLimitJoint", 5],
];
for (const [name, n] of COUNTS) {
  test(`cp.${name} with ${n} arguments`, () => {
    const r = harness.call(() => new cp[name](...new Array(n).fill(1)));
    assert.eq([r.status, r.message], ["threw", "Invalid number of arguments"]);
    assert.ok(/Function: /.test(r.logs[0]), r.logs[0]);
  });
}

for (const name of ["Constraint", "Shape", "Arbiter"]) {
  test(`cp.${name} refuses construction`, () => {
    assert.eq(msg(() => new cp[name]()), "No constructor");
    assert.eq(msg(() => new cp[name](1)), "Invalid number of arguments");
  });
}

// Arguments the library would abort on, or that do not convert.
const BAD = [
  ["a body of infinite mass", () => new cp.Body(Infinity, 1), "Error processing arguments"],
  ["a body of NaN mass", () => new cp.Body(NaN, 1), "Error processing arguments"],
  ["a body of negative moment", () => new cp.Body(1, -1), "Error processing arguments"],
  ["a body from a throwing valueOf", () => new cp.Body({ valueOf() { throw new Error("no"); } }, 1), "no"],
  ["a joint on a number", () => new cp.PinJoint(3, new cp.Body(1, 1), v0, v0), "Error converting jsval to object"],
  ["a joint on null", () => new cp.PivotJoint(null, new cp.Body(1, 1), v0), "Error converting jsval to object"],
  ["a shape on a space", () => new cp.CircleShape(new cp.Space(), 1, v0), "Error converting jsval to object"],
  ["a shape on a plain object", () => new cp.CircleShape({}, 1, v0), "Error converting jsval to object"],
  ["a circle with a null offset", () => new cp.CircleShape(new cp.Body(1, 1), 1, null), "Not a valid JS object"],
  ["a polygon of odd length", () => new cp.PolyShape(new cp.Body(1, 1), [0, 0, 1], v0), "Array lenght should be even"],
  ["a polygon of no vertices", () => new cp.PolyShape(new cp.Body(1, 1), [], v0), "Error processing arguments"],
  ["a polygon from a non-array", () => new cp.PolyShape(new cp.Body(1, 1), { length: 2 }, v0), "Object must be an array"],
  ["a polygon of too many vertices", () => new cp.PolyShape(new cp.Body(1, 1), new Array(8194).fill(1), v0),
   "Error processing arguments"],
];
for (const [what, fn, message] of BAD) {
  test(`refused: ${what}`, () => {
    const r = harness.call(fn);
    assert.eq([r.status, r.message], ["threw", message]);
  });
}

test("a joint on a number still converts its other arguments and reports both", () => {
  let read = 0;
  const r = harness.call(() => new cp.PinJoint(3, new cp.Body(1, 1), { get x() { read++; return 0; }, y: 0 }, v0));
  assert.eq(read, 1);
  assert.ok(r.logs.includes("Error converting jsval to object") && r.logs.includes("Error processing arguments"));
});

test("static bodies: both infinities, owned, also without new", () => {
  const s = new cp.Body(Infinity, Infinity);
  assert.eq([s.getMass(), s.getMoment()], [Infinity, Infinity]);
  const b = cp.Body(2, 3);
  assert.ok(b instanceof cp.Body);
  assert.eq([b.getMass(), b.getMoment()], [2, 3]);
  const fromCall = cp.Space();
  assert.ok(fromCall instanceof cp.Space);
});

test("a polygon moved by its offset; the transform form with a radius", () => {
  const body = new cp.Body(1, 1);
  const poly = new cp.PolyShape(body, [0, 0, 10, 0, 10, 10], { x: 1, y: 2 });
  assert.eq(poly.getVerts(), [1, 2, 11, 2, 11, 12]);
  assert.eq([poly.getCount(), poly.getRadius()], [3, 0]);
  const scaled = new cp.PolyShape(body, [0, 0, 1, 0, 1, 1], { a: 2, b: 0, c: 0, d: 2, tx: 0, ty: 0 }, 0.5);
  assert.eq(scaled.getVerts(), [0, 0, 2, 0, 2, 2]);
  assert.eq(scaled.getRadius(), 0.5);
});

test("receivers: count first, then this, then the record", () => {
  const getMass = cp.Body.prototype.getMass;
  assert.eq(msg(() => getMass.call({})), "Invalid private object");
  assert.eq(msg(() => getMass.call(undefined)), "Invalid jsthis object");
  assert.eq(msg(() => getMass.call({}, 1)), "Invalid number of arguments");
  assert.eq(msg(() => getMass.call(cp.Body.prototype)), "Invalid private object");
  assert.eq(msg(() => getMass.call(new cp.Space())), "Invalid private object");
  assert.eq(msg(() => cp.Base.prototype.getHandle.call(5)), "Invalid jsthis object");
  assert.eq(msg(() => cp.Base.prototype.getHandle.call({})), "Invalid private object");
  assert.eq(msg(() => new cp.Body(1, 1).getHandle(1)), "Invalid number of arguments");
});

test("results come back as the registered objects", () => {
  const space = new cp.Space();
  const body = new cp.Body(1, 1);
  const shape = new cp.CircleShape(body, 1, v0);
  assert.eq(shape.getBody(), body);
  assert.eq(shape.getBody(), shape.getBody());
  assert.eq(body.getSpace(), null);
  assert.eq(space.addBody(body), body);
  assert.eq(body.getSpace(), space);
  const staticBody = space.getStaticBody();
  assert.ok(staticBody instanceof cp.Body);
  assert.eq(space.getStaticBody(), staticBody);
  assert.eq(staticBody.getMass(), Infinity);
});

test("cp.Base stands for a structure by its handle", () => {
  const body = new cp.Body(3, 1);
  const h = body.getHandle();
  const base = new cp.Base(h);
  assert.ok(base instanceof cp.Base && !(base instanceof cp.Body));
  assert.eq(base.getHandle(), h);
  assert.eq(cp.Base(String(h)).getHandle(), h);
  assert.eq(cp.Body.prototype.getMass.call(body), 3);
});

test("a cp.Base object is the receiver of the methods of its structure's kind, and of no other", () => {
  const space = new cp.Space();
  const body = new cp.Body(3, 1);
  const circle = new cp.CircleShape(body, 5, v0);
  const pin = new cp.PinJoint(body, space.getStaticBody(), v0, v0);
  const view = (obj) => new cp.Base(obj.getHandle());
  // Results meet the object made last for a structure: compared by handle.
  const h = (obj) => obj.getHandle();
  assert.eq(cp.Body.prototype.getMass.call(view(body)), 3);
  assert.eq(h(cp.Shape.prototype.getBody.call(view(circle))), h(body));
  assert.eq(cp.CircleShape.prototype.getRadius.call(view(circle)), 5);
  assert.eq(h(cp.Space.prototype.getStaticBody.call(view(space))), h(space.getStaticBody()));
  assert.eq(h(cp.Constraint.prototype.getBodyA.call(view(pin))), h(body));
  const repointed = view(body);
  repointed.setHandle(circle.getHandle());
  assert.eq(h(cp.Shape.prototype.getBody.call(repointed)), h(body), "re-pointed by setHandle");
  for (const [what, fn] of [
    ["a body method on a shape", () => cp.Body.prototype.getMass.call(view(circle))],
    ["a shape method on a body", () => cp.Shape.prototype.getBody.call(view(body))],
    ["a polygon method on a circle", () => cp.PolyShape.prototype.getCount.call(view(circle))],
    ["a slide joint method on a pin joint", () => cp.SlideJoint.prototype.getMin.call(view(pin))],
    ["a space method on a body", () => cp.Space.prototype.getGravity.call(view(body))],
  ]) {
    assert.eq(msg(fn), "Invalid private object", what);
  }
});

const BASE_BAD = [
  [[], "Invalid arguments. Expecting 1"],
  [[1, 2], "Invalid arguments. Expecting 1"],
  [[NaN], "Error converting arguments for JSB_cpBase_constructor"],
  [["x"], "Error converting arguments for JSB_cpBase_constructor"],
  [[0], "Error processing arguments"],
  [[0x7fffffff], "Error processing arguments"],
  [[-5], "Error processing arguments"],
];
for (const [args, message] of BASE_BAD) {
  test(`cp.Base(${args.map(String).join(", ")})`, () => assert.eq(msg(() => new cp.Base(...args)), message));
}

test("setHandle re-points an object; results then meet it", () => {
  const space = new cp.Space();
  let sb = space.getStaticBody();
  const h = sb.getHandle();
  sb = null;
  harness.gc();
  const body = new cp.Body(1, 1);
  const base = new cp.Base(body.getHandle());
  base.setHandle(h);
  assert.eq(base.getHandle(), h);
  assert.eq(space.getStaticBody(), base);
  const other = new cp.Body(2, 2);
  const left = other.getHandle();
  other.setHandle(h);
  assert.eq([other.getHandle(), other.getMass()], [h, Infinity]);
  cp.bodyFree(left);  // left alone by setHandle: the script's to free
});

const SET_HANDLE_BAD = [
  ["no argument", (o) => o.setHandle(), "Invalid number of arguments"],
  ["NaN", (o) => o.setHandle(NaN), "Invalid parsing arguments"],
  ["an id never issued", (o) => o.setHandle(123456789), "Error processing arguments"],
  ["a shape for a body", (o) => o.setHandle(new cp.CircleShape(o, 1, v0).getHandle()), "Error processing arguments"],
  ["a circle for a polygon", (o) => new cp.PolyShape(o, [0, 0, 1, 0, 0, 1], v0).setHandle(
      new cp.CircleShape(o, 1, v0).getHandle()), "Error processing arguments"],
  ["a pin joint for a slide joint", (o) => new cp.SlideJoint(o, o, v0, v0, 0, 1).setHandle(
      new cp.PinJoint(o, o, v0, v0).getHandle()), "Error processing arguments"],
  ["a plain object", (o) => cp.Base.prototype.setHandle.call({}, o.getHandle()), "Error processing arguments"],
];
for (const [what, fn, message] of SET_HANDLE_BAD) {
  test(`setHandle refuses ${what}`, () => {
    const body = new cp.Body(1, 1);
    assert.eq(msg(() => fn(body)), message);
    assert.eq(body.getMass(), 1);
  });
}

test("a shape taken from the circle class by setHandle keeps working", () => {
  const body = new cp.Body(1, 1);
  const a = new cp.CircleShape(body, 3, v0);
  const b = new cp.CircleShape(body, 7, v0);
  const left = a.getHandle();
  a.setHandle(b.getHandle());
  assert.eq(a.getRadius(), 7);
  cp.shapeFree(left);  // left alone by setHandle: the script's to free
});
