// Composite and control actions: sequences, spawns, repeats, speed, reversed
// time, delays, targeted actions and follow, run through frames.
//
// Frames are 0.25 s (exact in single precision); an interval action's first
// step starts its clock at time 0.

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
const pos = (node) => [node.getPositionX(), node.getPositionY()];

// Runs `action` on `node` and records [x, y] after each of `frames` frames.
function trace(node, action, frames) {
  node.runAction(action);
  const out = [];
  for (let i = 0; i < frames; i++) {
    step(1);
    out.push(pos(node));
  }
  return out;
}

// A call-function action that appends `label` to `log` with the node's x.
const mark = (log, label) => cc.CallFunc.create((n) => log.push([label, n.getPositionX()]));

// --- Sequence ---------------------------------------------------------------------

test("a sequence splits its time between its actions, callbacks in order", () => {
  const { node } = stage();
  const log = [];
  const seq = cc.Sequence.create(moveBy(0.5, 10, 0), mark(log, "a"), moveBy(1, 0, 20), mark(log, "b"));
  assert.eq(seq.getDuration(), 1.5);
  const xs = trace(node, seq, 8);
  assert.near(xs.flat(), [[0, 0], [5, 0], [10, 0], [10, 5], [10, 10], [10, 15], [10, 20], [10, 20]].flat(), 1e-5);
  assert.eq(log, [["a", 10], ["b", 10]]);
  assert.eq(node.getNumberOfRunningActions(), 0);
});

test("varargs and an array build the same sequence; two actions chain directly", () => {
  const { node } = stage();
  const a = trace(node, cc.Sequence.create(moveBy(0.5, 4, 0), moveBy(0.5, 0, 4)), 5);
  node.setPosition(0, 0);
  const b = trace(node, cc.Sequence.create([moveBy(0.5, 4, 0), moveBy(0.5, 0, 4)]), 5);
  assert.eq(a, b);
  const seq = new cc.Sequence();
  assert.eq(seq.initWithTwoActions(moveBy(1, 1, 0), moveBy(2, 0, 1)), true);
  assert.eq(seq.getDuration(), 3);
});

test("a large step runs a skipped first action whole", () => {
  const { node } = stage();
  const log = [];
  node.runAction(cc.Sequence.create(mark(log, "first"), moveBy(0.25, 8, 0), mark(log, "mid"), moveBy(0.25, 0, 8)));
  harness.step(1, 0);
  harness.step(1, 5);
  assert.eq(pos(node), [8, 8]);
  assert.eq(log.map((e) => e[0]), ["first", "mid"]);
});

test("sequence factory and init failures", () => {
  const a = moveBy(1, 1, 0), b = moveBy(1, 0, 1);
  assert.throws(() => cc.Sequence.create(), "wrong number of arguments");
  assert.throws(() => cc.Sequence.create([]), "wrong number of arguments");
  assert.throws(() => cc.Sequence.create(a, null), "Invalid Native Object");
  assert.throws(() => cc.Sequence.create(a, {}), "Invalid Native Object");
  assert.throws(() => cc.Sequence.create(a, new cc.Node()), "Invalid Native Object");
  assert.eq(cc.Sequence.create.length, 0);
  const seq = new cc.Sequence();
  assert.throws(() => seq.init(a), "js_cocos2dx_Sequence_init : Error processing arguments");
  assert.eq(seq.init([]), false);
  assert.eq(seq.init([a, {}, new cc.Node(), b]), true, "elements that are not actions are skipped");
  assert.eq(seq.getDuration(), 2);
  assert.eq(cc.Sequence.create([a]).getDuration(), 1, "one action runs alone");
});

test("a node removed mid-sequence stops the rest of it", () => {
  const { scene, node } = stage();
  const log = [];
  node.runAction(cc.Sequence.create(moveBy(0.5, 10, 0), mark(log, "before"), cc.RemoveSelf.create(), mark(log, "after"), moveBy(1, 10, 0)));
  step(4);
  assert.eq(node.getParent(), null);
  assert.eq(log.map((e) => e[0]), ["before", "after"], "the instant step ran through to its end");
  step(5);
  assert.eq(pos(node), [10, 0], "the move after the removal never ran");
  assert.eq(scene.getChildrenCount(), 1, "only the camera is left");
});

test("a sequence script object that outlives its node reads no dangling target", () => {
  const { scene } = stage();
  let seq;
  (function () {
    const n = new cc.Node();
    scene.addChild(n);
    seq = cc.Sequence.create(moveBy(0.25, 1, 0), cc.RemoveSelf.create());
    n.runAction(seq);
  })();
  step(4);
  harness.gc();
  step(2);
  harness.gc();
  assert.eq(seq.getTarget(), null);
  assert.eq(seq.getOriginalTarget(), null);
});

