// Easing actions: the 34 curves against their formulas, the four bases,
// the forms of create and the accessors with their messages, and eases
// running real moves through frames (reversed and cloned too).

// Frames of 0.25 s (the prelude's `actionFrames`): a 1 s action is sampled at
// t = 0, 0.25, 0.5, 0.75, 1.
const step = actionFrames.step;
const stage = () => actionFrames.stage();
const moveBy = (d, x, y) => testActions.moveBy(d, x, y);

// --- the curves ----------------------------------------------------------------------

// Each curve written out on its own (not from a shared in/out helper), so a
// wrong half of an in-out curve shows.
const PI = Math.PI;
const BACK = 1.70158;
function bounceOut(t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}
function elasticIn(t, p) {
  if (t === 0 || t === 1) return t;
  const u = t - 1;
  return -Math.pow(2, 10 * u) * Math.sin(((u - p / 4) * 2 * PI) / p);
}
function elasticOut(t, p) {
  if (t === 0 || t === 1) return t;
  return Math.pow(2, -10 * t) * Math.sin(((t - p / 4) * 2 * PI) / p) + 1;
}
function elasticInOut(t, p) {
  if (t === 0 || t === 1) return t;
  const u = 2 * t - 1;
  const wave = Math.sin(((u - p / 4) * 2 * PI) / p);
  return u < 0 ? -0.5 * Math.pow(2, 10 * u) * wave : 0.5 * Math.pow(2, -10 * u) * wave + 1;
}
// In-out curves of the polynomial kind: 2^(n-1) t^n, then mirrored.
const polyInOut = (n) => (t) => (t < 0.5 ? Math.pow(2, n - 1) * Math.pow(t, n) : 1 - Math.pow(2 - 2 * t, n) / 2);

const CURVES = [
  ["EaseSineIn", (t) => 1 - Math.cos((t * PI) / 2)],
  ["EaseSineOut", (t) => Math.sin((t * PI) / 2)],
  ["EaseSineInOut", (t) => -0.5 * (Math.cos(PI * t) - 1)],
  ["EaseExponentialIn", (t) => (t === 0 ? 0 : Math.pow(2, 10 * (t - 1)))],
  ["EaseExponentialOut", (t) => (t === 1 ? 1 : 1 - Math.pow(2, -10 * t))],
  ["EaseExponentialInOut", (t) =>
    t === 0 || t === 1 ? t : t < 0.5 ? 0.5 * Math.pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - Math.pow(2, -10 * (2 * t - 1)))],
  ["EaseElasticIn", (t) => elasticIn(t, 0.3)],
  ["EaseElasticOut", (t) => elasticOut(t, 0.3)],
  ["EaseElasticInOut", (t) => elasticInOut(t, 0.3)],
  ["EaseElasticIn", (t) => elasticIn(t, 0.45), [0.45]],
  ["EaseElasticOut", (t) => elasticOut(t, 0.6), [0.6]],
  ["EaseElasticInOut", (t) => elasticInOut(t, 0.45), [0.45]],
  ["EaseBounceIn", (t) => 1 - bounceOut(1 - t)],
  ["EaseBounceOut", bounceOut],
  ["EaseBounceInOut", (t) => (t < 0.5 ? 0.5 * (1 - bounceOut(1 - 2 * t)) : 0.5 * bounceOut(2 * t - 1) + 0.5)],
  ["EaseBackIn", (t) => t * t * ((BACK + 1) * t - BACK)],
  ["EaseBackOut", (t) => (t - 1) * (t - 1) * ((BACK + 1) * (t - 1) + BACK) + 1],
  ["EaseBackInOut", (t) => {
    const s = BACK * 1.525;
    let v = 2 * t;
    if (v < 1) return 0.5 * v * v * ((s + 1) * v - s);
    v -= 2;
    return 0.5 * (v * v * ((s + 1) * v + s) + 2);
  }],
  ["EaseCircleActionIn", (t) => 1 - Math.sqrt(1 - t * t)],
  ["EaseCircleActionOut", (t) => Math.sqrt(1 - (t - 1) * (t - 1))],
  ["EaseCircleActionInOut", (t) =>
    t < 0.5 ? -0.5 * (Math.sqrt(1 - 4 * t * t) - 1) : 0.5 * (Math.sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1)],
  ["EaseCubicActionIn", (t) => t * t * t],
  ["EaseCubicActionOut", (t) => Math.pow(t - 1, 3) + 1],
  ["EaseCubicActionInOut", polyInOut(3)],
  ["EaseQuadraticActionIn", (t) => t * t],
  ["EaseQuadraticActionOut", (t) => -t * (t - 2)],
  ["EaseQuadraticActionInOut", polyInOut(2)],
  ["EaseQuarticActionIn", (t) => Math.pow(t, 4)],
  ["EaseQuarticActionOut", (t) => 1 - Math.pow(t - 1, 4)],
  ["EaseQuarticActionInOut", polyInOut(4)],
  ["EaseQuinticActionIn", (t) => Math.pow(t, 5)],
  ["EaseQuinticActionOut", (t) => Math.pow(t - 1, 5) + 1],
  ["EaseQuinticActionInOut", polyInOut(5)],
  ["EaseIn", (t) => Math.pow(t, 2.5), [2.5]],
  ["EaseOut", (t) => Math.pow(t, 1 / 3), [3]],
  ["EaseInOut", (t) => (t < 0.5 ? 0.5 * Math.pow(2 * t, 2) : 1 - 0.5 * Math.pow(2 - 2 * t, 2)), [2]],
  ["EaseInOut", (t) => (t < 0.5 ? 0.5 * Math.pow(2 * t, 3.5) : 1 - 0.5 * Math.pow(2 - 2 * t, 3.5)), [3.5]],
  ["EaseBezierAction", (t) =>
    Math.pow(1 - t, 3) * 0 + 3 * t * (1 - t) * (1 - t) * 0.9 + 3 * t * t * (1 - t) * 0.1 + t * t * t * 1],
  ["EaseBezierAction", (t) =>
    Math.pow(1 - t, 3) * 0.5 + 3 * t * (1 - t) * (1 - t) * -1 + 3 * t * t * (1 - t) * 2 + t * t * t * 0.25],
];
const BEZIER = [[0, 0.9, 0.1, 1], [0.5, -1, 2, 0.25]];
const TIMES = [0, 0.05, 0.1, 0.2, 0.25, 0.3, 0.45, 0.5, 0.55, 0.7, 0.75, 0.8, 0.95, 1];

