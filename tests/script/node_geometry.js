// cc.Node: geometry, ordering, visibility, transforms and conversions.

const f32 = Math.fround;

// [setter, getter, native of the setter, native of the getter]
const floatRows = [
  ["setPositionX", "getPositionX", "setPositionX", "getPositionX"],
  ["setPositionY", "getPositionY", "setPositionY", "getPositionY"],
  ["setVertexZ", "getVertexZ", "setPositionZ", "getPositionZ"],
  ["setRotation", "getRotation", "setRotation", "getRotation"],
  ["setRotationX", "getRotationX", "setRotationSkewX", "getRotationSkewX"],
  ["setRotationY", "getRotationY", "setRotationSkewY", "getRotationSkewY"],
  ["setScaleX", "getScaleX", "setScaleX", "getScaleX"],
  ["setScaleY", "getScaleY", "setScaleY", "getScaleY"],
  ["setScaleZ", "getScaleZ", "setScaleZ", "getScaleZ"],
  ["setSkewX", "getSkewX", "setSkewX", "getSkewX"],
  ["setSkewY", "getSkewY", "setSkewY", "getSkewY"],
  ["setGlobalZOrder", "getGlobalZOrder", "setGlobalZOrder", "getGlobalZOrder"],
];

for (const [setter, getter, setNative, getNative] of floatRows) {
  test(`${setter}/${getter}: single precision, NaN refused, messages`, () => {
    const n = new cc.Node();
    n[setter](0.1);
    assert.eq(n[getter](), f32(0.1));
    assert.eq(n[getter](), 0.10000000149011612);
    n[setter]("2.5");
    assert.eq(n[getter](), 2.5);
    for (const bad of [NaN, "x", undefined, {}]) {
      const r = assert.throws(() => n[setter](bad), `js_cocos2dx_Node_${setNative} : Error processing arguments`);
      assert.eq(r.logs.length, 2);
      assert.eq(n[getter](), 2.5, "unchanged");
    }
    assert.throws(() => n[setter](), `js_cocos2dx_Node_${setNative} : wrong number of arguments: 0, was expecting 1`);
    assert.throws(() => n[getter](1), `js_cocos2dx_Node_${getNative} : wrong number of arguments: 1, was expecting 0`);
    assert.throws(() => cc.Node.prototype[getter].call({}), `js_cocos2dx_Node_${getNative} : Invalid Native Object`);
  });
}

test("setRotation sets both skew rotations; setRotationX one", () => {
  const n = new cc.Node();
  n.setRotation(30);
  assert.eq([n.getRotationX(), n.getRotationY(), n.getRotation()], [30, 30, 30]);
  n.setRotationX(10);
  assert.eq([n.getRotationX(), n.getRotationY()], [10, 30]);
  n.setRotation3D({ x: 10, y: 20, z: 30 });
  assert.eq(n.getRotation3D(), { x: 10, y: 20, z: 30 });
  const q = n.getRotationQuat();
  assert.eq(Object.keys(q).sort(), ["w", "x", "y", "z"]);
  const m = new cc.Node();
  m.setRotationQuat(q);
  const r = m.getRotation3D();
  assert.near([r.x, r.y, r.z], [10, 20, 30], 1e-3);
  assert.throws(() => m.setRotationQuat({ x: 0, y: 0, z: 0 }), "js_cocos2dx_Node_setRotationQuat : Error processing arguments");
  assert.throws(() => m.setRotation3D({ x: 0, y: NaN, z: 0 }), "js_cocos2dx_Node_setRotation3D : Error processing arguments");
});

test("setScale: one scale or two; failures change nothing", () => {
  const n = new cc.Node();
  n.setScale(2);
  assert.eq([n.getScaleX(), n.getScaleY(), n.getScaleZ(), n.getScale()], [2, 2, 2, 2]);
  n.setScale(2, 3);
  assert.eq([n.getScaleX(), n.getScaleY(), n.getScaleZ()], [2, 3, 2]);
  for (const args of [[2, NaN], [], [NaN], [1, 2, 3], ["x"]]) {
    const r = assert.throws(() => n.setScale(...args), "js_cocos2dx_Node_setScale : wrong number of arguments");
    assert.eq(r.logs, []);
    assert.eq([n.getScaleX(), n.getScaleY()], [2, 3]);
  }
});

