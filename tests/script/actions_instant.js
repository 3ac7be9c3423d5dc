// Instant actions and the value actions (ActionTween, ActionFloat), run
// through frames of 0.25 s.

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

function runOnce(node, action) {
  node.runAction(action);
  step(1);
  assert.eq(node.getNumberOfRunningActions(), 0, "an instant action is done at its first step");
}

// --- visibility, place, flips --------------------------------------------------------

test("Show, Hide and ToggleVisibility set the node's visibility", () => {
  const { node } = stage();
  runOnce(node, cc.Hide.create());
  assert.eq(node.isVisible(), false);
  runOnce(node, cc.Show.create());
  assert.eq(node.isVisible(), true);
  runOnce(node, cc.ToggleVisibility.create());
  assert.eq(node.isVisible(), false);
  runOnce(node, new cc.ToggleVisibility());
  assert.eq(node.isVisible(), true);
  assert.ok(cc.Hide.create().reverse() instanceof cc.Show);
});

test("the visibility family's tables", () => {
  assert.throws(() => cc.Show.create(1), "js_cocos2dx_Show_create : wrong number of arguments");
  assert.eq(cc.ToggleVisibility.prototype.ctor, cc.Action.prototype.ctor);
  assert.eq(cc.RemoveSelf.prototype.ctor, cc.Action.prototype.ctor);
  assert.ok(cc.ToggleVisibility.extend === undefined || cc.ToggleVisibility.extend === cc.Action.extend);
  assert.eq(Object.prototype.hasOwnProperty.call(cc.ToggleVisibility, "extend"), false);
  assert.eq(Object.prototype.hasOwnProperty.call(cc.RemoveSelf, "extend"), false);
  assert.eq(Object.prototype.hasOwnProperty.call(cc.Show, "extend"), true);
});

test("Place puts the node at its position; its position reads through ToNumber", () => {
  const { node } = stage();
  runOnce(node, cc.Place.create({ x: "3", y: 4 }));
  assert.eq([node.getPositionX(), node.getPositionY()], [3, 4]);
  assert.throws(() => cc.Place.create({ x: 1 }), "js_cocos2dx_Place_create : Error processing arguments");
  const p = new cc.Place();
  assert.eq(p.initWithPosition({ x: 7, y: 8 }), true);
  runOnce(node, p);
  assert.eq([node.getPositionX(), node.getPositionY()], [7, 8]);
});

test("FlipX and FlipY flip a sprite and leave other nodes alone", () => {
  const { scene, node } = stage();
  const sprite = new cc.Sprite();
  scene.addChild(sprite);
  assert.throws(() => cc.FlipX.create(), "js_cocos2dx_FlipX_create : wrong number of arguments");
  runOnce(sprite, cc.FlipX.create(true));
  runOnce(sprite, cc.FlipY.create(""));
  runOnce(node, cc.FlipX.create(true));  // not a sprite: nothing happens
  const back = cc.FlipX.create(true).reverse();
  assert.ok(back instanceof cc.FlipX);
  const f = new cc.FlipY();
  assert.eq(f.initWithFlipY(1), true);
  runOnce(sprite, f);
});

// --- RemoveSelf --------------------------------------------------------------------------

test("RemoveSelf removes its node with clean-up by default, without when told", () => {
  const { scene } = stage();
  const a = new cc.Node(), b = new cc.Node();
  scene.addChild(a);
  scene.addChild(b);
  const keepsRunning = testActions.moveBy(10, 0, 0);
  b.runAction(keepsRunning);
  a.runAction(cc.RemoveSelf.create());
  b.runAction(cc.RemoveSelf.create(0));
  step(1);
  assert.eq(a.getParent(), null);
  assert.eq(b.getParent(), null);
  assert.eq(b.getNumberOfRunningActions(), 1, "no clean-up: b's other action is still there");
  assert.throws(() => cc.RemoveSelf.create(true, 1), "js_cocos2dx_RemoveSelf_create : wrong number of arguments");
  assert.eq(new cc.RemoveSelf().init(false), true);
});

// --- call-function actions ---------------------------------------------------------------

test("CallFunc.create calls back with this = target and (node, data)", () => {
  const { node } = stage();
  const target = { name: "t" };
  const calls = [];
  runOnce(node, cc.CallFunc.create(function (n, d) { calls.push([this, n, d]); }, target, 7));
  assert.eq(calls.length, 1);
  assert.ok(calls[0][0] === target && calls[0][1] === node);
  assert.eq(calls[0][2], 7);
  runOnce(node, cc.CallFunc.create(function (n, d) { calls.push([this, n, d]); }));
  assert.eq(calls[1][2], null, "no data: null");
  assert.ok(calls[1][1] === node);
});

test("CallFunc objects: class names, counts, initWithFunction", () => {
  const { node } = stage();
  const a = cc.CallFunc.create(() => {});
  assert.eq(a._className, "CallFuncN");
  assert.ok(a instanceof cc._CallFunc);
  assert.eq(new cc._CallFunc()._className, "CallFunc");
  assert.throws(() => cc.CallFunc.create(), "js_callFunc: Invalid number of arguments");
  assert.throws(() => cc.CallFunc.create(1, 2, 3, 4), "js_callFunc: Invalid number of arguments");
  const b = new cc.CallFunc();
  assert.throws(() => b.initWithFunction(), "Invalid number of arguments");
  assert.throws(() => cc.CallFunc.prototype.initWithFunction.call({}, () => {}), "Invalid Native Object");
  const seen = [];
  assert.eq(b.initWithFunction(function (n, d) { seen.push([this, n, d]); }, null, "x"), undefined);
  runOnce(node, b);
  assert.ok(seen[0][1] === node);
  assert.eq(seen[0][2], "x");
});

