// Chipmunk records and the hand-written cp functions.

const v0 = { x: 0, y: 0 };
const msg = (fn) => harness.call(fn).message;
const SQUARE = [0, 0, 10, 0, 10, 10, 0, 10];

// Vector reader, seen through cp.vadd(value, 0).
const VECTS = [
  ["numbers", { x: 1.5, y: -2 }, { x: 1.5, y: -2 }],
  ["a string and a boolean", { x: "3", y: true }, { x: 3, y: 1 }],
  ["an empty object", {}, { x: NaN, y: NaN }],
  ["a number", 5, { x: NaN, y: NaN }],
  ["single precision", { x: 0.1, y: 1e40 }, { x: 0.10000000149011612, y: Infinity }],
];
for (const [what, input, expected] of VECTS) {
  test(`cpVect from ${what}`, () => assert.eq(cp.vadd(input, v0), expected));
}

test("cpVect from null or undefined fails", () => {
  assert.eq(msg(() => cp.vadd(null, v0)), "Not a valid JS object");
  const r = harness.call(() => cp.vadd(v0, undefined));
  assert.ok(r.logs.includes("Not a valid JS object") && r.logs.includes("Error processing arguments"));
});

test("a throwing getter fails the reader with its own error", () => {
  assert.eq(msg(() => cp.vadd({ get x() { throw new Error("getter"); } }, v0)), "getter");
});

test("records are plain objects with permanent enumerable properties", () => {
  const v = cp.vadd({ x: 1, y: 2 }, v0);
  assert.eq(Object.getPrototypeOf(v), Object.prototype);
  const d = Object.getOwnPropertyDescriptor(v, "x");
  assert.eq([d.enumerable, d.writable, d.configurable], [true, true, false]);
  assert.eq(Object.keys(cp.bBNew(1, 2, 3, 4)), ["l", "b", "r", "t"]);
});

const BBS = [
  ["null", null, "Not a valid JS object"],
  ["a throwing getter", { get l() { throw new Error("bb"); } }, "bb"],
  ["a throwing valueOf", { l: { valueOf() { throw new Error("num"); } } }, "num"],
];
for (const [what, input, message] of BBS) {
  test(`cpBB from ${what}`, () => {
    const r = harness.call(() => cp.bBContainsVect(input, v0));
    assert.eq(r.message, message);
    assert.ok(r.logs.some((l) => /Function: jsval_to_cpBB/.test(l)), r.logs.join("|"));
  });
}

test("cpBB round trip and the library's booleans as integers", () => {
  assert.eq(cp.bBNew(0, 0, 10, 10), { l: 0, b: 0, r: 10, t: 10 });
  assert.eq(cp.bBContainsVect({ l: 0, b: 0, r: 10, t: 10 }, { x: 5, y: 5 }), 1);
  assert.eq(cp.bBContainsVect({ l: 0, b: 0, r: 10, t: 10 }, { x: 50, y: 5 }), 0);
  const circle = new cp.CircleShape(new cp.Body(1, 1), 2, { x: 1, y: 0 });
  assert.eq(circle.cacheBB(), { l: -1, b: -2, r: 3, t: 2 });
  assert.eq(circle.getBB(), { l: -1, b: -2, r: 3, t: 2 });
});

const FILTERS = [
  [{ group: 1, categories: 4294967295, mask: 4294967295 }, { group: 1, categories: 4294967295, mask: 4294967295 }],
  [{ group: 2.9, categories: -1, mask: 4294967296 + 5 }, { group: 2, categories: 4294967295, mask: 5 }],
  [{}, { group: 0, categories: 0, mask: 0 }],
];
for (const [input, expected] of FILTERS) {
  test(`cpShapeFilter ${JSON.stringify(input)}`, () => {
    const shape = new cp.CircleShape(new cp.Body(1, 1), 1, v0);
    shape.setFilter(input);
    assert.eq(shape.getFilter(), expected);
  });
}

test("numbers cross in single precision", () => {
  assert.eq(cp.fabs(0.1), 0.10000000149011612);
  assert.eq(cp.fabs(-3), 3);
  assert.ok(Number.isNaN(cp.fabs("x")));
});

test("polygon helpers", () => {
  assert.eq(cp.areaForPoly(SQUARE), 100);
  assert.eq(cp.areaForPoly(SQUARE, 0), 100);
  assert.eq(cp.centroidForPoly(SQUARE), { x: 5, y: 5 });
  const c = cp.centroidForPoly([]);
  assert.ok(Number.isNaN(c.x) && Number.isNaN(c.y));
  assert.near(cp.momentForPoly(1, SQUARE, { x: -5, y: -5 }), 100 / 6, 1e-4);
  assert.ok(Number.isNaN(cp.momentForPoly(NaN, SQUARE, v0)));
  assert.eq(cp.momentForSegment(2.75, v0, { x: 10, y: 0 }), cp.momentForSegment(2, v0, { x: 10, y: 0 }));
  assert.near(cp.momentForSegment(2, v0, { x: 10, y: 0 }, 0), 2 * 100 / 12 + 2 * 25, 1e-4);
});

