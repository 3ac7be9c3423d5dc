// Rotation, scale and skew actions run through frames: the shortest way of
// the To actions, the plane, per-axis and 3D forms, reverses and clones, the
// overload order of the natives and their messages.
// Frames come from the prelude's `actionFrames`.

const { stage, trace } = actionFrames;

const rot = (n) => [n.getRotationX(), n.getRotationY()];
const rot3 = (n) => { const r = testActions.rotation3D(n); return [r.x, r.y, r.z]; };
const scale = (n) => [n.getScaleX(), n.getScaleY(), n.getScaleZ()];
const skew = (n) => [n.getSkewX(), n.getSkewY()];
const same = (values) => values.map((v) => [v, v]);

// [what, make the action, prepare the node, read, values at the five frames]
function runCases(cases) {
  for (const [what, make, prepare, read, want] of cases) {
    const node = stage();
    prepare(node);
    assert.near(trace(node, make(), want.length, read).flat(), want.flat(), 1e-4, what);
  }
}

const at = (angle) => (n) => n.setRotation(angle);
const none = () => {};

test("RotateTo turns the shorter way to its angle", () => {
  runCases([
    ["across 0", () => cc.RotateTo.create(1, 10), at(350), rot, same([350, 355, 360, 365, 370])],
    ["backwards", () => cc.RotateTo.create(1, 270), at(0), rot, same([0, -22.5, -45, -67.5, -90])],
    ["start within one turn", () => cc.RotateTo.create(1, 0), at(730), rot, same([10, 7.5, 5, 2.5, 0])],
    ["numeric string", () => cc.RotateTo.create(1, "45"), at(-30), rot, same([-30, -11.25, 7.5, 26.25, 45])],
    ["array of one number", () => cc.RotateTo.create(1, [45]), at(-30), rot, same([-30, -11.25, 7.5, 26.25, 45])],
    ["two angles", () => cc.RotateTo.create(1, 30, 60), none, rot, [[0, 0], [7.5, 15], [15, 30], [22.5, 45], [30, 60]]],
    ["3D", () => cc.RotateTo.create(1, { x: 90, y: 0, z: 45 }), none, rot3,
      [[0, 0, 0], [22.5, 0, 11.25], [45, 0, 22.5], [67.5, 0, 33.75], [90, 0, 45]]],
    ["init 3D", () => { const a = new cc.RotateTo(); assert.eq(a.initWithDuration(1, { x: 0, y: 0, z: 40 }), true); return a; },
      none, rot3, [[0, 0, 0], [0, 0, 10], [0, 0, 20], [0, 0, 30], [0, 0, 40]]],
    ["init two angles", () => { const a = new cc.RotateTo(); assert.eq(a.initWithDuration(1, 40, 80), true); return a; },
      none, rot, [[0, 0], [10, 20], [20, 40], [30, 60], [40, 80]]],
  ]);
  assert.eq(cc.RotateTo.create(1, 5).reverse(), null);
});

test("RotateBy turns by its angles; reverse turns back, clone again", () => {
  runCases([
    ["one angle", () => cc.RotateBy.create(1, 90), at(10), rot, same([10, 32.5, 55, 77.5, 100])],
    ["two angles", () => cc.RotateBy.create(1, 30, 60), none, rot, [[0, 0], [7.5, 15], [15, 30], [22.5, 45], [30, 60]]],
    ["3D", () => cc.RotateBy.create(1, { x: 0, y: 0, z: 90 }), none, rot3,
      [[0, 0, 0], [0, 0, 22.5], [0, 0, 45], [0, 0, 67.5], [0, 0, 90]]],
    ["init", () => { const a = new cc.RotateBy(); assert.eq(a.initWithDuration(1, 40), true); return a; },
      none, rot, same([0, 10, 20, 30, 40])],
    ["init 3D", () => { const a = new cc.RotateBy(); assert.eq(a.initWithDuration(1, { x: 8, y: 4, z: 0 }), true); return a; },
      none, rot3, [[0, 0, 0], [2, 1, 0], [4, 2, 0], [6, 3, 0], [8, 4, 0]]],
  ]);
  for (const a of [cc.RotateBy.create(1, 90), cc.RotateBy.create(1, 30, 60), cc.RotateBy.create(1, { x: 10, y: 20, z: 30 })]) {
    const node = stage();
    node.setRotation(5);
    const back = trace(node, cc.Sequence.create(a, a.reverse()), 9, rot3);
    assert.near(back[8], [0, 0, 5], 1e-4, "reverse ends where it began");
    const other = stage();
    assert.near(trace(other, a.clone(), 5, rot3)[4], trace(stage(), a.clone(), 5, rot3)[4], 1e-4);
  }
});

