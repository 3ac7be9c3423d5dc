// The construction helpers of interval actions: easing, repeat,
// repeatForever and _speed decorate the receiver's action in place. The
// receiver keeps its identity and from then on stands for the new action
// (its prototype follows the new action's class).

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();

function stage() {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  const node = new cc.Node();
  scene.addChild(node);
  return { scene, node };
}

const moveBy = (d, x, y) => testActions.moveBy(d, x, y);

// The x positions of a node after each frame while `action` runs.
function xs(action, frames) {
  const { node } = stage();
  node.runAction(action);
  const out = [];
  for (let i = 0; i < frames; i++) {
    step(1);
    out.push(node.getPositionX());
  }
  return out;
}

// --- repeat, repeatForever, _speed ----------------------------------------------------

test("repeat returns the receiver itself, now a cc.Repeat that runs twice", () => {
  const a = moveBy(0.5, 10, 0);
  const r = a.repeat(2.9);
  assert.ok(r === a);
  assert.ok(a instanceof cc.Repeat && !(a instanceof cc.MoveBy));
  assert.eq(a._className, "Repeat");
  assert.eq(a.getDuration(), 1);
  assert.ok(a.getInnerAction() instanceof cc.MoveBy);
  assert.eq(xs(a, 6), [0, 5, 10, 15, 20, 20]);
});

test("repeat refuses counts below 1 and keeps its action", () => {
  const a = moveBy(1, 10, 0);
  for (const bad of [0, -3, NaN, 0.5, 3e10]) {
    assert.throws(() => a.repeat(bad), "js_cocos2dx_ActionInterval_repeat : Repeat times must be greater than 0");
  }
  assert.throws(() => a.repeat(), "js_cocos2dx_ActionInterval_repeat : wrong number of arguments: 0, was expecting 1");
  assert.ok(a instanceof cc.MoveBy);
  assert.eq(a.getDuration(), 1);
});

test("repeatForever and _speed decorate in place", () => {
  const f = moveBy(0.5, 10, 0);
  assert.ok(f.repeatForever() === f);
  assert.ok(f instanceof cc.RepeatForever);
  assert.eq(xs(f, 5), [0, 5, 10, 15, 20]);
  assert.throws(() => moveBy(1, 0, 0).repeatForever(1), "js_cocos2dx_ActionInterval_repeatForever : wrong number of arguments: 1, was expecting 0");

  const s = moveBy(1, 100, 0);
  assert.ok(s._speed(2) === s);
  assert.ok(s instanceof cc.Speed);
  assert.eq(s._getSpeed(), 2);
  assert.eq(xs(s, 3), [0, 50, 100]);
});

test("_speed refuses a negative speed; zero and NaN are accepted", () => {
  assert.throws(() => moveBy(1, 0, 0)._speed(-0.5), "js_cocos2dx_ActionInterval_speed : Speed must not be negative");
  assert.eq(moveBy(1, 0, 0)._speed(0)._getSpeed(), 0);
  assert.ok(Number.isNaN(moveBy(1, 0, 0)._speed(NaN)._getSpeed()));
});

test("a failed ToNumber leaves its exception and the receiver alone", () => {
  const a = moveBy(1, 0, 0);
  const r = harness.call(() => a.repeat({ valueOf() { throw new Error("no number"); } }));
  assert.eq(r.status, "threw");
  assert.eq(r.message, "no number");
  assert.ok(a instanceof cc.MoveBy);
});

test("a decorated object still holds its action through collections", () => {
  const a = moveBy(0.5, 10, 0).repeat(2);
  harness.gc(true);
  step(2);
  harness.gc(true);
  assert.eq(xs(a, 6), [0, 5, 10, 15, 20, 20]);
  const inner = a.getInnerAction();
  assert.ok(inner instanceof cc.MoveBy);
  assert.eq(inner.getDuration(), 0.5);
});

test("the helpers need an interval action behind the receiver", () => {
  for (const name of ["repeat", "repeatForever", "_speed", "easing"]) {
    assert.throws(() => cc.ActionInterval.prototype[name].call(new cc.Node(), 2), `js_cocos2dx_ActionInterval_${name === "_speed" ? "speed" : name} : Invalid Native Object`);
  }
  assert.eq(cc.ActionInterval.prototype.easing.length, 0);
  assert.eq(cc.ActionInterval.prototype.repeat.length, 1);
});

// --- easing -----------------------------------------------------------------------------

const easeClasses = ["EaseIn", "EaseOut", "EaseInOut", "EaseExponentialIn", "EaseExponentialOut", "EaseExponentialInOut",
  "EaseSineIn", "EaseSineOut", "EaseSineInOut", "EaseElasticIn", "EaseElasticOut", "EaseElasticInOut", "EaseBounceIn",
  "EaseBounceOut", "EaseBounceInOut", "EaseBackIn", "EaseBackOut", "EaseBackInOut", "EaseBezierAction",
  "EaseQuadraticActionIn", "EaseQuadraticActionOut", "EaseQuadraticActionInOut", "EaseQuarticActionIn",
  "EaseQuarticActionOut", "EaseQuarticActionInOut", "EaseQuinticActionIn", "EaseQuinticActionOut",
  "EaseQuinticActionInOut", "EaseCircleActionIn", "EaseCircleActionOut", "EaseCircleActionInOut", "EaseCubicActionIn",
  "EaseCubicActionOut", "EaseCubicActionInOut"];