test("positions: 2D, 3D, normalized; getPosition takes no argument", () => {
  const parent = new cc.Node(), n = new cc.Node();
  parent.setContentSize(200, 100);
  parent.addChild(n);
  n.setPosition(1.5, 2);
  assert.eq(n.getPosition(), { x: 1.5, y: 2 });
  assert.ok(n.getPosition() !== n.getPosition());
  n.setPosition3D({ x: 1, y: 2, z: 3 });
  assert.eq(n.getPosition3D(), { x: 1, y: 2, z: 3 });
  assert.eq(n.getVertexZ(), 3);
  assert.throws(() => n.setPosition3D({ x: 1, y: 2 }), "js_cocos2dx_Node_setPosition3D : Error processing arguments");
  assert.eq(n.getPosition3D(), { x: 1, y: 2, z: 3 });
  n.setNormalizedPosition({ x: 0.5, y: 0.25 });
  assert.eq(n.getNormalizedPosition(), { x: 0.5, y: 0.25 });
  assert.eq(n.getPosition(), { x: 100, y: 25 });
  assert.throws(() => n.setNormalizedPosition({ x: 1 }), "js_cocos2dx_Node_setNormalizedPosition : Error processing arguments");
  assert.throws(() => n.getPosition(1), "js_cocos2dx_Node_getPosition : wrong number of arguments");
});

test("anchor, content size, bounding box, ignoring the anchor", () => {
  const n = new cc.Node();
  n.setContentSize(40, 20);
  n.setAnchorPoint(0.5, 0.5);
  n.setPosition(100, 100);
  assert.eq(n.getContentSize(), { width: 40, height: 20 });
  assert.eq(n.getAnchorPoint(), { x: 0.5, y: 0.5 });
  assert.eq(n.getAnchorPointInPoints(), { x: 20, y: 10 });
  assert.eq(n.getBoundingBox(), { x: 80, y: 90, width: 40, height: 20 });
  n.setScale(2);
  assert.eq(n.getBoundingBox(), { x: 60, y: 80, width: 80, height: 40 });
  assert.eq(n.isIgnoreAnchorPointForPosition(), false);
  n.ignoreAnchorPointForPosition(1);
  assert.eq(n.isIgnoreAnchorPointForPosition(), true);
  // The position then places the lower-left corner (before scaling).
  assert.eq(n.getBoundingBox(), { x: 80, y: 90, width: 80, height: 40 });
  n.setScale(1);
  assert.eq(n.getBoundingBox(), { x: 100, y: 100, width: 40, height: 20 });
});

test("visibility follows the ToBoolean rules", () => {
  const n = new cc.Node();
  assert.eq(n.isVisible(), true);
  for (const [value, visible] of [[0, false], ["x", true], [null, false], [{}, true], ["", false]]) {
    n.setVisible(value);
    assert.eq(n.isVisible(), visible, String(value));
  }
});

test("z orders and order of arrival", () => {
  const n = new cc.Node();
  n.setLocalZOrder(5.7);
  assert.eq(n.getLocalZOrder(), 5);
  n.setLocalZOrder(-2);
  assert.eq(n.getLocalZOrder(), -2);
  n.setOrderOfArrival(42);
  assert.eq(n.getOrderOfArrival(), 42);
  n.setGlobalZOrder(-1.5);
  assert.eq(n.getGlobalZOrder(), -1.5);
  assert.throws(() => n.setLocalZOrder(NaN), "js_cocos2dx_Node_setLocalZOrder : Error processing arguments");
});

// --- transforms and conversions ----------------------------------------------------------------

// Transform records with -0 read as 0.
function plain(t) {
  const out = {};
  for (const k of Object.keys(t)) out[k] = t[k] + 0;
  return out;
}

function family() {
  const parent = new cc.Node(), child = new cc.Node();
  parent.setPosition(100, 50);
  parent.addChild(child);
  return { parent, child };
}

test("a child of a parent at (100, 50): world (110, 60) is (10, 10) in node space", () => {
  const { child } = family();
  assert.eq(child.convertToNodeSpace({ x: 110, y: 60 }), { x: 10, y: 10 });
  assert.eq(child.convertToWorldSpace({ x: 10, y: 10 }), { x: 110, y: 60 });
  child.setContentSize(20, 20);
  child.setAnchorPoint(0.5, 0.5);
  assert.eq(child.convertToNodeSpaceAR({ x: 110, y: 60 }), { x: 10, y: 10 });
  assert.eq(child.convertToNodeSpace({ x: 110, y: 60 }), { x: 20, y: 20 });
  assert.throws(() => child.convertToNodeSpace({ x: NaN, y: 0 }), "js_cocos2dx_Node_convertToNodeSpace : Error processing arguments");
  assert.throws(() => child.convertToNodeSpaceAR(), "js_cocos2dx_Node_convertToNodeSpaceAR : wrong number of arguments: 0, was expecting 1");
});

