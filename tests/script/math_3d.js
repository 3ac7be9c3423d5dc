// The 3D helpers of cc.math: matrices, quaternions, oriented boxes and rays,
// computed in single precision.

const f = Math.fround;
const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
// A quaternion turning by `angle` radians about z.
const aboutZ = (angle) => ({ x: 0, y: 0, z: f(Math.sin(angle / 2)), w: f(Math.cos(angle / 2)) });
const box = (c, e) => ({
  center: c, xAxis: { x: 1, y: 0, z: 0 }, yAxis: { x: 0, y: 1, z: 0 }, zAxis: { x: 0, y: 0, z: 1 },
  extents: e, extentX: { x: e.x, y: 0, z: 0 }, extentY: { x: 0, y: e.y, z: 0 }, extentZ: { x: 0, y: 0, z: e.z },
});
const near = (actual, expected, note) => {
  const flat = (v) => Array.isArray(v) ? v : Object.values(v);
  assert.near(flat(actual), flat(expected), 1e-6, note);
};

test("matrices: translation, rotation, product and inverse", () => {
  assert.eq(cc.math.mat4CreateTranslation({ x: 1, y: 2, z: 3 }), translation(1, 2, 3));
  assert.eq(cc.math.mat4CreateRotation({ x: 0, y: 0, z: 0, w: 1 }), identity);
  const quarter = cc.math.mat4CreateRotation(aboutZ(Math.PI / 2));
  near(cc.math.mat4TransformPoint(quarter, { x: 1, y: 0, z: 0 }), { x: 0, y: 1, z: 0 }, "x turns to y");
  const m = cc.math.mat4Multiply(translation(1, 2, 3), quarter);
  near(cc.math.mat4TransformPoint(m, { x: 1, y: 0, z: 0 }), { x: 1, y: 3, z: 3 }, "rotate, then move");
  near(cc.math.mat4Multiply(m, cc.math.mat4GetInversed(m)), identity, "m x m^-1");
  near(cc.math.mat4GetInversed(translation(1, 2, 3)), translation(-1, -2, -3));
  // A singular matrix comes back unchanged.
  const zero = new Array(16).fill(0);
  assert.eq(cc.math.mat4GetInversed(zero), zero);
  const r = cc.math.mat4Multiply(translation(0.1, 0, 0), translation(0.2, 0, 0));
  assert.eq(r[12], f(f(0.1) + f(0.2)), "single precision");
});

test("vectors: points take the translation, vectors do not", () => {
  const t = translation(10, 20, 30);
  assert.eq(cc.math.mat4TransformPoint(t, { x: 1, y: 1, z: 1 }, "ignored"), { x: 11, y: 21, z: 31 });
  assert.eq(cc.math.mat4MultiplyVec3(t, { x: 1, y: 1, z: 1 }), { x: 1, y: 1, z: 1 });
  assert.eq(cc.math.mat4TransformVector(t, { x: 1, y: 1, z: 1, w: 1 }, {}), { x: 11, y: 21, z: 31, w: 1 });
  assert.eq(cc.math.mat4TransformVector(t, { x: 1, y: 1, z: 1, w: 0 }), { x: 1, y: 1, z: 1, w: 0 });
  const out = { x: 0, y: 0, z: 0 };
  assert.ok(cc.math.mat4TransformPoint(t, { x: 0, y: 0, z: 0 }, out) !== out, "a new record");
  assert.eq(out, { x: 0, y: 0, z: 0 });
});

test("quaternions multiply as rotations compose", () => {
  const q = cc.math.quatMultiply(aboutZ(Math.PI / 4), aboutZ(Math.PI / 4));
  near(q, aboutZ(Math.PI / 2));
  assert.eq(cc.math.quatMultiply({ x: 0, y: 0, z: 0, w: 1 }, { x: 1, y: 2, z: 3, w: 4 }), { x: 1, y: 2, z: 3, w: 4 });
});

test("oriented boxes and rays", () => {
  const a = box({ x: 0, y: 0, z: 0 }, { x: 1, y: 1, z: 1 });
  const corners = cc.math.obbGetCorners(a);
  assert.eq(corners.length, 8);
  assert.eq(corners[0], { x: -1, y: 1, z: 1 });
  assert.eq(corners[6], { x: -1, y: -1, z: -1 });
  assert.eq(cc.math.obbIntersectsObb(a, box({ x: 1.5, y: 0, z: 0 }, { x: 1, y: 1, z: 1 })), true);
  assert.eq(cc.math.obbIntersectsObb(a, box({ x: 3, y: 0, z: 0 }, { x: 1, y: 1, z: 1 })), false);
  const toward = { origin: { x: -5, y: 0, z: 0 }, direction: { x: 1, y: 0, z: 0 } };
  const away = { origin: { x: -5, y: 0, z: 0 }, direction: { x: -1, y: 0, z: 0 } };
  const past = { origin: { x: -5, y: 3, z: 0 }, direction: { x: 1, y: 0, z: 0 } };
  assert.eq([cc.math.rayIntersectsObb(toward, a), cc.math.rayIntersectsObb(away, a), cc.math.rayIntersectsObb(past, a)],
            [true, false, false]);
});

test("counts and refused records", () => {
  const cases = [
    [() => cc.math.mat4TransformPoint(identity), "wrong number of arguments: 1, was expecting 3"],
    [() => cc.math.mat4TransformVector(), "wrong number of arguments: 0, was expecting 3"],
    [() => cc.math.mat4Multiply(identity), "wrong number of arguments: 1, was expecting 2"],
    [() => cc.math.obbGetCorners(), "wrong number of arguments: 0, was expecting 1"],
    [() => cc.math.quatMultiply({ x: 0, y: 0, z: 0, w: 1 }, { x: NaN, y: 0, z: 0, w: 1 }), "Error processing arguments"],
    [() => cc.math.mat4CreateTranslation({ x: 1, y: 2 }), "Error processing arguments"],
    [() => cc.math.rayIntersectsObb({}, {}), "Error processing arguments"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  // The matrix reader logs its own message before the report.
  const r = harness.call(() => cc.math.mat4GetInversed([1, 2, 3]));
  assert.eq(r.status, "threw");
  assert.ok(r.logs.some((l) => l.includes("js_cocos2dx_ccmat4GetInversed")));
  const d = Object.getOwnPropertyDescriptor(cc.math, "mat4TransformPoint");
  assert.eq([d.writable, d.enumerable, d.configurable, d.value.length], [false, false, false, 3]);
});