test("execute runs the callback with the node the action runs on", () => {
  const { node } = stage();
  const seen = [];
  const a = cc.CallFunc.create((n) => seen.push(n));
  a.startWithTarget(node);
  a.execute();
  const b = new cc.CallFunc();
  b.initWithFunction((n) => seen.push(n));
  b.startWithTarget(node);
  b.execute();
  assert.ok(seen[0] === node && seen[1] === node, "execute passes the action's node");
  new cc._CallFunc().execute();  // no callback: nothing happens
});

test("a throwing callback does not stop the sequence and reports nothing", () => {
  const { node } = stage();
  const log = [];
  node.runAction(cc.Sequence.create(cc.CallFunc.create(() => { throw new Error("x"); }), cc.CallFunc.create(() => log.push(1))));
  const r = harness.call(() => step(1));
  assert.eq(r.status, "ok");
  assert.eq(log, [1]);
});

test("a callback keeps working after its action's script object was collected", () => {
  const { node } = stage();
  const log = [];
  (function () {
    node.runAction(cc.Sequence.create(cc.DelayTime.create(0.5), cc.CallFunc.create((n, d) => log.push(d), null, { v: 3 })));
  })();
  harness.gc(true);
  step(4);
  assert.eq(log.length, 1);
  assert.eq(log[0].v, 3);
});

test("a callback can re-initialise its own action while it runs", () => {
  const { node } = stage();
  const log = [];
  const a = new cc.CallFunc();
  a.initWithFunction(() => {
    log.push("first");
    a.initWithFunction(() => log.push("second"));
  });
  runOnce(node, a);
  runOnce(node, a);
  assert.eq(log, ["first", "second"]);
});

// --- ActionFloat ---------------------------------------------------------------------------

test("ActionFloat.create hands every value to its callback, this = the class", () => {
  const { node } = stage();
  const values = [];
  let self;
  node.runAction(cc.ActionFloat.create(1, 0, 100, function (v) { values.push(v); self = this; }));
  step(6);
  assert.eq(values, [0, 25, 50, 75, 100]);
  assert.eq(self, cc.ActionFloat);
});

test("initWithDuration calls back with this = the action", () => {
  const { node } = stage();
  const a = new cc.ActionFloat();
  const seen = [];
  assert.eq(a.initWithDuration(0.5, 10, 20, function (v) { seen.push([this, v]); }), true);
  node.runAction(a);
  step(3);
  assert.eq(seen.map((e) => e[1]), [10, 15, 20]);
  assert.ok(seen.every((e) => e[0] === a));
  assert.throws(() => a.initWithDuration(1, 2, 3), "js_cocos2dx_ActionFloat_initWithDuration : wrong number of arguments: 3, was expecting 4");
  assert.throws(() => a.initWithDuration(NaN, 2, 3, null), "js_cocos2dx_ActionFloat_initWithDuration : Error processing arguments");
});

test("ActionFloat callbacks that are not functions are empty; counts and NaN fail", () => {
  const { node } = stage();
  for (const cb of [null, 5, undefined, {}]) {
    const a = cc.ActionFloat.create(0.25, 0, 1, cb);
    assert.ok(a instanceof cc.ActionFloat);
    node.runAction(a);
  }
  step(3);
  assert.throws(() => cc.ActionFloat.create(2, 0, 100), "js_cocos2dx_ActionFloat_create : wrong number of arguments");
  let called = false;
  assert.throws(() => cc.ActionFloat.create(NaN, 0, 100, () => (called = true)), "js_cocos2dx_ActionFloat_create : Error processing arguments");
  assert.eq(called, false);
});

test("a callback that throws every time is reported every time and the action runs to its end", () => {
  const { node } = stage();
  let calls = 0;
  const a = cc.ActionFloat.create(0.5, 0, 1, () => {
    calls++;
    throw new Error("bad value");
  });
  node.runAction(a);
  const r = harness.call(() => step(4));
  assert.eq(r.status, "ok");
  assert.eq(calls, 3);
  assert.eq(a.isDone(), true);
});

test("the create callback lives as long as its action, not its class object", () => {
  const { node } = stage();
  const values = [];
  (function () {
    node.runAction(cc.ActionFloat.create(0.5, 1, 2, (v) => values.push(v)));
  })();
  harness.gc(true);
  step(4);
  assert.eq(values, [1, 1.5, 2]);
});

// --- ActionTween ---------------------------------------------------------------------------

test("ActionTween: refusing constructor, create and initWithDuration forms", () => {
  const r = harness.call(() => new cc.ActionTween());
  assert.eq(r.status, "threw");
  assert.eq(r.message, "Constructor for the requested class is not available, please refer to the API reference.");
  const t = cc.ActionTween.create(1, 5, 0, 1);
  assert.ok(t instanceof cc.ActionTween);
  assert.eq(t.getDuration(), 1);
  assert.throws(() => cc.ActionTween.create(1, {}, 0, 1), "js_cocos2dx_ActionTween_create : Error processing arguments");
  assert.eq(t.initWithDuration(2, "opacity", 0, 255), true);
  assert.eq(t.getDuration(), 2);
  assert.throws(() => t.initWithDuration(2, [], 0, 1), "js_cocos2dx_ActionTween_initWithDuration : Error processing arguments");
  const { node } = stage();
  node.runAction(t);  // a node that takes no tweens is left alone
  step(10);
  assert.eq(node.getNumberOfRunningActions(), 0);
});