test("affine transforms and their 4x4 twins", () => {
  const { parent, child } = family();
  child.setPosition(1, 2);
  const t = child.getNodeToParentTransform();
  assert.eq(Object.keys(t).sort(), ["a", "b", "c", "d", "tx", "ty"]);
  assert.eq(t, { a: 1, b: 0, c: 0, d: 1, tx: 1, ty: 2 });
  const m = child.getNodeToParentTransform3D();
  assert.ok(Array.isArray(m) && m.length === 16);
  assert.eq([m[12], m[13]], [1, 2]);
  assert.eq(child.getNodeToParentTransform(parent), t);
  assert.eq(child.getNodeToParentTransform(null), child.getNodeToWorldTransform());
  assert.eq(child.getNodeToWorldTransform(), { a: 1, b: 0, c: 0, d: 1, tx: 101, ty: 52 });
  assert.eq(child.getNodeToParentTransform3D(null), child.getNodeToWorldTransform3D());
  assert.eq(plain(child.getWorldToNodeTransform()), { a: 1, b: 0, c: 0, d: 1, tx: -101, ty: -52 });
  assert.eq(child.getWorldToNodeTransform3D()[12], -101);
  assert.eq(plain(child.getParentToNodeTransform()), { a: 1, b: 0, c: 0, d: 1, tx: -1, ty: -2 });
  assert.eq(child.getParentToNodeTransform3D()[13], -2);
  for (const name of ["getNodeToParentTransform", "getNodeToParentTransform3D"]) {
    const native = name === "getNodeToParentTransform" ? "getNodeToParentAffineTransform" : "getNodeToParentTransform";
    assert.throws(() => child[name](5), `js_cocos2dx_Node_${native} : wrong number of arguments`);
    assert.throws(() => child[name](parent, 1), `js_cocos2dx_Node_${native} : wrong number of arguments`);
    assert.throws(() => child[name]({}), "Invalid Native Object");
  }
  assert.throws(() => child.getNodeToWorldTransform(1),
                "js_cocos2dx_Node_getNodeToWorldAffineTransform : wrong number of arguments: 1, was expecting 0");
});

test("rotation and scale move points as the engine does", () => {
  const n = new cc.Node();
  n.setRotation(90);
  const p = n.convertToWorldSpace({ x: 1, y: 0 });
  assert.near([p.x, p.y], [0, -1], 1e-6);
  n.setRotation(0);
  n.setScale(2, 3);
  assert.eq(n.convertToWorldSpace({ x: 1, y: 1 }), { x: 2, y: 3 });
});

test("setNodeToParentTransform holds until the geometry changes", () => {
  const n = new cc.Node();
  n.setNodeToParentTransform([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1]);
  assert.eq(n.convertToWorldSpace(), { x: 7, y: 8 });
  n.setPosition(1, 1);
  assert.eq(n.convertToWorldSpace(), { x: 1, y: 1 });
  assert.throws(() => n.setNodeToParentTransform(5), "js_cocos2dx_Node_setNodeToParentTransform : Error processing arguments");
  // The matrix reader's own message comes first.
  assert.throws(() => n.setNodeToParentTransform([1, 2]), "array length error: 2, was expecting 16");
  assert.eq(n.convertToWorldSpace(), { x: 1, y: 1 });
  n.updateTransform();
});

test("touches convert through their GL location", () => {
  const { child } = family();
  const touch = new cc.Touch();
  touch.setTouchInfo(1, 120, 200);
  const gl = touch.getLocation();
  assert.eq(child.convertTouchToNodeSpace(touch), { x: gl.x - 100, y: gl.y - 50 });
  child.setContentSize(10, 10);
  child.setAnchorPoint(1, 1);
  // Relative to the anchor, which sits at the child's position.
  assert.eq(child.convertTouchToNodeSpaceAR(touch), { x: gl.x - 100, y: gl.y - 50 });
  assert.eq(child.convertTouchToNodeSpace(touch), { x: gl.x - 90, y: gl.y - 40 });
  assert.eq(child.convertTouchToNodeSpace(null), { x: 0, y: 0 });
  assert.throws(() => child.convertTouchToNodeSpace({}), "Invalid Native Object");
  assert.throws(() => child.convertTouchToNodeSpace(new cc.Node()), "Invalid Native Object");
  assert.throws(() => child.convertTouchToNodeSpace(1), "js_cocos2dx_Node_convertTouchToNodeSpace : Error processing arguments");
});
