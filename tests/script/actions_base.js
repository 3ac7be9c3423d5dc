// The action base classes and the action manager: natives, messages, and
// actions running through frames.
//
// Frames are stepped with a fixed delta of 0.25 s (exact in single
// precision). An interval action's first step only starts its clock (its
// update sees time 0); the director's action manager steps the actions of
// nodes on the stage once per frame.

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();
const FLT_EPSILON = 1.1920928955078125e-7;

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
const x = (node) => node.getPositionX();

// --- constructors and plain accessors ---------------------------------------

test("the abstract classes make nothing; Action and ActionManager make engine objects", () => {
  for (const cls of [cc.ActionInterval, cc.FiniteTimeAction, cc.ActionInstant]) {
    assert.stops(() => new cls());
  }
  assert.ok(__isObjectValid(new cc.Action()));
  assert.ok(__isObjectValid(new cc.ActionManager()));
  assert.eq(new cc.Action()._className, "Action");
});

test("targets: null clears, a non-object fails, an object without a native stops at once", () => {
  const { node } = stage();
  const a = new cc.Action();
  a.setTarget(node);
  assert.eq(a.getTarget(), node);
  a.setTarget(null);
  assert.eq(a.getTarget(), null);
  assert.throws(() => a.setTarget(5), "js_cocos2dx_Action_setTarget : Error processing arguments");
  assert.throws(() => a.setTarget({}), "Invalid Native Object");
  a.setOriginalTarget(node);
  assert.eq(a.getOriginalTarget(), node);
});

for (const [input, stored] of [[3.9, 3], ["7", 7], [-2.5, -2]]) {
  test(`setTag(${JSON.stringify(input)}) stores ${stored}`, () => {
    const a = new cc.Action();
    a.setTag(input);
    assert.eq(a.getTag(), stored);
  });
}