// --- Spawn --------------------------------------------------------------------------

test("a spawn runs its actions together and lasts as long as the longest", () => {
  const { node } = stage();
  const sp = cc.Spawn.create(moveBy(0.5, 10, 0), moveBy(1, 0, 20));
  assert.eq(sp.getDuration(), 1);
  assert.eq(trace(node, sp, 5), [[0, 0], [5, 5], [10, 10], [10, 15], [10, 20]]);
  assert.eq(cc.Spawn.create([moveBy(2, 0, 0), moveBy(1, 0, 0), moveBy(3, 0, 0)]).getDuration(), 3);
  assert.throws(() => cc.Spawn.create(), "wrong number of arguments");
  const s = new cc.Spawn();
  assert.eq(s.initWithTwoActions(moveBy(1, 0, 0), moveBy(4, 0, 0)), true);
  assert.eq(s.getDuration(), 4);
});

// --- Repeat, RepeatForever -----------------------------------------------------------

test("a repeat plays its action the given number of times", () => {
  const { node } = stage();
  const rep = cc.Repeat.create(moveBy(0.5, 10, 0), 2);
  assert.eq(rep.getDuration(), 1);
  const xs = trace(node, rep, 6).map((p) => p[0]);
  assert.eq(xs, [0, 5, 10, 15, 20, 20]);
  assert.eq(rep.isDone(), true);
});

test("a repeat of an instant action runs it once per repetition", () => {
  const { node } = stage();
  const log = [];
  node.runAction(cc.Repeat.create(mark(log, "tick"), 3));
  step(3);
  assert.eq(log.length, 3);
  const seq = cc.Sequence.create(cc.Repeat.create(mark(log, "r"), 2), moveBy(0.5, 4, 0));
  node.runAction(seq);
  step(4);
  assert.eq(log.filter((e) => e[0] === "r").length, 2);
  assert.eq(node.getPositionX(), 4);
});

for (const [times, expected] of [[2.7, 2], ["3", 3], [1, 1]]) {
  test(`Repeat.create(action, ${JSON.stringify(times)}) repeats ${expected} times`, () => {
    assert.eq(cc.Repeat.create(moveBy(1, 0, 0), times).getDuration(), expected);
  });
}

test("Repeat.create refuses counts below 1; its other failures", () => {
  const a = moveBy(1, 0, 0);
  for (const bad of [0, 0.5, -1, -3]) {
    assert.throws(() => cc.Repeat.create(a, bad), "js_cocos2dx_Repeat_create : Repeat times must be greater than 0");
  }
  assert.throws(() => cc.Repeat.create(a), "js_cocos2dx_Repeat_create : wrong number of arguments");
  assert.throws(() => cc.Repeat.create(a, NaN), "js_cocos2dx_Repeat_create : Error processing arguments");
  assert.throws(() => cc.Repeat.create({}, 2), "Invalid Native Object");
  assert.eq(cc.Repeat.create(null, 2), null, "no action: nothing to repeat");
  const r = new cc.Repeat();
  assert.eq(r.initWithAction(a, 0), false);
  assert.eq(r.initWithAction(a, -1), true, "the init native reads the count as unsigned");
});

test("getInnerAction gives back the script object of the inner action by its own class", () => {
  const inner = moveBy(1, 0, 0);
  const rep = cc.Repeat.create(inner, 2);
  assert.eq(rep.getInnerAction(), inner);
  const other = testActions.moveTo(1, 0, 0);
  rep.setInnerAction(other);
  assert.eq(rep.getInnerAction(), other);
  const forever = cc.RepeatForever.create(inner);
  assert.eq(forever.getInnerAction(), inner);
  assert.ok(new cc.Repeat().getInnerAction() === null);
});

test("a repeat-forever starts its action again, carrying over the time past its end", () => {
  const { node } = stage();
  const f = cc.RepeatForever.create(moveBy(0.5, 10, 0));
  const xs = trace(node, f, 7).map((p) => p[0]);
  assert.eq(xs, [0, 5, 10, 15, 20, 25, 30]);
  assert.eq(f.isDone(), false);
  assert.eq(node.getNumberOfRunningActions(), 1);
  node.stopAction(f);
  assert.eq(cc.RepeatForever.create(null), null);
  assert.eq(new cc.RepeatForever().initWithAction(moveBy(1, 0, 0)), true);
});

// --- Speed, ReverseTime, DelayTime -------------------------------------------------------