// The ease of a class around a float action from 0 to 1: its value at time
// t is the curve at t.
function easedFloat(name, params, bezier) {
  let value = NaN;
  const inner = cc.ActionFloat.create(1, 0, 1, (v) => (value = v));
  const ease = cc[name].create(inner, ...params);
  if (bezier) ease.setBezierParamer(...bezier);
  ease.startWithTarget(new cc.Node());
  return (t) => {
    value = NaN;
    ease.update(t);
    return value;
  };
}

{
  let bezierIndex = 0;
  const seen = new Set();
  for (const [name, formula, params = []] of CURVES) {
    seen.add(name);
    const bezier = name === "EaseBezierAction" ? BEZIER[bezierIndex++] : null;
    const label = `${name}(${params.concat(bezier || []).join(", ")})`;
    test(`curve ${label} follows its formula`, () => {
      const at = easedFloat(name, params, bezier);
      for (const t of TIMES) assert.near(at(t), formula(t), 2e-6, `${label} at ${t}`);
    });
  }
  test("the table covers the 34 curves", () => assert.eq(seen.size, 34));
}

test("curves start at 0 and end at 1 (the Bezier curve at its end values)", () => {
  for (const [name, , params = []] of CURVES) {
    if (name === "EaseBezierAction") continue;
    const at = easedFloat(name, params, null);
    assert.near(at(0), 0, 1e-6, name);
    assert.near(at(1), 1, 1e-6, name);
  }
});

// --- eases around real moves through frames ------------------------------------------

// The x positions after each of `count` frames of `action` on a fresh node.
const xs = (action, count) => actionFrames.trace(stage(), action, count, (node) => node.getPositionX());

test("an ease moves its node along the curve, frame by frame", () => {
  // 1 s move of 100 px: the frames sample t = 0, 0.25, 0.5, 0.75, 1.
  const cubic = (t) => 100 * t * t * t;
  assert.near(xs(cc.EaseCubicActionIn.create(moveBy(1, 100, 0)), 5), [0, 0.25, 0.5, 0.75, 1].map(cubic), 1e-3);
  const out = (t) => 100 * bounceOut(t);
  assert.near(xs(cc.EaseBounceOut.create(moveBy(1, 100, 0)), 5), [0, 0.25, 0.5, 0.75, 1].map(out), 1e-3);
  const back = [0, 0.25, 0.5, 0.75, 1].map((t) => 100 * t * t * ((BACK + 1) * t - BACK));
  const path = xs(cc.EaseBackIn.create(moveBy(1, 100, 0)), 5);
  assert.near(path, back, 1e-3);
  assert.ok(path[1] < 0, "back-in first pulls back");
});

