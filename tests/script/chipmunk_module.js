// The cp namespace: classes, attributes, declared lengths and order.

const CLASSES = [
  ["Base", null], ["Constraint", "Base"], ["GrooveJoint", "Constraint"], ["SimpleMotor", "Constraint"],
  ["PivotJoint", "Constraint"], ["PinJoint", "Constraint"], ["SlideJoint", "Constraint"],
  ["GearJoint", "Constraint"], ["DampedRotarySpring", "Constraint"], ["DampedSpring", "Constraint"],
  ["RatchetJoint", "Constraint"], ["RotaryLimitJoint", "Constraint"], ["Arbiter", "Base"], ["Space", "Base"],
  ["Body", "Base"], ["Shape", "Base"], ["CircleShape", "Shape"], ["SegmentShape", "Shape"], ["PolyShape", "Shape"],
];

for (const [name, parent] of CLASSES) {
  test(`cp.${name} registered after its parent, without engine class markers`, () => {
    const proto = cp[name].prototype;
    assert.eq(Object.getPrototypeOf(proto), parent ? cp[parent].prototype : Object.prototype);
    for (const marker of ["_className", "__nativeObj", "__is_ref", "extend"]) assert.eq(marker in cp[name], false, marker);
    assert.eq("_className" in proto, false);
    assert.eq(typeof proto.getHandle, "function");
    assert.eq(cp[name].length, 0);
  });
}

test("cp is a plain object", () => {
  assert.eq(Object.getPrototypeOf(cp), Object.prototype);
});

const HAND_WRITTEN = [
  ["arbiterGetBodies", 1], ["arbiterGetShapes", 1], ["bodyGetUserData", 1], ["bodySetUserData", 2],
  ["areaForPoly", 1], ["momentForPoly", 3], ["centroidForPoly", 1], ["recenterPoly", 1], ["momentForSegment", 4],
];

test("hand-written functions follow the generated ones, in their order", () => {
  const keys = Object.keys(cp).filter((k) => typeof cp[k] === "function" && !/^[A-Z]/.test(k));
  const tail = keys.slice(keys.length - HAND_WRITTEN.length);
  assert.eq(tail, HAND_WRITTEN.map(([name]) => name));
  const order = ["areaForCircle", "bBNew", "momentForCircle", "transformbBB", "fabs", "fmin", "vadd", "vunrotate"];
  const at = order.map((name) => keys.indexOf(name));
  assert.ok(at.every((i, n) => i >= 0 && (n === 0 || i > at[n - 1])), JSON.stringify(at));
});

for (const [name, length] of HAND_WRITTEN) {
  test(`cp.${name}: length ${length}, replaceable, not deletable`, () => {
    assert.eq(cp[name].length, length);
    const d = Object.getOwnPropertyDescriptor(cp, name);
    assert.eq([d.enumerable, d.writable, d.configurable], [true, true, false]);
  });
}

test("generated functions are read-only and permanent", () => {
  const d = Object.getOwnPropertyDescriptor(cp, "vadd");
  assert.eq([d.enumerable, d.writable, d.configurable], [true, false, false]);
  assert.eq(delete cp.vadd, false);
  cp.vadd = null;
  assert.eq(typeof cp.vadd, "function");
});

test("method table entries and the getVerts addition", () => {
  const d = Object.getOwnPropertyDescriptor(cp.PolyShape.prototype, "getVerts");
  assert.eq([d.enumerable, d.writable, d.configurable, d.value.length], [true, true, false, 0]);
  const h = Object.getOwnPropertyDescriptor(cp.Base.prototype, "setHandle");
  assert.eq([h.enumerable, h.configurable, h.value.length], [true, false, 1]);
  assert.eq(cp.Base.prototype.getHandle.length, 0);
  assert.eq(cp.Arbiter.prototype.getBodies.length, 2);
  assert.eq([cp.Shape.prototype.pointQuery.length, cp.Shape.prototype.segmentQuery.length], [2, 4]);
});