test("a speed action plays its action at its rate; the rate reads and writes", () => {
  const { node } = stage();
  const s = cc.Speed.create(moveBy(1, 100, 0), 2);
  assert.eq(s._getSpeed(), 2);
  assert.eq(trace(node, s, 3).map((p) => p[0]), [0, 50, 100]);
  assert.eq(s.isDone(), true);
  s._setSpeed(0.5);
  assert.eq(s._getSpeed(), 0.5);
  assert.eq(cc.Speed.prototype.getSpeed, undefined);
  assert.eq(cc.Speed.prototype.repeat, undefined, "not an interval action");
  assert.throws(() => cc.Speed.create(moveBy(1, 0, 0), NaN), "js_cocos2dx_Speed_create : Error processing arguments");
  assert.throws(() => s._setSpeed(), "js_cocos2dx_Speed_setSpeed : wrong number of arguments: 0, was expecting 1");
  const inner = moveBy(1, 0, 0);
  s.setInnerAction(inner);
  assert.eq(s.getInnerAction(), inner);
});

test("a speed without an inner action does nothing and is done", () => {
  const { node } = stage();
  const s = new cc.Speed();
  node.runAction(s);
  step(2);
  assert.eq(s.isDone(), true);
  assert.eq(s.getInnerAction(), null);
});

test("reverse time plays its action backwards", () => {
  const { node } = stage();
  const r = cc.ReverseTime.create(moveBy(1, 100, 0));
  assert.eq(trace(node, r, 3).map((p) => p[0]), [100, 75, 50]);
  assert.eq(cc.ReverseTime.create(null), null);
});

test("a delay waits for its time; its duration goes through ToNumber", () => {
  const { node } = stage();
  const log = [];
  node.runAction(cc.Sequence.create(cc.DelayTime.create("0.5"), mark(log, "late")));
  step(2);
  assert.eq(log.length, 0);
  step(2);
  assert.eq(log.length, 1);
  assert.eq(cc.DelayTime.create("1.5").getDuration(), 1.5);
});

// --- TargetedAction --------------------------------------------------------------------

test("a targeted action runs its action on the forced target", () => {
  const { scene, node } = stage();
  const other = new cc.Node();
  scene.addChild(other);
  const t = cc.TargetedAction.create(other, moveBy(0.5, 10, 0));
  assert.eq(t.getForcedTarget(), other);
  trace(node, t, 3);
  assert.eq(pos(other), [10, 0]);
  assert.eq(pos(node), [0, 0]);
  t.setForcedTarget(node);
  assert.eq(t.getForcedTarget(), node);
});

test("targeted action failures", () => {
  const a = moveBy(1, 0, 0);
  assert.throws(() => cc.TargetedAction.create(5, a), "js_cocos2dx_TargetedAction_create : Error processing arguments");
  assert.throws(() => cc.TargetedAction.create({}, a), "Invalid Native Object");
  assert.eq(cc.TargetedAction.create(null, a), null, "no target: refused");
  assert.eq(cc.TargetedAction.create(new cc.Node(), null), null, "no action: refused");
  const t = cc.TargetedAction.create(new cc.Node(), a);
  assert.throws(() => t.getForcedTarget(1), "js_cocos2dx_TargetedAction_getForcedTarget : wrong number of arguments");
  assert.eq(new cc.TargetedAction().initWithTarget(new cc.Node(), a), true);
});