test("tags, flags and update report their conversion and count failures", () => {
  const a = new cc.Action();
  assert.eq(a.getTag(), -1, "no tag yet");
  assert.throws(() => a.setTag(NaN), "js_cocos2dx_Action_setTag : Error processing arguments");
  a.setFlags(4294967295);
  assert.eq(a.getFlags(), 4294967295);
  assert.throws(() => a.update(), "js_cocos2dx_Action_update : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => a.update(undefined), "js_cocos2dx_Action_update : Error processing arguments");
});

test("a receiver without a native of its class is refused by name", () => {
  const bad = Object.create(cc.Action.prototype);
  assert.throws(() => bad.getTag(), "js_cocos2dx_Action_getTag : Invalid Native Object");
  assert.throws(() => cc.Action.prototype.getTag.call(new cc.Node()), "js_cocos2dx_Action_getTag : Invalid Native Object");
});

test("durations: a zero interval lasts the smallest float; elapsed and amplitude rate read back", () => {
  const a = moveBy(2, 0, 0);
  assert.eq(a.getDuration(), 2);
  // cc.MoveBy has an initWithDuration of its own; the interval's is the base one.
  assert.eq(cc.ActionInterval.prototype.initWithDuration.call(a, 0), true);
  assert.eq(a.getDuration(), FLT_EPSILON);
  a.setDuration(1.5);
  assert.eq(a.getDuration(), 1.5);
  assert.eq(a.getAmplitudeRate(), 1);
  a.setAmplitudeRate(0.5);
  assert.eq(a.getAmplitudeRate(), 0.5);
  assert.eq(a.getElapsed(), 0);
});

test("clone and reverse give new objects of the same script class, each time", () => {
  const a = moveBy(1, 10, 0);
  const c1 = a.clone(), c2 = a.clone();
  assert.ok(c1 !== a && c2 !== c1);
  assert.ok(c1 instanceof cc.MoveBy && c2 instanceof cc.MoveBy);
  assert.eq(c1.getDuration(), 1);
  const r = a.reverse();
  assert.ok(r instanceof cc.MoveBy && r !== a);
  assert.eq(testActions.moveTo(1, 5, 5).reverse(), null, "a move to a point has no reverse");
  assert.ok(new cc.Action().clone() instanceof cc.Action);
  assert.eq(new cc.Action().reverse(), null);
});

test("retain and release are there and do nothing", () => {
  const a = new cc.Action(), m = new cc.ActionManager();
  const before = harness.liveRefs();
  assert.eq(a.retain(), undefined);
  assert.eq(a.release(), undefined);
  assert.eq(m.retain(), undefined);
  assert.eq(m.release(), undefined);
  assert.eq(cc.Action.prototype.retain.length, 0);
  assert.eq(harness.liveRefs(), before);
});

// --- running actions through frames --------------------------------------------

test("an interval action: the first step starts the clock, then time adds up to the end", () => {
  const { node } = stage();
  const a = moveBy(1, 100, 0);
  node.runAction(a);
  assert.eq(a.getTarget(), node);
  const xs = [];
  for (let i = 0; i < 6; i++) {
    step(1);
    xs.push(x(node));
  }
  assert.eq(xs, [0, 25, 50, 75, 100, 100]);
  assert.eq(a.isDone(), true);
  assert.eq(a.getElapsed(), 1);
  assert.eq(node.getNumberOfRunningActions(), 0);
  assert.eq(a.getTarget(), null, "a stopped action lets go of its target");
  assert.eq(a.getOriginalTarget(), node);
});

test("step and update called from script run the engine's own behaviour", () => {
  const { node } = stage();
  const a = moveBy(1, 40, 0);
  a.startWithTarget(node);
  a.update(0.5);
  assert.eq(x(node), 20);
  a.step(0);
  a.step(0.25);
  assert.eq(x(node), 10, "the first step restarted at time 0");
  a.stop();
  assert.eq(a.getTarget(), null);
  a.startWithTarget(null);
  assert.eq(a.getTarget(), null);
  a.update(1);  // no target: nothing to move
});

test("a script update override is called with the update's times instead of the engine's", () => {
  const { node } = stage();
  const a = moveBy(1, 100, 0);
  const times = [];
  a.update = function (t) {
    times.push(t);
    assert.eq(this, a);
  };
  node.runAction(a);
  step(6);
  assert.eq(times, [0, 0.25, 0.5, 0.75, 1]);
  assert.eq(x(node), 0, "the engine's update did not run");
});

test("an override on a subclass prototype counts; the inherited native does not", () => {
  const { node } = stage();
  const calls = [];
  const Mine = cc.Action.extend({
    update: function (dt) {
      calls.push(dt);
    },
  });
  const mine = new Mine();
  assert.ok(mine.update !== cc.Action.prototype.update);
  node.runAction(mine);
  step(2);
  assert.eq(calls, [DT], "an instantaneous action steps once with the frame's time");

  const plain = new cc.Action();
  node.runAction(plain);
  step(1);
  assert.eq(node.getNumberOfRunningActions(), 0);
});

test("an update override made while actions run is seen at the next frame, wherever it is made", () => {
  // Running actions remember where their "update" comes from; every way of
  // changing that shows at once.
  const { node } = stage();
  const a = cc.MoveBy.create(100, { x: 100, y: 0 });
  node.runAction(a);
  step(3);
  const seen = [];
  const record = (where) => function () { seen.push(where); };
  const original = cc.Action.prototype.update;
  const changes = [
    ["the holder's value replaced", () => { cc.Action.prototype.update = record("action"); },
     () => { cc.Action.prototype.update = original; }],
    ["a prototype between them", () => { cc.ActionInterval.prototype.update = record("interval"); },
     () => { delete cc.ActionInterval.prototype.update; }],
    ["the object's class prototype", () => { cc.MoveBy.prototype.update = record("moveBy"); },
     () => { delete cc.MoveBy.prototype.update; }],
    ["the object itself", () => { a.update = record("own"); }, () => { delete a.update; }],
    ["an accessor on a prototype between them", () => {
      Object.defineProperty(cc.ActionInterval.prototype, "update", { get: () => record("getter"), configurable: true });
    }, () => { delete cc.ActionInterval.prototype.update; }],
    ["the object's prototype swapped", () => {
      Object.setPrototypeOf(a, Object.create(cc.MoveBy.prototype, { update: { value: record("swapped") } }));
    }, () => { Object.setPrototypeOf(a, cc.MoveBy.prototype); }],
    ["the holder's value replaced after a collection", () => {
      harness.gc();
      cc.Action.prototype.update = record("collected");
    }, () => { cc.Action.prototype.update = original; }],
  ];
  const names = { "the holder's value replaced": "action", "a prototype between them": "interval",
                  "the object's class prototype": "moveBy", "the object itself": "own", "an accessor on a prototype between them": "getter",
                  "the object's prototype swapped": "swapped", "the holder's value replaced after a collection": "collected" };
  for (const [name, change, undo] of changes) {
    seen.length = 0;
    change();
    const before = x(node);
    step(1);
    assert.eq([seen, x(node)], [[names[name]], before], `${name}: the override ran instead of the engine`);
    undo();
    step(1);
    assert.eq(seen, [names[name]], name);
    assert.ok(x(node) > before, `${name}: undone, the engine's update runs again`);
  }
});

test("a throwing update override is reported and the action still finishes", () => {
  const { node } = stage();
  const a = moveBy(0.5, 10, 0);
  let calls = 0;
  a.update = () => {
    calls++;
    throw new Error("boom");
  };
  node.runAction(a);
  step(4);
  assert.eq(calls, 3);
  assert.eq(node.getNumberOfRunningActions(), 0);
});

test("an action keeps no dangling target: when its node dies, the target reads null", () => {
  const a = moveBy(1, 10, 0);
  (function () {
    const n = new cc.Node();
    a.setTarget(n);
    a.setOriginalTarget(n);
  })();
  harness.gc();
  step(2);  // the autorelease pool gives the node back
  harness.gc();
  step(1);
  assert.eq(a.getTarget(), null);
  assert.eq(a.getOriginalTarget(), null);
});

// --- the action manager ----------------------------------------------------------

test("manager natives report their conversion failures in argument order", () => {
  const m = new cc.ActionManager();
  assert.throws(() => m.getActionByTag(1, 5), "js_cocos2dx_ActionManager_getActionByTag : Error processing arguments");
  assert.throws(() => m.getActionByTag(NaN, {}), "Invalid Native Object");
  assert.throws(() => m.resumeTargets(new cc.Node()), "js_cocos2dx_ActionManager_resumeTargets : Error processing arguments");
  assert.throws(() => m.addAction(new cc.Action()), "js_cocos2dx_ActionManager_addAction : wrong number of arguments: 1, was expecting 3");
  assert.eq(m.getActionByTag(1, null), null);
  m.addAction(null, null, false);
  m.removeAction(null);
});

test("a manager of its own: add with pause state, counts, tags, flags, removal forms", () => {
  const m = new cc.ActionManager();
  const a = new cc.Node(), b = new cc.Node();
  const tagged = moveBy(1, 10, 0);
  tagged.setTag(7);
  const flagged = moveBy(1, 0, 10);
  flagged.setFlags(6);
  m.addAction(tagged, a, "no");  // a non-empty string is true: paused
  m.addAction(flagged, a, false);
  m.addAction(tagged, a, false);  // already running there: not twice
  m.addAction(moveBy(1, 1, 1), b, 0);
  assert.eq(m.getNumberOfRunningActionsInTarget(a), 2);
  assert.eq(m.getNumberOfRunningActionsInTarget(b), 1);
  assert.eq(testActions.runningIn(m), 3);
  assert.eq(m.getActionByTag(7, a), tagged);
  assert.eq(m.getActionByTag(7, b), null);

  m.update(0);
  m.update(0.5);
  assert.eq(x(a), 0, "a was added paused");
  assert.eq(x(b), 0.5);
  m.resumeTarget(a);
  m.update(0);
  m.update(0.75);
  assert.eq(a.getPositionY(), 7.5, "the whole target was paused");

  m.removeActionsByFlags(4, a);
  assert.eq(m.getNumberOfRunningActionsInTarget(a), 1);
  m.removeActionByTag(7, a);
  assert.eq(m.getNumberOfRunningActionsInTarget(a), 0);
  m.removeAllActionsFromTarget(b);
  assert.eq(testActions.runningIn(m), 0);
});

test("removeAllActionsByTag takes every action of the tag; removeAction one action", () => {
  const m = new cc.ActionManager();
  const n = new cc.Node();
  const acts = [1, 2, 1, 3, 1].map((tag) => {
    const act = moveBy(1, 1, 0);
    act.setTag(tag);
    m.addAction(act, n, false);
    return act;
  });
  m.removeAllActionsByTag(1, n);
  assert.eq(m.getNumberOfRunningActionsInTarget(n), 2);
  m.removeAction(acts[3]);
  assert.eq(m.getActionByTag(3, n), null);
  m.removeAllActions();
  assert.eq(m.getNumberOfRunningActionsInTarget(n), 0);
});

test("pauseAllRunningActions returns the targets it paused; resumeTargets skips non-nodes", () => {
  const m = new cc.ActionManager();
  const a = new cc.Node(), b = new cc.Node(), c = new cc.Node();
  m.addAction(moveBy(1, 4, 0), a, false);
  m.addAction(moveBy(1, 4, 0), b, false);
  m.addAction(moveBy(1, 4, 0), c, true);
  const paused = m.pauseAllRunningActions();
  assert.eq(paused.length, 2);
  assert.ok(paused[0] === a && paused[1] === b);
  m.resumeTargets([a, {}, 5, new cc.Action(), b]);
  m.update(0);
  m.update(0.5);
  assert.eq([x(a), x(b), x(c)], [2, 2, 0]);
});

test("an action that stops itself, or its node's actions, during its update is safe", () => {
  const { node } = stage();
  const a = moveBy(1, 10, 0), b = moveBy(1, 0, 10), c = moveBy(1, 0, 0);
  a.update = function () {
    node.stopAction(a);
  };
  c.update = function () {
    node.stopAllActions();
  };
  node.runAction(a);
  node.runAction(b);
  node.runAction(c);
  step(3);
  assert.eq(node.getNumberOfRunningActions(), 0);
  assert.eq(node.getPositionY(), 0, "b was stepped at time 0 before c removed it");
});

test("an action that removes its node from the scene during its update is safe", () => {
  const { scene, node } = stage();
  const a = moveBy(1, 0, 0);
  a.update = function (t) {
    if (t > 0) scene.removeChild(node, true);
  };
  node.runAction(a);
  node.runAction(moveBy(1, 10, 0));
  step(3);
  assert.eq(node.getParent(), null);
  assert.eq(node.getNumberOfRunningActions(), 0, "clean-up stopped them");
  harness.gc();
  step(1);
});

test("a target that gets its first action during a frame is first stepped at the next", () => {
  const { scene, node } = stage();
  const other = new cc.Node();
  scene.addChild(other);
  const later = moveBy(1, 100, 0);
  const first = moveBy(1, 0, 0);
  first.update = function () {
    if (other.getNumberOfRunningActions() === 0) other.runAction(later);
  };
  node.runAction(first);
  step(1);
  assert.eq(later.getTarget(), other);
  step(2);
  assert.eq(x(other), 25);
});

test("actions of a node off the stage wait; pause and resume of the node hold them", () => {
  const { scene } = stage();
  const n = new cc.Node();
  n.runAction(moveBy(1, 100, 0));
  step(3);
  assert.eq(x(n), 0);
  scene.addChild(n);
  step(3);
  assert.eq(x(n), 50);
  n.pause();
  step(2);
  assert.eq(x(n), 50);
  n.resume();
  step(1);
  assert.eq(x(n), 75);
});

test("the director's manager is a cc.ActionManager; its update steps actions", () => {
  const { node } = stage();
  const m = director.getActionManager();
  assert.ok(m instanceof cc.ActionManager);
  assert.eq(node.getActionManager(), m);
  node.runAction(moveBy(1, 8, 0));
  m.update(0);
  m.update(0.5);
  assert.eq(x(node), 4);
  assert.eq(m.getNumberOfRunningActionsInTarget(node), 1);
  assert.eq(m.isTargetPaused, undefined, "not bound");
});