test("an ease lasts as long as its inner action and ends done", () => {
  const node = stage();
  const ease = cc.EaseSineOut.create(moveBy(2, 80, 0));
  assert.eq(ease.getDuration(), 2);
  node.runAction(ease);
  step(8);
  assert.ok(!ease.isDone());
  assert.eq(node.getNumberOfRunningActions(), 1);
  step(1);
  assert.ok(ease.isDone());
  assert.eq(node.getNumberOfRunningActions(), 0);
  assert.near(node.getPositionX(), 80, 1e-4);
});

test("reverse: the opposite curve around the reversed move", () => {
  for (const [name, opposite] of [
    ["EaseSineIn", "EaseSineOut"], ["EaseExponentialOut", "EaseExponentialIn"], ["EaseBounceIn", "EaseBounceOut"],
    ["EaseElasticIn", "EaseElasticOut"], ["EaseQuarticActionInOut", "EaseQuarticActionInOut"],
    ["EaseBackOut", "EaseBackIn"], ["EaseCircleActionIn", "EaseCircleActionOut"],
  ]) {
    const ease = cc[name].create(moveBy(1, 100, 0));
    const back = ease.reverse();
    assert.ok(back instanceof cc[opposite], `${name} reversed is ${opposite}`);
    assert.ok(back.getInnerAction() instanceof cc.MoveBy);
    const expected = xs(cc[opposite].create(moveBy(1, -100, 0)), 5);
    assert.near(xs(back, 5), expected, 1e-3, name);
    assert.near(expected[4], -100, 1e-3);
  }
  const rate = cc.EaseIn.create(moveBy(1, 100, 0), 3).reverse();
  assert.ok(rate instanceof cc.EaseOut);
  assert.near(rate.getRate(), 3, 0);
  assert.near(xs(rate, 5), [0, 0.25, 0.5, 0.75, 1].map((t) => -100 * Math.pow(t, 1 / 3)), 1e-3);
  const bezier = cc.EaseBezierAction.create(moveBy(1, 100, 0));
  bezier.setBezierParamer(0, 0.2, 0.7, 1);
  // Played backwards in time: 1 - B(1 - t), so no jump at its start.
  const curve = (t) => 3 * t * (1 - t) * (1 - t) * 0.2 + 3 * t * t * (1 - t) * 0.7 + t * t * t;
  const path = xs(bezier.reverse(), 5);
  assert.near(path, [0, 0.25, 0.5, 0.75, 1].map((t) => -100 * (1 - curve(1 - t))), 1e-3);
  assert.near(path[0], 0, 1e-6);
});

test("clone: the same curve and parameters around a copy of the move", () => {
  const elastic = cc.EaseElasticOut.create(moveBy(1, 100, 0), 0.45);
  const copy = elastic.clone();
  assert.ok(copy instanceof cc.EaseElasticOut && copy !== elastic);
  assert.near(copy.getPeriod(), 0.45, 1e-7);
  assert.ok(copy.getInnerAction() !== elastic.getInnerAction());
  assert.near(xs(copy, 5), xs(elastic, 5), 1e-4);
  const bezier = cc.EaseBezierAction.create(moveBy(1, 100, 0));
  bezier.setBezierParamer(0, 0.9, 0.1, 1);
  assert.near(xs(bezier.clone(), 5), [0, 0.25, 0.5, 0.75, 1].map((t) =>
    100 * (3 * t * (1 - t) * (1 - t) * 0.9 + 3 * t * t * (1 - t) * 0.1 + t * t * t)), 1e-3);
  const rate = cc.EaseInOut.create(moveBy(1, 100, 0), 3).clone();
  assert.ok(rate instanceof cc.EaseInOut);
  assert.near(rate.getRate(), 3, 0);
});