test("ScaleTo and ScaleBy: one factor for all axes, two in the plane, three in space", () => {
  const scaled = (s) => (n) => { n.setScale(s); n.setScaleZ(s); };
  runCases([
    ["uniform", () => cc.ScaleTo.create(1, 2), none, scale,
      [[1, 1, 1], [1.25, 1.25, 1.25], [1.5, 1.5, 1.5], [1.75, 1.75, 1.75], [2, 2, 2]]],
    ["plane", () => cc.ScaleTo.create(1, 2, 3), none, scale,
      [[1, 1, 1], [1.25, 1.5, 1], [1.5, 2, 1], [1.75, 2.5, 1], [2, 3, 1]]],
    ["space", () => cc.ScaleTo.create(1, 2, 3, 4), none, scale,
      [[1, 1, 1], [1.25, 1.5, 1.75], [1.5, 2, 2.5], [1.75, 2.5, 3.25], [2, 3, 4]]],
    ["By uniform", () => cc.ScaleBy.create(1, 2), scaled(3), scale,
      [[3, 3, 3], [3.75, 3.75, 3.75], [4.5, 4.5, 4.5], [5.25, 5.25, 5.25], [6, 6, 6]]],
    ["By plane", () => cc.ScaleBy.create(1, 2, 0.5), scaled(2), scale,
      [[2, 2, 2], [2.5, 1.75, 2], [3, 1.5, 2], [3.5, 1.25, 2], [4, 1, 2]]],
    ["ScaleTo's init on a ScaleBy", () => { const a = new cc.ScaleBy(); assert.eq(a.initWithDuration(1, 3), true); return a; },
      scaled(2), scale, [[2, 2, 2], [3, 3, 3], [4, 4, 4], [5, 5, 5], [6, 6, 6]]],
  ]);
  const by = cc.ScaleBy.create(1, 2, 4);
  const node = stage();
  assert.near(trace(node, cc.Sequence.create(by, by.reverse()), 9, scale)[8], [1, 1, 1], 1e-5);
  assert.near(trace(stage(), by.clone(), 5, scale)[4], [2, 4, 1], 1e-5);
  assert.eq(cc.ScaleBy.create(1, 0).reverse(), null, "nothing scales back from 0");
  assert.eq(cc.ScaleTo.create(1, 2).reverse(), null);
  assert.eq(cc.ScaleBy.prototype.initWithDuration, cc.ScaleTo.prototype.initWithDuration);
});

test("SkewTo takes the shorter way within half a turn; SkewBy adds and reverses", () => {
  const skewed = (x, y) => (n) => { n.setSkewX(x); n.setSkewY(y); };
  runCases([
    ["to", () => cc.SkewTo.create(1, 10, 20), none, skew, [[0, 0], [2.5, 5], [5, 10], [7.5, 15], [10, 20]]],
    ["over the half turn", () => cc.SkewTo.create(1, -170, 0), skewed(170, 0), skew,
      [[170, 0], [175, 0], [180, 0], [185, 0], [190, 0]]],
    ["by", () => cc.SkewBy.create(1, 10, -10), skewed(5, 5), skew, [[5, 5], [7.5, 2.5], [10, 0], [12.5, -2.5], [15, -5]]],
    ["init by", () => { const a = new cc.SkewBy(); assert.eq(a.initWithDuration(1, 4, 8), true); return a; },
      none, skew, [[0, 0], [1, 2], [2, 4], [3, 6], [4, 8]]],
  ]);
  const by = cc.SkewBy.create(1, 30, 12);
  assert.near(trace(stage(), cc.Sequence.create(by, by.reverse()), 9, skew)[8], [0, 0], 1e-4);
  assert.near(trace(stage(), by.clone(), 5, skew)[4], [30, 12], 1e-4);
  assert.eq(cc.SkewTo.create(1, 1, 1).reverse(), null);
});