// An instant action acts once per start wherever it lies: a targeted action (which
// lasts a moment, so its composites pass on both its first and its last update), a
// spawn or a reversed time hands it every update, and only the first acts. Each row:
// [name, make(call, other), calls heard on the forced target, calls heard on the node].
const onceRows = [
  ["a targeted call alone", (c, o) => cc.TargetedAction.create(o, c()), 1, 0],
  ["alone in a sequence", (c, o) => cc.Sequence.create(cc.TargetedAction.create(o, c())), 1, 0],
  ["between delays in a sequence", (c, o) =>
    cc.Sequence.create(cc.DelayTime.create(0.1), cc.TargetedAction.create(o, c()), cc.DelayTime.create(0.1)), 1, 0],
  ["two in a sequence", (c, o) => cc.Sequence.create(cc.TargetedAction.create(o, c()), cc.TargetedAction.create(o, c())), 2, 0],
  ["alone in a spawn", (c, o) => cc.Spawn.create(cc.TargetedAction.create(o, c())), 1, 0],
  ["in a spawn beside a move", (c, o) => cc.Spawn.create(cc.TargetedAction.create(o, c()), moveBy(0.5, 1, 0)), 1, 0],
  ["repeated 3 times", (c, o) => cc.Repeat.create(cc.TargetedAction.create(o, c()), 3), 3, 0],
  ["repeated 3 times after a delay each", (c, o) =>
    cc.Repeat.create(cc.Sequence.create(cc.DelayTime.create(0.25), cc.TargetedAction.create(o, c())), 3), 3, 0],
  ["reversed", (c, o) => cc.TargetedAction.create(o, c()).reverse(), 1, 0],
  ["cloned", (c, o) => cc.TargetedAction.create(o, c()).clone(), 1, 0],
  ["in reversed time", (c, o) => cc.ReverseTime.create(cc.TargetedAction.create(o, c())), 1, 0],
  ["at a changed speed", (c, o) => cc.Speed.create(cc.TargetedAction.create(o, c()), 2), 1, 0],
  ["targeting a targeted call", (c, o, n) => cc.TargetedAction.create(n, cc.TargetedAction.create(o, c())), 1, 0],
  ["targeting a sequence of two calls", (c, o) => cc.TargetedAction.create(o, cc.Sequence.create(c(), c())), 2, 0],
  ["targeting a spawn of two calls", (c, o) => cc.TargetedAction.create(o, cc.Spawn.create(c(), c())), 2, 0],
  ["a spawn of two calls", (c) => cc.Spawn.create(c(), c()), 0, 2],
  ["a call in reversed time", (c) => cc.ReverseTime.create(c()), 0, 1],
  ["a call repeated 3 times", (c) => cc.Repeat.create(c(), 3), 0, 3],
];
for (const [name, make, onOther, onNode] of onceRows) {
  for (const dt of [DT, 1 / 60]) {
    test(`an instant action runs once: ${name} (frames of ${dt.toFixed(3)} s)`, () => {
      const { scene, node } = stage();
      const other = new cc.Node();
      scene.addChild(other);
      const heard = [];
      node.runAction(make(() => cc.CallFunc.create((n) => heard.push(n)), other, node));
      harness.step(Math.ceil(2 / dt), dt);
      assert.eq(node.getNumberOfRunningActions(), 0, "finished");
      assert.eq([heard.filter((n) => n === other).length, heard.filter((n) => n === node).length], [onOther, onNode]);
      harness.step(4, dt);
      assert.eq(heard.length, onOther + onNode, "nothing after it ends");
    });
  }
}

// --- Follow ------------------------------------------------------------------------------

test("follow keeps the followed node in the middle of the screen", () => {
  const { scene, node } = stage();
  const hero = new cc.Node();
  node.addChild(hero);
  hero.setPosition(100, 40);
  const size = director.getWinSize();
  const f = cc.Follow.create(hero);
  assert.eq(f.isBoundarySet(), false, "the one-argument form passes the zero rectangle");
  node.runAction(f);
  step(1);
  assert.eq(pos(node), [size.width / 2 - 100, size.height / 2 - 40]);
  hero.setPosition(300, 40);
  step(1);
  assert.eq(pos(node), [size.width / 2 - 300, size.height / 2 - 40]);
  node.removeChild(hero);
  step(1);
  assert.eq(node.getNumberOfRunningActions(), 0, "done when the followed node leaves the stage");
});

test("follow within boundaries clamps the position", () => {
  const { node } = stage();
  const hero = new cc.Node();
  node.addChild(hero);
  const size = director.getWinSize();
  hero.setPosition(-500, -500);
  const f = cc.Follow.create(hero, { x: 0, y: 0, width: size.width * 2, height: size.height * 2 });
  assert.eq(f.isBoundarySet(), true);
  node.runAction(f);
  step(1);
  assert.eq(pos(node), [0, 0]);
  hero.setPosition(10000, 10000);
  step(1);
  assert.eq(pos(node), [-size.width, -size.height]);
  f.setBoundarySet(false);
  step(1);
  assert.eq(pos(node), [size.width / 2 - 10000, size.height / 2 - 10000]);
});

test("follow failures", () => {
  const n = new cc.Node();
  assert.throws(() => cc.Follow.create(), "js_cocos2dx_Follow_create : wrong number of arguments");
  assert.throws(() => cc.Follow.create({}, 5), "Invalid Native Object");
  assert.eq(cc.Follow.create(null), null);
  const f = new cc.Follow();
  assert.throws(() => f.initWithTarget(n, { x: 0, y: 0, width: 1, height: 1 }, 3),
    "js_cocos2dx_Follow_initWithTarget : wrong number of arguments: 3, was expecting 1");
  assert.eq(f.initWithTarget(n), true);
  assert.eq(f.isBoundarySet(), false);
  assert.eq(f.initWithTarget(n, { x: 0, y: 0, width: 5, height: 5 }), true);
  assert.eq(f.isBoundarySet(), true);
});