test("eases go in sequences and repeats like any interval action", () => {
  const seq = cc.Sequence.create(cc.EaseQuadraticActionIn.create(moveBy(1, 100, 0)), moveBy(1, -100, 0));
  assert.near(xs(seq, 9), [0, 6.25, 25, 56.25, 100, 75, 50, 25, 0], 1e-3);
  const twice = cc.Repeat.create(cc.EaseQuadraticActionOut.create(moveBy(0.5, 10, 0)), 2);
  assert.near(xs(twice, 5), [0, 7.5, 10, 17.5, 20], 1e-3);
  const nested = cc.EaseSineInOut.create(cc.EaseSineInOut.create(moveBy(1, 100, 0)));
  const once = (t) => -0.5 * (Math.cos(PI * t) - 1);
  assert.near(xs(nested, 5), [0, 0.25, 0.5, 0.75, 1].map((t) => 100 * once(once(t))), 1e-3);
});

// --- create: the three forms and their messages --------------------------------------

const PLAIN = CURVES.map(([n]) => n).filter((n) =>
  !["EaseIn", "EaseOut", "EaseInOut", "EaseElasticIn", "EaseElasticOut", "EaseElasticInOut"].includes(n));

test("plain create: one action; null gives null; other values fail", () => {
  for (const name of new Set(PLAIN)) {
    const cls = cc[name];
    const e = cls.create(moveBy(1, 1, 1));
    assert.ok(e instanceof cls && e instanceof cc.ActionEase && e instanceof cc.ActionInterval, name);
    assert.eq(e._className, name);
    assert.eq(cls.create.length, 1);
    assert.eq(cls.create(null), null, name);
    const n = `js_cocos2dx_${name}_create`;
    assert.throws(() => cls.create(), `${n} : wrong number of arguments`);
    assert.throws(() => cls.create(moveBy(1, 1, 1), 2), `${n} : wrong number of arguments`);
    assert.throws(() => cls.create(5), `${n} : Error processing arguments`);
    assert.throws(() => cls.create(undefined), `${n} : Error processing arguments`);
    assert.throws(() => cls.create({}), "Invalid Native Object");
  }
});

test("the wrong count of create is raised without log lines; bad arguments are logged", () => {
  const quiet = harness.call(() => cc.EaseSineIn.create());
  assert.eq(quiet.status, "threw");
  assert.eq(quiet.logs.length, 0);
  const loud = harness.call(() => cc.EaseSineIn.create(5));
  assert.eq(loud.status, "threw");
  assert.ok(loud.logs.some((l) => l.includes("js_cocos2dx_EaseSineIn_create : Error processing arguments")));
});

test("rate create: exactly an action and a rate (narrowed, ToNumber)", () => {
  for (const name of ["EaseIn", "EaseOut", "EaseInOut", "EaseRateAction"]) {
    const cls = cc[name];
    const n = `js_cocos2dx_${name}_create`;
    assert.eq(cls.create.length, 2);
    const e = cls.create(moveBy(1, 1, 0), 0.1);
    assert.ok(e instanceof cls);
    assert.eq(e.getRate(), 0.10000000149011612);
    assert.eq(cls.create(moveBy(1, 1, 0), "2").getRate(), 2);
    assert.eq(cls.create(moveBy(1, 1, 0), null).getRate(), 0);
    assert.eq(cls.create(null, 2), null);
    assert.throws(() => cls.create(moveBy(1, 1, 0)), `${n} : wrong number of arguments`);
    assert.throws(() => cls.create(moveBy(1, 1, 0), "fast"), `${n} : Error processing arguments`);
    assert.throws(() => cls.create(moveBy(1, 1, 0), undefined), `${n} : Error processing arguments`);
    assert.throws(() => cls.create(7, 2), `${n} : Error processing arguments`);
    assert.throws(() => cls.create({}, 2), "Invalid Native Object");
  }
  // The base rate ease plays its action unchanged.
  assert.near(xs(cc.EaseRateAction.create(moveBy(1, 100, 0), 5), 3), [0, 25, 50], 1e-4);
});

