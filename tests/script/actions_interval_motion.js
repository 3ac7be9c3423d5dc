// Movement actions: straight moves in 2D and 3D, jumps, Bezier paths and
// cardinal / Catmull-Rom splines, run through frames; their argument forms,
// reverses, clones and messages.
// Frames come from the prelude's `actionFrames`.

const { step, stage } = actionFrames;

const xy = (n) => [n.getPositionX(), n.getPositionY()];
const xyz = (n) => { const p = testActions.position3D(n); return [p.x, p.y, p.z]; };
const trace = (node, action, count, read = xy) => actionFrames.trace(node, action, count, read);

const near = (got, want, what) => assert.near(got.flat(), want.flat(), 1e-3, what);

// --- MoveBy / MoveTo ----------------------------------------------------------------

test("moves in the plane keep z; moves with z reach the 3D overload", () => {
  const cases = [
    ["MoveBy 2D", () => cc.MoveBy.create(1, { x: 8, y: 4 }), [0, 0, 5],
      [[0, 0, 5], [2, 1, 5], [4, 2, 5], [6, 3, 5], [8, 4, 5]]],
    ["MoveBy z not numeric", () => cc.MoveBy.create(1, { x: 8, y: 4, z: "high" }), [0, 0, 5],
      [[0, 0, 5], [2, 1, 5], [4, 2, 5], [6, 3, 5], [8, 4, 5]]],
    ["MoveBy 3D", () => cc.MoveBy.create(1, { x: 8, y: 0, z: -4 }), [0, 0, 5],
      [[0, 0, 5], [2, 0, 4], [4, 0, 3], [6, 0, 2], [8, 0, 1]]],
    ["MoveTo 2D", () => cc.MoveTo.create(1, { x: 8, y: 8 }), [4, 0, 5],
      [[4, 0, 5], [5, 2, 5], [6, 4, 5], [7, 6, 5], [8, 8, 5]]],
    ["MoveTo 3D", () => cc.MoveTo.create(1, { x: 0, y: 0, z: 9 }), [4, 4, 5],
      [[4, 4, 5], [3, 3, 6], [2, 2, 7], [1, 1, 8], [0, 0, 9]]],
    ["new + initWithDuration 2D", () => { const a = new cc.MoveTo(); assert.eq(a.initWithDuration(1, { x: 8, y: 8 }), true); return a; },
      [4, 0, 5], [[4, 0, 5], [5, 2, 5], [6, 4, 5], [7, 6, 5], [8, 8, 5]]],
    ["new + initWithDuration 3D", () => { const a = new cc.MoveBy(); assert.eq(a.initWithDuration(1, { x: 4, y: 0, z: 4 }), true); return a; },
      [0, 0, 0], [[0, 0, 0], [1, 0, 1], [2, 0, 2], [3, 0, 3], [4, 0, 4]]],
  ];
  for (const [what, make, [x, y, z], want] of cases) {
    const node = stage();
    node.setPosition(x, y);
    node.setVertexZ(z);
    near(trace(node, make(), 5, xyz), want, what);
  }
});

test("stacked moves add up, with moves from elsewhere carried along", () => {
  const node = stage();
  node.runAction(cc.MoveBy.create(1, { x: 8, y: 0 }));
  node.runAction(cc.MoveBy.create(1, { x: 0, y: 4 }));
  step(3);
  near([xy(node)], [[4, 2]]);
  node.setPosition(node.getPositionX() + 100, node.getPositionY());
  step(2);
  near([xy(node)], [[108, 4]]);
});

test("move reverse mirrors, clone repeats on another node; MoveTo has no reverse", () => {
  const a = cc.MoveBy.create(1, { x: 8, y: -4, z: 2 });
  const node = stage();
  near(trace(node, cc.Sequence.create(a, a.reverse()), 10, xyz).slice(-1), [[0, 0, 0]]);
  const other = stage();
  other.setPosition(10, 10);
  near(trace(other, a.clone(), 5, xyz).slice(-1), [[18, 6, 2]]);
  assert.ok(a.clone() instanceof cc.MoveBy);
  assert.eq(cc.MoveTo.create(1, { x: 1, y: 1 }).reverse(), null);
});