// --- cycles --------------------------------------------------------------------------

test("an action never goes inside itself: cycles are refused, nothing recurses", () => {
  const { node } = stage();
  const d = () => cc.DelayTime.create(0.25);
  const s1 = cc.Sequence.create(d(), d());
  const s2 = cc.Sequence.create(s1, d());
  assert.eq(s1.initWithTwoActions(s2, d()), false);
  assert.eq(s1.initWithTwoActions(s1, d()), false);
  assert.eq(s1.init([d(), s2]), false);
  const sp = cc.Spawn.create(s2, d());
  assert.eq(s1.initWithTwoActions(d(), sp), false);

  const r = cc.Repeat.create(d(), 2);
  const f = cc.RepeatForever.create(cc.Sequence.create(r, d()));
  r.setInnerAction(f);
  assert.ok(r.getInnerAction() instanceof cc.DelayTime, "refused: the repeat keeps its action");
  assert.eq(new cc.Repeat().initWithAction(r, 1), true);
  assert.eq(r.initWithAction(cc.ReverseTime.create(r), 2), false);

  const spd = cc.Speed.create(d(), 1);
  const inner = cc.Sequence.create(d(), cc.TargetedAction.create(node, cc.Repeat.create(cc.Spawn.create(d(), d()), 1)));
  spd.setInnerAction(inner);
  assert.eq(spd.getInnerAction(), inner);
  const t = cc.TargetedAction.create(node, d());
  assert.eq(t.initWithTarget(node, cc.Sequence.create(d(), t)), false);
  const e = d().easing({ tag: 6 });
  assert.eq(new cc.RepeatForever().initWithAction(e), true);
  assert.eq(cc.RepeatForever.create(e).setInnerAction(e), undefined);

  for (const a of [s1, s2, sp, r, f, spd, t]) node.runAction(a);
  step(4);
  node.stopAllActions();
});

test("long lists nest shallowly; nesting by hand stops at its bound", () => {
  const { node } = stage();
  const log = [];
  const list = [];
  for (let i = 0; i < 20000; i++) list.push(cc.CallFunc.create(() => log.push(i)));
  node.runAction(cc.Sequence.create(list));
  step(2);  // nested halves of instants last the smallest float each: the first frame runs a part
  assert.eq(log.length, 20000);
  assert.ok(log.every((v, i) => v === i), "in list order");

  let s = cc.DelayTime.create(0.25);
  let depth = 0;
  for (; depth < 5000; depth++) {
    const r = harness.call(() => cc.Sequence.create(s, cc.DelayTime.create(0.25)));
    if (r.status !== "ok") {
      assert.eq(r.message, "js_cocos2dx_CCSequence_create : composite actions nest at most 1000 deep");
      break;
    }
    s = r.value;
  }
  assert.eq(depth, 1000);
  assert.throws(() => cc.Repeat.create(s, 2), "js_cocos2dx_Repeat_create : composite actions nest at most 1000 deep",
                "too deep for another level");
  node.runAction(s);
  step(2);
  node.stopAllActions();
  s = null;
  harness.gc();
  step(2);
});

// --- The nesting limit ------------------------------------------------------------