test("every tag builds its ease around the receiver, which keeps its identity", () => {
  easeClasses.forEach((name, tag) => {
    const a = moveBy(1, 100, 0);
    const r = a.easing({ tag: tag, param: 2, param2: 0.2, param3: 0.3, param4: 1 });
    assert.ok(r === a, name);
    assert.eq(a._className, name);
    assert.ok(a instanceof cc[name], name);
    assert.eq(a.getDuration(), 1, name);
  });
});

test("an ease changes the curve of time: ease-in at rate 2 runs the square of time", () => {
  assert.eq(xs(moveBy(1, 16, 0).easing({ tag: 0, param: 2 }), 5), [0, 1, 4, 9, 16]);
  assert.eq(xs(moveBy(1, 16, 0).easing({ tag: 19 }), 5), [0, 1, 4, 9, 16], "quadratic in");
});

test("the rate eases need their parameter; the others ignore it", () => {
  const a = moveBy(1, 0, 0);
  for (const tag of [0, 1, 2]) {
    assert.throws(() => a.easing({ tag: tag }), "js_cocos2dx_ActionInterval_easing : Invalid action: At least one action was expecting parameter");
  }
  assert.ok(a instanceof cc.MoveBy, "a failure keeps the action");
  assert.ok(a.easing({ tag: 3, param: "ignored" }) instanceof cc.EaseExponentialIn);
});

test("eases do not nest: the last descriptor that builds one wins", () => {
  const a = moveBy(1, 16, 0);
  a.easing({ tag: 0, param: 2 }, { tag: 3 });
  assert.ok(a instanceof cc.EaseExponentialIn);
  assert.eq(xs(a, 5)[4], 16);
});

test("descriptors that build nothing are skipped; none at all leaves the receiver as it was", () => {
  for (const args of [[], [5], [{}], [{ tag: 1.5, param: 2 }], [{ tag: 34 }], [{ tag: -1 }], [null]]) {
    const a = moveBy(1, 8, 0);
    assert.ok(a.easing(...args) === a);
    assert.ok(a instanceof cc.MoveBy, JSON.stringify(args));
    assert.eq(xs(a, 5)[4], 8, "the action still runs");
  }
  const b = moveBy(1, 0, 0);
  b.easing(5, { tag: 1.5 }, { tag: 7 });
  assert.ok(b instanceof cc.EaseSineOut);
});

test("a descriptor whose getters throw is skipped, its exception cleared", () => {
  const a = moveBy(1, 0, 0);
  const bad = { get tag() { throw new Error("no tag"); } };
  assert.ok(a.easing(bad, { tag: 4 }) === a);
  assert.ok(a instanceof cc.EaseExponentialOut);
  const b = moveBy(1, 0, 0);
  b.easing({ tag: 18, param: 0.1, get param2() { throw new Error("x"); } });
  assert.ok(b instanceof cc.MoveBy, "a Bezier descriptor without readable parameters is skipped");
});

test("the elastic period defaults to 0.3; the Bezier ease takes its four values in order", () => {
  const e = moveBy(1, 0, 0);
  e.easing({ tag: 9 });
  assert.ok(e instanceof cc.EaseElasticIn);
  const bz = moveBy(1, 100, 0);
  bz.easing({ tag: 18, param: 0, param2: 0, param3: 1, param4: 1 });
  // The curve (0, 0, 1, 1) at the middle of time is one half.
  assert.near(xs(bz, 3)[2], 50, 1e-4);
});

// --- the decorated object keeps working as its new class -------------------------------

test("a decorated object never runs the old class's natives on the new action", () => {
  const a = moveBy(1, 0, 0);
  const fromBefore = cc.Speed.create(moveBy(1, 0, 0), 1);
  a.repeat(2);
  // The natives check their receiver's class: a Speed native on the repeat
  // is refused instead of running.
  assert.throws(() => fromBefore._getSpeed.call(a), "js_cocos2dx_Speed_getSpeed : Invalid Native Object");
  assert.eq(a.isDone(), false);
  assert.ok(a.clone() instanceof cc.Repeat);
});

test("decorating a running action's object leaves the running action alone", () => {
  const { node } = stage();
  const a = moveBy(1, 100, 0);
  node.runAction(a);
  step(2);
  a.repeat(3);
  step(4);
  assert.eq(node.getPositionX(), 100, "the move ran to its end; the repeat was never run");
  assert.eq(node.getNumberOfRunningActions(), 0);
});