test("rotation, scale and skew messages; values that are not finite are refused", () => {
  const rotateTo = cc.RotateTo.create(1, 5);
  const skewTo = cc.SkewTo.create(1, 5, 5);
  const cases = [
    [() => cc.RotateBy.create(1, { x: 0, y: 90 }), "js_cocos2dx_RotateBy_create : wrong number of arguments"],
    [() => cc.RotateBy.create(1, "a"), "js_cocos2dx_RotateBy_create : wrong number of arguments"],
    [() => cc.RotateBy.create(1), "js_cocos2dx_RotateBy_create : wrong number of arguments"],
    [() => cc.RotateTo.create(1, 2, 3, 4), "js_cocos2dx_RotateTo_create : wrong number of arguments"],
    [() => rotateTo.initWithDuration(1, 45), "js_cocos2dx_RotateTo_initWithDuration : wrong number of arguments"],
    [() => new cc.RotateBy().initWithDuration(1, {}), "js_cocos2dx_RotateBy_initWithDuration : wrong number of arguments"],
    [() => cc.ScaleTo.create(1), "js_cocos2dx_ScaleTo_create : wrong number of arguments"],
    [() => cc.ScaleTo.create(1, 2, 3, 4, 5), "js_cocos2dx_ScaleTo_create : wrong number of arguments"],
    [() => cc.ScaleBy.create(1, "big"), "js_cocos2dx_ScaleBy_create : wrong number of arguments"],
    [() => cc.SkewBy.create(1, 10), "js_cocos2dx_SkewBy_create : wrong number of arguments"],
    [() => cc.SkewBy.create(1, 10, "x"), "js_cocos2dx_SkewBy_create : Error processing arguments"],
    [() => skewTo.initWithDuration(1, 10), "js_cocos2dx_SkewTo_initWithDuration : wrong number of arguments: 2, was expecting 3"],
    [() => cc.SkewBy.create(1, 1, 1).initWithDuration(1, NaN, 1), "js_cocos2dx_SkewBy_initWithDuration : Error processing arguments"],
    [() => cc.RotateTo.prototype.initWithDuration.call({}, 1, 2, 3), "js_cocos2dx_RotateTo_initWithDuration : Invalid Native Object"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.throws(() => cc.RotateBy.create(Infinity, 90), "js_cocos2dx_RotateBy_create : wrong number of arguments");
  assert.throws(() => cc.ScaleTo.create(1, Infinity), "js_cocos2dx_ScaleTo_create : wrong number of arguments");
  assert.throws(() => skewTo.initWithDuration(1, -Infinity, 0), "js_cocos2dx_SkewTo_initWithDuration : Error processing arguments");
  assert.throws(() => cc.SkewBy.create(1e39, 1, 1), "js_cocos2dx_SkewBy_create : Error processing arguments");
  // Angles in records: the engine refuses them.
  assert.eq(cc.RotateTo.create(1, { x: 0, y: Infinity, z: 0 }), null);
  assert.eq(new cc.RotateBy().initWithDuration(1, { x: 0, y: 0, z: -Infinity }), false);
  for (const cls of [cc.RotateTo, cc.RotateBy, cc.ScaleTo, cc.ScaleBy, cc.SkewTo, cc.SkewBy]) {
    assert.eq(cls.extend, cc.Class.extend);
  }
});