// Every way a script makes a composite around an action: at 999 levels the
// action goes in; at 1,000 the call fails with the limit, logged and raised
// (a constructor form logs what its init raised). Each row: the native that
// reports, the call with the action `a`, and the constructor form's name.
const nestingRows = (() => {
  const d = () => cc.DelayTime.create(0.25);
  const node = new cc.Node();
  const scene = () => new cc.Scene();
  const rows = [
    ["js_cocos2dx_CCSequence_create", (a) => cc.Sequence.create(a, d())],
    ["js_cocos2dx_CCSequence_create", (a) => cc.Sequence.create([a, d(), d()])],
    ["js_cocos2dx_CCSpawn_create", (a) => cc.Spawn.create(d(), a)],
    ["js_cocos2dx_Sequence_init", (a) => new cc.Sequence().init([a, d()])],
    ["js_cocos2dx_Sequence_initWithTwoActions", (a) => new cc.Sequence().initWithTwoActions(d(), a)],
    ["js_cocos2dx_Spawn_init", (a) => new cc.Spawn().init([a])],
    ["js_cocos2dx_Spawn_initWithTwoActions", (a) => new cc.Spawn().initWithTwoActions(a, d())],
    ["js_cocos2dx_Repeat_create", (a) => cc.Repeat.create(a, 2)],
    ["js_cocos2dx_Repeat_initWithAction", (a) => new cc.Repeat().initWithAction(a, 2)],
    ["js_cocos2dx_RepeatForever_create", (a) => cc.RepeatForever.create(a)],
    ["js_cocos2dx_RepeatForever_initWithAction", (a) => new cc.RepeatForever().initWithAction(a)],
    ["js_cocos2dx_Speed_create", (a) => cc.Speed.create(a, 2)],
    ["js_cocos2dx_Speed_initWithAction", (a) => new cc.Speed().initWithAction(a, 2)],
    ["js_cocos2dx_ReverseTime_create", (a) => cc.ReverseTime.create(a)],
    ["js_cocos2dx_ReverseTime_initWithAction", (a) => new cc.ReverseTime().initWithAction(a)],
    ["js_cocos2dx_TargetedAction_create", (a) => cc.TargetedAction.create(node, a)],
    ["js_cocos2dx_TargetedAction_initWithTarget", (a) => new cc.TargetedAction().initWithTarget(node, a)],
    ["js_cocos2dx_ActionEase_initWithAction", (a) => new cc.EaseSineIn().initWithAction(a)],
    ["js_cocos2dx_EaseRateAction_initWithAction", (a) => new cc.EaseIn().initWithAction(a, 2)],
    ["js_cocos2dx_EaseElastic_initWithAction", (a) => new cc.EaseElasticOut().initWithAction(a)],
    ["js_cocos2dx_ActionInterval_repeat", (a) => a.clone().repeat(2)],
    ["js_cocos2dx_ActionInterval_repeatForever", (a) => a.clone().repeatForever()],
    ["js_cocos2dx_ActionInterval_speed", (a) => a.clone()._speed(2)],
    ["js_cocos2dx_ActionInterval_easing", (a) => a.clone().easing({ tag: 28 })],
    ["js_cocos2dx_TransitionMoveInL_easeActionWithAction", (a) => cc.TransitionMoveInR.create(1, scene()).easeActionWithAction(a)],
    ["js_cocos2dx_TransitionSlideInL_easeActionWithAction", (a) => cc.TransitionSlideInL.create(1, scene()).easeActionWithAction(a)],
    ["js_cocos2dx_TransitionShrinkGrow_easeActionWithAction", (a) => cc.TransitionShrinkGrow.create(1, scene()).easeActionWithAction(a)],
    ["js_cocos2dx_TransitionSplitCols_easeActionWithAction", (a) => cc.TransitionSplitCols.create(1, scene()).easeActionWithAction(a)],
    ["js_cocos2dx_TransitionEaseScene_easeActionWithAction",
     (a) => cc.TransitionEaseScene.prototype.easeActionWithAction.call(cc.TransitionMoveInL.create(1, scene()), a)],
    ["js_cocos2dx_Sequence_init", (a) => new cc.Sequence(a, d()), "cc.Sequence"],
    ["js_cocos2dx_Spawn_init", (a) => new cc.Spawn([d(), a]), "cc.Spawn"],
    ["js_cocos2dx_Repeat_initWithAction", (a) => new cc.Repeat(a, 2), "cc.Repeat"],
    ["js_cocos2dx_RepeatForever_initWithAction", (a) => new cc.RepeatForever(a), "cc.RepeatForever"],
    ["js_cocos2dx_ReverseTime_initWithAction", (a) => new cc.ReverseTime(a), "cc.ReverseTime"],
    ["js_cocos2dx_TargetedAction_initWithTarget", (a) => new cc.TargetedAction(node, a), "cc.TargetedAction"],
  ];
  // Every ease's factory.
  const eases = Object.getOwnPropertyNames(cc).filter(
      (n) => /^Ease/.test(n) && cc[n].prototype instanceof cc.ActionEase && Object.hasOwn(cc[n], "create"));
  for (const name of eases) {
    const rate = /^Ease(In|Out|InOut|RateAction)$/.test(name) ? [2] : [];
    rows.push([`js_cocos2dx_${name}_create`, (a) => cc[name].create(a, ...rate)]);
  }
  return rows;
})();

let nestedActions = null;
// Actions nested 999 and 1,000 levels deep.
function nestedPair() {
  if (!nestedActions) {
    let s = cc.DelayTime.create(0.25);
    for (let i = 0; i < 999; i++) s = cc.Sequence.create(s, cc.DelayTime.create(0.25));
    nestedActions = [s, cc.Sequence.create(s, cc.DelayTime.create(0.25))];
  }
  return nestedActions;
}

test("the nesting table holds every ease's factory", () => {
  assert.eq(nestingRows.filter(([native]) => /^js_cocos2dx_Ease\w+_create$/.test(native)).length, 35);
});