test("elastic create: the default period or a given one; every failed form is a count error", () => {
  for (const name of ["EaseElasticIn", "EaseElasticOut", "EaseElasticInOut"]) {
    const cls = cc[name];
    const n = `js_cocos2dx_${name}_create : wrong number of arguments`;
    assert.eq(cls.create.length, 1);
    assert.eq(cls.create(moveBy(1, 1, 0)).getPeriod(), 0.30000001192092896);
    assert.eq(cls.create(moveBy(1, 1, 0), 0.45).getPeriod(), Math.fround(0.45));
    assert.eq(cls.create(null), null);
    assert.eq(cls.create(null, 0.5), null);
    for (const args of [[moveBy(1, 1, 0), NaN], [moveBy(1, 1, 0), undefined], [5], ["x", 0.3], [], [moveBy(1, 1, 0), 1, 2]]) {
      const r = harness.call(() => cls.create(...args));
      assert.eq(r.status, "threw");
      assert.eq(r.message, n);
      assert.eq(r.logs.length, 0, "unlogged");
    }
    assert.throws(() => cls.create({}), "Invalid Native Object");
    assert.throws(() => cls.create({}, 0.3), "Invalid Native Object");
  }
});

test("create results: the class of the curve, a new object each time", () => {
  const a = moveBy(1, 1, 0);
  const one = cc.EaseElasticIn.create(a);
  const two = cc.EaseElasticIn.create(a);
  assert.ok(one !== two);
  assert.ok(one.getInnerAction() === a && two.getInnerAction() === a);
});

test("every concrete ease constructs, has ctor and extend, and runs ctor on a subclass", () => {
  const names = new Set(CURVES.map(([n]) => n));
  assert.eq(names.size, 34);
  for (const name of names) {
    const cls = cc[name];
    const made = new cls();
    assert.ok(made instanceof cls && made.getInnerAction() === null, name);
    assert.eq(typeof cls.extend, "function", name);
    assert.ok(Object.prototype.hasOwnProperty.call(cls.prototype, "ctor"), name);
    const Sub = cls.extend({});
    const sub = new Sub();
    assert.ok(sub instanceof cls && __isObjectValid(sub), name);
    assert.eq(sub._className, name);
  }
});

// --- the bases -------------------------------------------------------------------------

test("the four bases cannot be constructed and have no create of their own", () => {
  for (const name of ["ActionEase", "EaseRateAction", "EaseElastic", "EaseBounce"]) {
    assert.stops(() => new cc[name](), name);
    assert.eq(cc[name].extend, undefined, name);
    assert.ok(!Object.prototype.hasOwnProperty.call(cc[name].prototype, "ctor"), name);
  }
  assert.eq(cc.EaseBounce.create, undefined);
  assert.eq(cc.ActionEase.create, undefined);
  assert.eq(cc.EaseElastic.create, undefined);
  assert.eq(typeof cc.EaseRateAction.create, "function");
  assert.ok(cc.EaseBounceIn.prototype instanceof cc.EaseBounce);
  assert.ok(cc.EaseElasticOut.prototype instanceof cc.EaseElastic);
  assert.ok(cc.EaseInOut.prototype instanceof cc.EaseRateAction);
  assert.ok(cc.EaseBounce.prototype instanceof cc.ActionEase);
  assert.ok(cc.ActionEase.prototype instanceof cc.ActionInterval);
});

test("the accessors of the bases and their messages", () => {
  const rate = cc.EaseIn.create(moveBy(1, 1, 0), 2);
  rate.setRate(0.1);
  assert.eq(rate.getRate(), 0.10000000149011612);
  assert.throws(() => rate.setRate("slow"), "js_cocos2dx_EaseRateAction_setRate : Error processing arguments");
  assert.eq(rate.getRate(), 0.10000000149011612);
  assert.throws(() => rate.getRate(1),
    "js_cocos2dx_EaseRateAction_getRate : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => cc.EaseRateAction.prototype.getRate.call({}),
    "js_cocos2dx_EaseRateAction_getRate : Invalid Native Object");
  const elastic = cc.EaseElasticIn.create(moveBy(1, 1, 0));
  elastic.setPeriod(0.5);
  assert.eq(elastic.getPeriod(), 0.5);
  assert.throws(() => elastic.setPeriod(), "js_cocos2dx_EaseElastic_setPeriod : wrong number of arguments: 0, was expecting 1");
  const bezier = cc.EaseBezierAction.create(moveBy(1, 1, 0));
  assert.eq(cc.EaseBezierAction.prototype.setBezierParamer.length, 4);
  assert.throws(() => bezier.setBezierParamer(0, 0.5, 1),
    "js_cocos2dx_EaseBezierAction_setBezierParamer : wrong number of arguments: 3, was expecting 4");
  bezier.setBezierParamer(0, 0, 1, 1);
  assert.throws(() => bezier.setBezierParamer(0, NaN, 1, 1),
    "js_cocos2dx_EaseBezierAction_setBezierParamer : Error processing arguments");
  bezier.startWithTarget(stage());
  bezier.update(0.5);
  // Still 0, 0, 1, 1: halfway is halfway.
  assert.near(bezier.getTarget().getPositionX(), 0.5, 1e-6);
});