test("move argument forms and messages", () => {
  const cases = [
    [() => cc.MoveTo.create(1), "js_cocos2dx_MoveTo_create : wrong number of arguments"],
    [() => cc.MoveTo.create(1, { x: 0, y: 0 }, 3), "js_cocos2dx_MoveTo_create : wrong number of arguments"],
    [() => cc.MoveTo.create("soon", { x: 0, y: 0 }), "js_cocos2dx_MoveTo_create : wrong number of arguments"],
    [() => cc.MoveBy.create(1, { x: 1 }), "js_cocos2dx_MoveBy_create : wrong number of arguments"],
    [() => cc.MoveBy.create(1, 5), "js_cocos2dx_MoveBy_create : wrong number of arguments"],
    [() => new cc.MoveBy().initWithDuration(1), "js_cocos2dx_MoveBy_initWithDuration : wrong number of arguments"],
    [() => cc.MoveBy.prototype.initWithDuration.call({}, 1, { x: 0, y: 0 }), "js_cocos2dx_MoveBy_initWithDuration : Invalid Native Object"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  // Durations that are not finite fit no form; deltas that are not finite make no move.
  assert.throws(() => cc.MoveBy.create(Infinity, { x: 1, y: 1 }), "js_cocos2dx_MoveBy_create : wrong number of arguments");
  assert.eq(cc.MoveTo.create(1, { x: Infinity, y: 1 }), null);
  assert.eq(new cc.MoveBy().initWithDuration(1, { x: 0, y: 0, z: -Infinity }), false);
  assert.eq(cc.MoveTo.extend, cc.Class.extend);
});

// --- JumpBy / JumpTo --------------------------------------------------------------

test("jumps: parabolas of the height, the number of jumps truncated", () => {
  const cases = [
    ["JumpBy two jumps", () => cc.JumpBy.create(1, { x: 100, y: 0 }, 50, 2.9), [0, 0],
      [[0, 0], [25, 50], [50, 0], [75, 50], [100, 0]]],
    ["JumpBy one jump", () => cc.JumpBy.create(1, { x: 0, y: 20 }, 10, 1), [5, 5],
      [[5, 5], [5, 17.5], [5, 25], [5, 27.5], [5, 25]]],
    ["JumpTo", () => cc.JumpTo.create(1, { x: 10, y: 20 }, 8, 1), [2, 0],
      [[2, 0], [4, 11], [6, 18], [8, 21], [10, 20]]],
  ];
  for (const [what, make, [x, y], want] of cases) {
    const node = stage();
    node.setPosition(x, y);
    near(trace(node, make(), 5), want, what);
  }
  const jump = cc.JumpBy.create(1, { x: 40, y: 0 }, 10, 1);
  const node = stage();
  near(trace(node, cc.Sequence.create(jump, jump.reverse()), 10).slice(-1), [[0, 0]]);
  near(trace(stage(), jump.clone(), 3).slice(-1), [[20, 10]]);
  assert.eq(cc.JumpTo.create(1, { x: 1, y: 1 }, 1, 1).reverse(), null);
});

test("jump messages; infinite numbers are refused, negative counts and infinite deltas make nothing", () => {
  const cases = [
    [() => cc.JumpBy.create(1, { x: 100, y: 0 }, 50), "js_cocos2dx_JumpBy_create : wrong number of arguments"],
    [() => cc.JumpBy.create(1, { x: 100 }, 50, 2), "js_cocos2dx_JumpBy_create : Error processing arguments"],
    [() => cc.JumpBy.create(1, { x: 100, y: 0 }, "x", 2), "js_cocos2dx_JumpBy_create : Error processing arguments"],
    [() => new cc.JumpBy().initWithDuration(1, { x: 0, y: 0 }, 10),
      "js_cocos2dx_JumpBy_initWithDuration : wrong number of arguments: 3, was expecting 4"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.eq(cc.JumpBy.create(1, { x: 0, y: 0 }, 10, -1), null);
  assert.throws(() => cc.JumpTo.create(1, { x: 0, y: 0 }, Infinity, 1), "js_cocos2dx_JumpTo_create : Error processing arguments");
  assert.eq(cc.JumpTo.create(1, { x: -Infinity, y: 0 }, 1, 1), null);
  const jump = new cc.JumpTo();
  assert.eq(jump.initWithDuration(1, { x: 4, y: 0 }, 2, 1), true);
  near(trace(stage(), jump, 3).slice(-1), [[2, 2]]);
});

// --- BezierBy / BezierTo ----------------------------------------------------------

const CURVE = [{ x: 0, y: 100 }, { x: 100, y: 100 }, { x: 100, y: 0 }];

test("Bezier paths: control points then end point, relative or absolute", () => {
  const cases = [
    ["BezierBy", () => cc.BezierBy.create(1, CURVE), [0, 0],
      [[0, 0], [15.625, 56.25], [50, 75], [84.375, 56.25], [100, 0]]],
    ["BezierBy from elsewhere, extra points ignored", () => cc.BezierBy.create(1, CURVE.concat([{ x: 7, y: 7 }])),
      [10, 10], [[10, 10], [25.625, 66.25], [60, 85], [94.375, 66.25], [110, 10]]],
    ["BezierTo", () => cc.BezierTo.create(1, CURVE), [100, 100],
      [[100, 100], [57.8125, 98.4375], [62.5, 87.5], [85.9375, 57.8125], [100, 0]]],
    ["initWithDuration", () => { const a = new cc.BezierBy(); assert.eq(a.initWithDuration(1, CURVE), true); return a; },
      [0, 0], [[0, 0], [15.625, 56.25], [50, 75], [84.375, 56.25], [100, 0]]],
  ];
  for (const [what, make, [x, y], want] of cases) {
    const node = stage();
    node.setPosition(x, y);
    near(trace(node, make(), 5), want, what);
  }
  const by = cc.BezierBy.create(1, CURVE);
  assert.ok(by instanceof cc.BezierBy);
  assert.ok(cc.BezierTo.create(1, CURVE) instanceof cc.BezierTo);
  const node = stage();
  const back = trace(node, cc.Sequence.create(by, by.reverse()), 9);
  near(back.slice(5), [[84.375, 56.25], [50, 75], [15.625, 56.25], [0, 0]], "the reverse runs the curve backwards");
  near(trace(stage(), by.clone(), 3).slice(-1), [[50, 75]]);
});

test("Bezier inputs: too few points, bad values and counts fail with the family's messages", () => {
  const bezier = new cc.BezierTo();
  const cases = [
    [() => cc.BezierTo.create(2, CURVE.slice(0, 2)), "Error processing arguments"],
    [() => cc.BezierBy.create(2, []), "Error processing arguments"],
    [() => cc.BezierBy.create(2, "abc"), "Error processing arguments"],
    [() => cc.BezierBy.create(NaN, CURVE), "Error processing arguments"],
    [() => cc.BezierBy.create(1, [{ x: Infinity, y: 0 }, CURVE[1], CURVE[2]]), "Error processing arguments"],
    [() => cc.BezierBy.create(2), "wrong number of arguments: 1, was expecting 2"],
    [() => bezier.initWithDuration(1, CURVE, 3), "js_cocos2dx_BezierTo_initWithDuration : wrong number of arguments: 3, was expecting 2"],
    [() => new cc.BezierBy().initWithDuration(1), "js_cocos2dx_BezierTo_initWithDuration : wrong number of arguments: 1, was expecting 2"],
    [() => bezier.initWithDuration(1, [CURVE[0]]), "js_cocos2dx_Bezier_initWithDuration : Error processing arguments"],
    [() => cc.BezierBy.prototype.initWithDuration.call({}, 1, CURVE), "js_cocos2dx_Bezier_initWithDuration : Invalid Native Object"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
});

// --- Splines --------------------------------------------------------------------

const CORNER = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }];

test("splines pass through their points; the tension shapes the way between", () => {
  const cases = [
    ["CatmullRomTo", () => cc.CatmullRomTo.create(1, CORNER), [0, 0],
      [[0, 0], [5, -0.3125], [10, 0], [10.3125, 5], [10, 10]]],
    ["CardinalSplineTo tension 1", () => cc.CardinalSplineTo.create(1, CORNER, 1), [0, 0],
      [[0, 0], [5, 0], [10, 0], [10, 5], [10, 10]]],
    ["CardinalSplineBy tension 1", () => cc.CardinalSplineBy.create(1, CORNER, 1), [100, 100],
      [[100, 100], [105, 100], [110, 100], [110, 105], [110, 110]]],
    ["CatmullRomBy", () => cc.CatmullRomBy.create(1, CORNER), [100, 100],
      [[100, 100], [105, 99.6875], [110, 100], [110.3125, 105], [110, 110]]],
    ["initWithDuration", () => { const a = cc.CatmullRomTo.create(5, CORNER); assert.eq(a.initWithDuration(1, CORNER), true); return a; },
      [0, 0], [[0, 0], [5, -0.3125], [10, 0], [10.3125, 5], [10, 10]]],
    ["cardinal initWithDuration", () => { const a = new cc.CardinalSplineTo(); assert.eq(a.initWithDuration(1, CORNER, 1), true); return a; },
      [0, 0], [[0, 0], [5, 0], [10, 0], [10, 5], [10, 10]]],
  ];
  for (const [what, make, [x, y], want] of cases) {
    const node = stage();
    node.setPosition(x, y);
    near(trace(node, make(), 5), want, what);
  }
});

test("spline reverse runs the path backwards, clone runs it again; getPoints and updatePosition", () => {
  for (const make of [() => cc.CatmullRomBy.create(1, CORNER), () => cc.CardinalSplineBy.create(1, CORNER, 0.2)]) {
    const a = make();
    const node = stage();
    node.setPosition(100, 100);
    const path = trace(node, cc.Sequence.create(a, a.reverse()), 9);
    near(path[4], [110, 110]);
    near(path.slice(5), [path[3], path[2], path[1], path[0]], "the reverse runs the path backwards");
    const other = stage();
    near(trace(other, a.clone(), 5).slice(-1), [[10, 10]]);
  }
  const to = cc.CatmullRomTo.create(1, CORNER);
  const node = stage();
  near(trace(node, cc.Sequence.create(to, to.reverse()), 10).slice(-1), [[0, 0]]);
  assert.eq(to.getPoints(), CORNER);
  assert.eq(new cc.CardinalSplineTo().getPoints(), null);
  assert.throws(() => to.getPoints(1), "js_cocos2dx_CardinalSplineTo_getPoints : wrong number of arguments: 1, was expecting 0");

  const by = cc.CardinalSplineBy.create(1, CORNER, 0);
  const mover = stage();
  mover.setPosition(50, 50);
  mover.runAction(by);
  step(1);
  by.updatePosition({ x: 3, y: 4 });
  near([xy(mover)], [[53, 54]], "a By spline places relative to its start");
  to.updatePosition({ x: 1, y: 2 });  // not running: nothing to move, no failure
  assert.throws(() => to.updatePosition({ x: 1 }), "js_cocos2dx_CardinalSplineTo_updatePosition : Error processing arguments");
  assert.throws(() => to.updatePosition(), "js_cocos2dx_CardinalSplineTo_updatePosition : wrong number of arguments: 0, was expecting 1");
});

test("spline inputs: messages, refused values, and empty or one-point lists", () => {
  const cases = [
    [() => cc.CardinalSplineTo.create(2, CORNER), "wrong number of arguments: 2, was expecting 3"],
    [() => cc.CatmullRomTo.create(2, CORNER, 1), "wrong number of arguments: 3, was expecting 2"],
    [() => cc.CatmullRomBy.create(1, "s"), "Error processing arguments"],
    [() => cc.CatmullRomBy.create(1, [{ x: 0 }]), "Error processing arguments"],
    [() => cc.CatmullRomTo.create(Infinity, CORNER), "Error processing arguments"],
    [() => cc.CardinalSplineBy.create(1, CORNER, NaN), "Error processing arguments"],
    [() => cc.CardinalSplineTo.create(1, [{ x: 0, y: NaN }], 0), "Error processing arguments"],
    [() => cc.CatmullRomTo.create(1, CORNER).initWithDuration(1), "js_cocos2dx_CatmullRom_initWithDuration : wrong number of arguments: 1, was expecting 2"],
    [() => cc.CatmullRomTo.create(1, CORNER).initWithDuration(1, 7), "js_cocos2dx_CatmullRom_initWithDuration : Error processing arguments"],
    [() => cc.CatmullRomTo.prototype.initWithDuration.call({}, 1, CORNER), "js_cocos2dx_CatmullRom_initWithDuration : Invalid Native Object"],
    [() => new cc.CardinalSplineTo().initWithDuration(1, CORNER), "js_cocos2dx_CardinalSplineTo_initWithDuration : wrong number of arguments: 2, was expecting 3"],
    [() => new cc.CardinalSplineTo().initWithDuration(1, CORNER, "x"), "js_cocos2dx_CardinalSplineTo_initWithDuration : Error processing arguments"],
    [() => new cc.CatmullRomBy(), "Constructor for the requested class is not available, please refer to the API reference."],
    [() => new cc.CatmullRomTo(), "Constructor for the requested class is not available, please refer to the API reference."],
  ];
  for (const [call, message] of cases) assert.throws(call, message);

  // An empty list makes an action that moves nothing; one point is a place.
  const empty = cc.CatmullRomTo.create(1, []);
  assert.ok(empty instanceof cc.CatmullRomTo);
  assert.eq(empty.getPoints(), null);
  assert.eq(new cc.CardinalSplineTo().initWithDuration(1, [], 0), false);
  const node = stage();
  node.setPosition(3, 3);
  near(trace(node, empty, 5).slice(-1), [[3, 3]]);
  near(trace(node, cc.CatmullRomTo.create(1, [{ x: 7, y: 8 }]), 5), [[7, 8], [7, 8], [7, 8], [7, 8], [7, 8]]);
  near(trace(node, cc.CardinalSplineBy.create(1, [{ x: 1, y: 1 }], 0), 3).slice(-1), [[8, 9]]);
  assert.eq(empty.reverse(), null);
  assert.eq(empty.clone(), null);
});

test("spline and Bezier class tree: shared natives and registration", () => {
  assert.eq(cc.CardinalSplineBy.prototype.initWithDuration, cc.CardinalSplineTo.prototype.initWithDuration);
  assert.eq(cc.CatmullRomBy.prototype.getPoints, cc.CardinalSplineTo.prototype.getPoints);
  assert.ok(cc.CatmullRomTo.prototype.initWithDuration !== cc.CardinalSplineTo.prototype.initWithDuration);
  assert.ok(cc.CatmullRomBy.prototype.initWithDuration !== cc.CatmullRomTo.prototype.initWithDuration);
  assert.ok(cc.CardinalSplineBy.create(1, CORNER, 0) instanceof cc.CardinalSplineBy);
  assert.ok(cc.CatmullRomBy.create(1, CORNER) instanceof cc.CatmullRomBy);
  for (const cls of [cc.CardinalSplineTo, cc.CardinalSplineBy, cc.CatmullRomTo, cc.CatmullRomBy]) {
    assert.eq(Object.prototype.hasOwnProperty.call(cls, "extend"), false);
  }
  assert.eq(cc.BezierTo.extend, cc.Class.extend);
  // A CatmullRomTo's initWithDuration keeps it a Catmull-Rom path.
  const a = cc.CatmullRomTo.create(1, CORNER);
  assert.eq(a.initWithDuration(1, CORNER), true);
  near(trace(stage(), a, 2).slice(-1), [[5, -0.3125]]);
});

test("declared counts of the interval natives", () => {
  const rows = [
    [cc.MoveBy.create, 2], [cc.MoveTo.prototype.initWithDuration, 2], [cc.JumpBy.create, 4], [cc.JumpTo.prototype.initWithDuration, 4],
    [cc.BezierBy.create, 2], [cc.BezierTo.prototype.initWithDuration, 2], [cc.CardinalSplineTo.create, 2],
    [cc.CardinalSplineTo.prototype.initWithDuration, 3], [cc.CardinalSplineBy.create, 2], [cc.CatmullRomTo.create, 2],
    [cc.CatmullRomBy.prototype.initWithDuration, 2], [cc.CardinalSplineTo.prototype.getPoints, 0], [cc.CardinalSplineTo.prototype.updatePosition, 1],
    [cc.RotateTo.create, 2], [cc.RotateBy.prototype.initWithDuration, 2], [cc.ScaleTo.create, 2], [cc.ScaleBy.create, 2], [cc.SkewTo.create, 3],
    [cc.SkewBy.prototype.initWithDuration, 3], [cc.Blink.create, 2], [cc.FadeTo.create, 2], [cc.FadeIn.create, 1], [cc.FadeOut.prototype.setReverseAction, 1],
    [cc.TintTo.create, 2], [cc.TintTo.prototype.initWithDuration, 4], [cc.TintBy.create, 4], [cc.ProgressTo.create, 2], [cc.ProgressFromTo.create, 3],
    [cc.ActionCamera.prototype.setEye, 1], [cc.ActionCamera.prototype.getEye, 0], [cc.OrbitCamera.create, 7], [cc.OrbitCamera.prototype.sphericalRadius, 3],
    [cc.OrbitCamera.prototype.initWithDuration, 7],
  ];
  assert.eq(rows.map(([f]) => f.length), rows.map(([, n]) => n));
});