for (const [native, make, constructed] of nestingRows) {
  test(`${constructed ? "new " + constructed : native}: nested 1000 deep, an action goes into no composite`, () => {
    const [fits, deep] = nestedPair();
    const ok = harness.call(make, fits);
    assert.eq([ok.status, ok.logs], ["ok", []], "999 levels go in");
    assert.ok(ok.value, "a composite (or true)");
    const message = `${native} : composite actions nest at most 1000 deep`;
    const refused = harness.call(make, deep);
    const where = refused.logs[0] || "";
    assert.ok(where.startsWith("jsb: ERROR: File ") && where.endsWith(`, Function: ${native}`), where);
    if (constructed) {
      assert.eq([refused.status, refused.logs.slice(1)], ["ok", [message, `new ${constructed}: ${message}`]]);
    } else {
      assert.eq([refused.status, refused.message, refused.logs.slice(1)], ["threw", message, [message]]);
    }
  });
}

// --- The limit counted from the outermost holder ---------------------------------------

// An action `depth` levels deep (a chain of sequences).
function nestedTo(depth) {
  let s = cc.DelayTime.create(0.25);
  for (let i = 0; i < depth; i++) s = cc.Sequence.create(s, cc.DelayTime.create(0.25));
  return s;
}
// `action` held `height` composites deep: the outermost repeat around it.
function heldUnder(action, height) {
  let top = action;
  for (let i = 0; i < height; i++) top = cc.Repeat.create(top, 1);
  return top;
}
const limitMessage = (native) => `${native} : composite actions nest at most 1000 deep`;

test("linking chains top-down stops at the limit, counted from the outermost composite", () => {
  const d = () => cc.DelayTime.create(0.25);
  // One repeat at a time under the bottom of a chain: the 1,000th link would
  // put the top 1,001 levels above its delay.
  const top = cc.Repeat.create(d(), 1);
  let bottom = top;
  let links = 0;
  for (; links < 5000; links++) {
    const next = cc.Repeat.create(d(), 1);
    const r = harness.call(() => bottom.setInnerAction(next));
    if (r.status !== "ok") {
      assert.eq([r.message, r.logs.slice(1)], [limitMessage("js_cocos2dx_Repeat_setInnerAction"),
                                               [limitMessage("js_cocos2dx_Repeat_setInnerAction")]]);
      break;
    }
    bottom = next;
  }
  assert.eq(links, 999);
  assert.ok(bottom.getInnerAction() instanceof cc.DelayTime, "the refused link left the bottom as it was");
  assert.throws(() => cc.Repeat.create(top, 1), limitMessage("js_cocos2dx_Repeat_create"), "the top is 1,000 deep");
  // Chains of 999 linked under another's bottom: refused, each of them.
  const a = heldUnder(cc.Repeat.create(d(), 1), 998);
  let aBottom = a;
  while (aBottom.getInnerAction() instanceof cc.Repeat) aBottom = aBottom.getInnerAction();
  for (const setInner of [(x) => aBottom.setInnerAction(x), (x) => aBottom.initWithAction(x, 1)]) {
    const r = harness.call(setInner, heldUnder(cc.Repeat.create(d(), 1), 998));
    assert.eq(r.status, "threw");
    assert.ok(/^js_cocos2dx_Repeat_(setInnerAction|initWithAction) : composite actions nest at most 1000 deep$/.test(r.message), r.message);
  }
  assert.ok(aBottom.getInnerAction() instanceof cc.DelayTime);
  // The deepest chain allowed: copied, reversed, run and stopped.
  const { node } = stage();
  for (const copy of [top.clone(), top.reverse()]) {
    assert.ok(copy instanceof cc.Repeat);
    assert.throws(() => cc.Repeat.create(copy, 1), limitMessage("js_cocos2dx_Repeat_create"), "a copy is as deep");
    node.runAction(copy);
  }
  node.runAction(top);
  step(3);
  node.stopAllActions();
});