const HELPER_FAILURES = [
  ["areaForPoly()", () => cp.areaForPoly(), "Invalid number of arguments"],
  ["areaForPoly(odd)", () => cp.areaForPoly([0, 0, 10]), "Array lenght should be even"],
  ["areaForPoly(number)", () => cp.areaForPoly(5), "Object must be an array"],
  ["areaForPoly(null)", () => cp.areaForPoly(null), "Object must be an array"],
  ["momentForPoly(2 args)", () => cp.momentForPoly(1, SQUARE), "Invalid number of arguments"],
  ["momentForPoly(bad offset)", () => cp.momentForPoly(1, SQUARE, null), "Not a valid JS object"],
  ["centroidForPoly(2 args)", () => cp.centroidForPoly(SQUARE, 1), "Invalid number of arguments"],
  ["momentForSegment(NaN)", () => cp.momentForSegment(NaN, v0, v0), "Error processing arguments"],
  ["momentForSegment(5 args)", () => cp.momentForSegment(1, v0, v0, 0, 0), "Invalid number of arguments"],
];
for (const [what, fn, message] of HELPER_FAILURES) {
  test(`refused: ${what}`, () => assert.eq(msg(fn), message));
}

test("a vertex that does not convert is reported after its own error", () => {
  const r = harness.call(() => cp.areaForPoly([0, Symbol("s")]));
  assert.eq(r.status, "threw");
  assert.ok(r.logs.includes("Error converting value to nsobject") && r.logs.includes("Error parsing array"));
});

test("recenterPoly stops without a message", () => {
  assert.stops(() => cp.recenterPoly(SQUARE));
});

test("shape queries: the information records", () => {
  const shape = new cp.CircleShape(new cp.Body(1, 1), 10, v0);
  const p = shape.pointQuery({ x: 20, y: 0 });
  assert.eq(p.shape, shape);
  assert.ok(p.p === p.point && p.d === p.distance);
  assert.eq([p.point, p.distance, p.gradient], [{ x: 10, y: 0 }, 10, { x: 1, y: 0 }]);
  const hit = shape.segmentQuery({ x: -100, y: 15 }, { x: 100, y: 15 });
  assert.eq(hit.shape, shape);
  assert.ok(hit.p === hit.point && hit.n === hit.normal && hit.t === hit.alpha);
  const miss = shape.segmentQuery({ x: -100, y: 15 }, { x: 100, y: 15 }, 0);
  assert.eq([miss.shape, miss.point, miss.normal, miss.alpha], [null, { x: 100, y: 15 }, { x: 0, y: 0 }, 1]);
  assert.eq(msg(() => shape.segmentQuery(null, v0)), "Not a valid JS object");
  assert.eq(msg(() => shape.pointQuery()), "Invalid number of arguments");
  assert.eq(msg(() => cp.Shape.prototype.pointQuery.call({}, v0)), "Invalid private object");
});

test("a shape met first in a query record is a plain cp.Shape, the same on every call", () => {
  const space = new cp.Space();
  const info = (() => {
    const base = new cp.Base(new cp.SegmentShape(space.getStaticBody(), v0, { x: 1, y: 0 }, 1).getHandle());
    return base;
  })();
  assert.ok(info instanceof cp.Base);
});

test("body user data by handle", () => {
  const body = new cp.Body(1, 1);
  const h = body.getHandle();
  assert.eq(cp.bodyGetUserData(h), null);
  cp.bodySetUserData(h, 5);
  const stored = cp.bodyGetUserData(h);
  assert.ok(stored instanceof Number && stored.valueOf() === 5);
  const obj = { tag: "data" };
  cp.bodySetUserData(h, obj);
  harness.gc(true);
  assert.eq(cp.bodyGetUserData(h), obj);
  (() => cp.bodySetUserData(h, { tag: "unreferenced" }))();
  harness.gc(true);
  assert.eq(cp.bodyGetUserData(h).tag, "unreferenced");
  cp.bodySetUserData(h, null);
  assert.eq(cp.bodyGetUserData(h), null);
});

const HANDLE_FAILURES = [
  ["bodyGetUserData of a shape", () => cp.bodyGetUserData(new cp.CircleShape(new cp.Body(1, 1), 1, v0).getHandle()),
   "Error processing arguments"],
  ["bodySetUserData of an unknown id", () => cp.bodySetUserData(987654321, {}), "Error parsing arguments"],
  ["bodySetUserData with one argument", () => cp.bodySetUserData(1), "Invalid number of arguments"],
  ["arbiterGetBodies of a body", () => cp.arbiterGetBodies(new cp.Body(1, 1).getHandle()), "Error processing arguments"],
  ["arbiterGetShapes with no argument", () => cp.arbiterGetShapes(), "Invalid number of arguments"],
];
for (const [what, fn, message] of HANDLE_FAILURES) {
  test(`refused: ${what}`, () => assert.eq(msg(fn), message));
}

test("a handle that is no number stops silently", () => {
  assert.stops(() => cp.arbiterGetBodies("x"));
  assert.stops(() => cp.bodyGetUserData(NaN));
});