test("initWithAction of the bases: counts, conversions and the engine's answer", () => {
  const sine = new cc.EaseSineIn();
  assert.eq(sine.initWithAction(moveBy(2, 1, 0)), true);
  assert.eq(sine.getDuration(), 2);
  assert.eq(sine.initWithAction(null), false);
  assert.ok(sine.getInnerAction() instanceof cc.MoveBy, "a refused init keeps the inner action");
  assert.throws(() => sine.initWithAction(), "js_cocos2dx_ActionEase_initWithAction : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => sine.initWithAction(3), "js_cocos2dx_ActionEase_initWithAction : Error processing arguments");
  assert.throws(() => sine.initWithAction({}), "Invalid Native Object");
  assert.eq(sine.initWithAction(sine), false, "an ease never goes inside itself");

  const rate = new cc.EaseIn();
  assert.eq(rate.initWithAction(moveBy(1, 1, 0), 4), true);
  assert.eq(rate.getRate(), 4);
  assert.throws(() => rate.initWithAction(moveBy(1, 1, 0)),
    "js_cocos2dx_EaseRateAction_initWithAction : wrong number of arguments: 1, was expecting 2");

  const elastic = new cc.EaseElasticOut();
  assert.eq(elastic.initWithAction(moveBy(1, 1, 0)), true);
  assert.eq(elastic.getPeriod(), 0.30000001192092896);
  assert.eq(elastic.initWithAction(moveBy(1, 1, 0), 0.5), true);
  assert.eq(elastic.getPeriod(), 0.5);
  assert.throws(() => elastic.initWithAction(moveBy(1, 1, 0), 0.5, 1),
    "js_cocos2dx_EaseElastic_initWithAction : wrong number of arguments: 3, was expecting 1");
  assert.throws(() => elastic.initWithAction(moveBy(1, 1, 0), NaN),
    "js_cocos2dx_EaseElastic_initWithAction : Error processing arguments");
});

// --- construction and eases without an inner action -----------------------------------

test("new and ctor make eases with no inner action; _ctor receives the arguments", () => {
  const e = new cc.EaseSineIn(moveBy(1, 1, 0));
  assert.eq(e.getInnerAction(), null);
  assert.eq(e._className, "EaseSineIn");
  let got = null;
  const Sub = cc.EaseQuadraticActionIn.extend({
    _ctor(action) {
      got = action;
      this.initWithAction(action);
    },
  });
  const move = moveBy(1, 50, 0);
  const s = new Sub(move);
  assert.ok(got === move);
  assert.ok(s.getInnerAction() === move);
  assert.ok(s instanceof cc.EaseQuadraticActionIn);
  assert.near(xs(s, 3), [0, 3.125, 12.5], 1e-4);
  assert.eq(cc.EaseSineIn.prototype.ctor.length, 0);
});

test("an ease without an inner action runs as nothing and refuses what needs one", () => {
  for (const name of ["EaseSineIn", "EaseElasticIn", "EaseIn", "EaseBezierAction", "EaseBounceOut"]) {
    const e = new cc[name]();
    assert.eq(e.getInnerAction(), null);
    assert.eq(e.clone(), null, name);
    assert.eq(e.reverse(), null, name);
    const node = stage();
    node.setPosition(5, 6);
    node.runAction(e);
    step(3);
    assert.eq(node.getPositionX(), 5);
    assert.eq(node.getNumberOfRunningActions(), 0);
    e.startWithTarget(node);
    e.update(0.5);
    e.stop();
  }
});

test("easing() and the classes build the same engine curves", () => {
  const viaHelper = moveBy(1, 100, 0).easing({ tag: 10, param: 0.45 });
  const viaClass = cc.EaseElasticOut.create(moveBy(1, 100, 0), 0.45);
  assert.ok(viaHelper instanceof cc.EaseElasticOut);
  assert.near(xs(viaHelper, 5), xs(viaClass, 5), 1e-4);
});