// Every part a script sets in a composite already held by others: the part
// goes in while the outermost holder stays within the limit, and is refused
// with the limit past it. Each row: the native that reports, a fresh
// composite, the call that sets `a` in it, and how high it is held (a speed
// goes into no composite).
const heldRows = (() => {
  const d = () => cc.DelayTime.create(0.25);
  const node = new cc.Node();
  return [
    ["js_cocos2dx_Repeat_setInnerAction", () => cc.Repeat.create(d(), 1), (x, a) => x.setInnerAction(a)],
    ["js_cocos2dx_RepeatForever_setInnerAction", () => cc.RepeatForever.create(d()), (x, a) => x.setInnerAction(a)],
    ["js_cocos2dx_Speed_setInnerAction", () => cc.Speed.create(d(), 1), (x, a) => x.setInnerAction(a), 0],
    ["js_cocos2dx_Repeat_initWithAction", () => cc.Repeat.create(d(), 1), (x, a) => x.initWithAction(a, 2)],
    ["js_cocos2dx_RepeatForever_initWithAction", () => cc.RepeatForever.create(d()), (x, a) => x.initWithAction(a)],
    ["js_cocos2dx_Speed_initWithAction", () => cc.Speed.create(d(), 1), (x, a) => x.initWithAction(a, 2), 0],
    ["js_cocos2dx_Sequence_initWithTwoActions", () => cc.Sequence.create(d(), d()), (x, a) => x.initWithTwoActions(d(), a)],
    ["js_cocos2dx_Sequence_init", () => cc.Sequence.create(d(), d()), (x, a) => x.init([a, d()])],
    ["js_cocos2dx_Spawn_initWithTwoActions", () => cc.Spawn.create(d(), d()), (x, a) => x.initWithTwoActions(a, d())],
    ["js_cocos2dx_Spawn_init", () => cc.Spawn.create(d(), d()), (x, a) => x.init([a])],
    ["js_cocos2dx_ReverseTime_initWithAction", () => cc.ReverseTime.create(d()), (x, a) => x.initWithAction(a)],
    ["js_cocos2dx_TargetedAction_initWithTarget", () => cc.TargetedAction.create(node, d()), (x, a) => x.initWithTarget(node, a)],
    ["js_cocos2dx_ActionEase_initWithAction", () => cc.EaseSineIn.create(d()), (x, a) => x.initWithAction(a)],
    ["js_cocos2dx_EaseRateAction_initWithAction", () => cc.EaseIn.create(d(), 2), (x, a) => x.initWithAction(a, 2)],
    ["js_cocos2dx_EaseElastic_initWithAction", () => cc.EaseElasticOut.create(d()), (x, a) => x.initWithAction(a)],
  ];
})();

for (const [native, make, set, height = 400] of heldRows) {
  test(`${native}: a part set in a composite held ${height} deep keeps the outermost within the limit`, () => {
    const x = make();
    const top = heldUnder(x, height);
    const fits = nestedTo(999 - height);
    const ok = harness.call(set, x, fits);
    assert.eq([ok.status, ok.logs], ["ok", []], "the outermost reaches 1,000 levels");
    if (height > 0) assert.throws(() => cc.Repeat.create(top, 1), limitMessage("js_cocos2dx_Repeat_create"));
    const refused = harness.call(set, x, nestedTo(1000 - height));
    assert.eq([refused.status, refused.message, refused.logs.slice(1)], ["threw", limitMessage(native), [limitMessage(native)]]);
    // Held less high, the same part goes in.
    assert.eq(harness.call(set, make(), nestedTo(999 - height)).status, "ok");
  });
}

test("a list's actions lie as deep as its balanced pairs put them", () => {
  const d = () => cc.DelayTime.create(0.25);
  const deep = nestedTo(999);
  assert.ok(cc.Sequence.create([deep, d(), d()]), "first of three: one level below");
  assert.throws(() => cc.Sequence.create([d(), nestedTo(999), d()]), limitMessage("js_cocos2dx_CCSequence_create"),
                "second of three: two levels below");
  assert.ok(cc.Spawn.create([d(), nestedTo(998), d()]));
  // A pair held 500 deep, initialised again with a list of five: the last
  // lies three levels below it.
  const x = cc.Sequence.create(d(), d());
  heldUnder(x, 500);
  assert.eq(harness.call(() => x.init([d(), d(), d(), d(), nestedTo(497)])).status, "ok");
  const r = harness.call(() => x.init([d(), d(), d(), d(), nestedTo(498)]));
  assert.eq([r.status, r.message], ["threw", limitMessage("js_cocos2dx_Sequence_init")]);
});

test("parts shared by many composites: the cycle check and the depth stay cheap", () => {
  const d = () => cc.DelayTime.create(0.25);
  // Each level a pair of the same action: 2^60 paths down, 60 levels.
  let s = d();
  for (let i = 0; i < 60; i++) s = cc.Sequence.create(s, s);
  const bottom = cc.Repeat.create(d(), 1);
  let top = bottom;
  for (let i = 0; i < 60; i++) top = cc.Spawn.create(top, top);
  bottom.setInnerAction(s);
  assert.eq(bottom.getInnerAction(), s);
  assert.eq(harness.call(() => s.initWithTwoActions(d(), top)).status, "ok", "no cycle: the result is false");
  assert.eq(s.initWithTwoActions(d(), top), false, "top holds s: a cycle, refused");
});
