// Scheduling script functions and per-frame updates on nodes.
//
// Frames are stepped with a fixed delta of 0.25 s (exact in single
// precision). A timer's first tick only starts its clock; a node runs its
// schedules only while it is on the stage.

const DT = 0.25;
const FOREVER = 4294967294;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();

// Puts a scene on the stage (it enters at the end of the next frame).
function enter(scene) {
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  return scene;
}

const show = (v) => (typeof v === "string" ? JSON.stringify(v) : String(v));

function recorder() {
  const calls = [];
  const fn = function (dt) {
    calls.push({ self: this, dt: dt });
  };
  fn.calls = calls;
  fn.dts = () => calls.map((c) => c.dt);
  return fn;
}

test("a schedule waits for its node to enter, then ticks with the node as this", () => {
  const scene = new cc.Scene();
  const fn = recorder();
  scene.schedule(fn);
  step(4);
  assert.eq(fn.calls.length, 0, "paused while the node is off the stage");
  enter(scene);
  step(3);
  assert.eq(fn.calls.length, 2);
  assert.ok(fn.calls.every((c) => c.self === scene), "called on the node");
  assert.eq(fn.dts(), [DT, DT]);
});

// [arguments after the function, frames, elapsed times of the calls]
for (const [args, frames, expected] of [
  [[], 5, [DT, DT, DT, DT]],
  [[0.5], 7, [0.5, 0.5, 0.5]],
  [["0.5"], 7, [0.5, 0.5, 0.5]],
  [[0, 2], 8, [DT, DT, DT]],
  [[0.5, 3], 12, [0.5, 0.5, 0.5, 0.5]],
  [[0, 1, 0.75], 12, [0.75, DT]],
  [[0.5, 3, 0, "more"], 8, []],
  [[NaN], 6, []],
]) {
  test(`schedule(fn${args.map((a) => ", " + show(a)).join("")}) over ${frames} frames`, () => {
    const scene = enter(new cc.Scene());
    const fn = recorder();
    assert.eq(scene.schedule(fn, ...args), undefined);
    step(frames);
    assert.eq(fn.dts(), expected);
  });
}

for (const [args, expected] of [
  [[], [DT]],
  [[0.5], [0.5]],
  [[0.5, "ignored", "too"], [0.5]],
]) {
  test(`scheduleOnce(fn${args.map((a) => ", " + show(a)).join("")})`, () => {
    const scene = enter(new cc.Scene());
    const fn = recorder();
    scene.scheduleOnce(fn, ...args);
    step(8);
    assert.eq(fn.dts(), expected);
  });
}

test("one function scheduled twice on one node is one schedule; unschedule ends it", () => {
  const scene = enter(new cc.Scene());
  const fn = recorder();
  scene.schedule(fn);
  scene.schedule(fn, 0.5);  // the same schedule, with the new interval
  step(5);
  assert.eq(fn.dts(), [0.5, 0.5]);
  scene.unschedule();
  scene.unschedule(fn, 1);
  step(2);
  assert.eq(fn.calls.length, 3, "unschedule with 0 or 2 arguments does nothing");
  scene.unschedule(fn);
  step(4);
  assert.eq(fn.calls.length, 3);
  scene.unschedule(fn);  // nothing left to unschedule
});

test("the same function on two nodes: unscheduling one keeps the other", () => {
  const a = enter(new cc.Scene());
  const b = new cc.Scene();
  const fn = recorder();
  a.schedule(fn);
  b.schedule(fn);
  step(3);
  const before = fn.calls.length;
  assert.ok(fn.calls.every((c) => c.self === a), "b is off the stage");
  b.unschedule(fn);
  step(2);
  assert.eq(fn.calls.length, before + 2);
  a.unschedule(fn);
});

test("a function unschedules itself from inside its call", () => {
  const scene = enter(new cc.Scene());
  let count = 0;
  const fn = function () {
    if (++count === 2) this.unschedule(fn);
  };
  scene.schedule(fn);
  step(8);
  assert.eq(count, 2);
});

test("a scheduled function that throws is reported silently and keeps its schedule", () => {
  const scene = enter(new cc.Scene());
  let count = 0;
  scene.schedule(() => {
    count++;
    throw new Error("scheduled failure " + count);
  });
  const logs = harness.logs(() => step(3));
  assert.eq(logs, [], "nothing visible");
  assert.eq(count, 2);
  assert.ok(/scheduled failure 2/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
  scene.unscheduleAllCallbacks();
});

test("scheduleUpdate calls the node's current update method every frame", () => {
  const scene = enter(new cc.Scene());
  const seen = [];
  scene.update = function (dt) {
    seen.push([this === scene, dt]);
  };
  scene.scheduleUpdate();
  scene.scheduleUpdate();  // once only
  step(2);
  assert.eq(seen, [[true, DT], [true, DT]]);
  scene.update = function (dt) {
    seen.push("replaced");
  };
  step(1);
  assert.eq(seen[2], "replaced");
  scene.unscheduleUpdate();
  step(2);
  assert.eq(seen.length, 3);
});

test("per-frame updates run by priority", () => {
  const scene = enter(new cc.Scene());
  const order = [];
  const nodes = [["late", 2], ["early", -1], ["plain", undefined]].map(([name, priority]) => {
    const node = new cc.Node();
    node.update = () => order.push(name);
    if (priority === undefined) node.scheduleUpdate();
    else node.scheduleUpdateWithPriority(priority);
    node.resume();  // these nodes are not on the stage
    return node;
  });
  step(1);
  assert.eq(order, ["early", "plain", "late"]);
  for (const node of nodes) node.unscheduleAllCallbacks();
  step(1);
  assert.eq(order.length, 3);
  scene.unscheduleAllCallbacks();
});

test("a node without an update method gets a harmless per-frame update", () => {
  const scene = enter(new cc.Scene());
  scene.update = undefined;  // hides the inherited method
  scene.scheduleUpdate();
  scene.scheduleUpdate();
  const r = harness.call(() => step(2));
  assert.eq(r.status, "ok");
  scene.unschedule(undefined);  // not a function: nothing to unschedule
  let late = 0;
  scene.update = () => late++;
  step(2);
  assert.eq(late, 2, "one per-frame update, finding the method once it exists");
  scene.unscheduleUpdate();
});

test("pause and resume hold and release the node's script schedules", () => {
  const scene = enter(new cc.Scene());
  const fn = recorder();
  let updates = 0;
  scene.update = () => updates++;
  scene.schedule(fn);
  scene.scheduleUpdate();
  step(2);
  assert.eq([fn.calls.length, updates], [1, 2]);
  assert.eq(scene.pause(), undefined);
  step(3);
  assert.eq([fn.calls.length, updates], [1, 2]);
  scene.resume();
  step(2);
  assert.eq([fn.calls.length, updates], [3, 4]);
  scene.unscheduleAllCallbacks();
  step(2);
  assert.eq([fn.calls.length, updates], [3, 4]);
});

test("argument counts and values", () => {
  const node = new cc.Node();
  for (const [call, message] of [
    [() => node.schedule(), "wrong number of arguments"],
    [() => node.scheduleOnce(), "wrong number of arguments"],
    [() => node.scheduleUpdate(1), "wrong number of arguments: 1, was expecting 0"],
    [() => node.scheduleUpdateWithPriority(), "wrong number of arguments: 0, was expecting 1"],
    [() => node.scheduleUpdateWithPriority(1, 2), "wrong number of arguments: 2, was expecting 1"],
    [() => node.unscheduleUpdate(1), "wrong number of arguments: 1, was expecting 0"],
    [() => node.unscheduleAllCallbacks(true), "wrong number of arguments: 1, was expecting 0"],
    [() => node.pause(1), "js_cocos2dx_Node_pause : wrong number of arguments: 1, was expecting 0"],
    [() => node.resume(1, 2), "js_cocos2dx_Node_resume : wrong number of arguments: 2, was expecting 0"],
  ]) {
    assert.throws(call, message);
    assert.eq(harness.logs(() => harness.call(call)), [], message + " is not logged");
  }
  for (const [call, native] of [
    [() => node.schedule(5), "js_CCNode_schedule"],
    [() => node.schedule(null, 0.5), "js_CCNode_schedule"],
    [() => node.scheduleOnce("f"), "js_CCNode_scheduleOnce"],
    [() => node.scheduleUpdateWithPriority("high"), "js_cocos2dx_CCNode_scheduleUpdateWithPriority"],
  ]) {
    const r = harness.call(call);
    assert.eq([r.status, r.message], ["threw", "Error processing arguments"]);
    assert.eq(r.logs.length, 2);
    assert.ok(new RegExp(`^jsb: ERROR: File .*: Line: \\d+, Function: ${native}$`).test(r.logs[0]), r.logs[0]);
  }
});

test("receivers without an engine node", () => {
  const proto = cc.Node.prototype;
  const notANode = director.getScheduler();
  for (const [name, args, message, logged] of [
    ["schedule", [() => {}], "Invalid Native Object", "js_CCNode_schedule"],
    ["scheduleOnce", [() => {}], "Invalid Native Object", "js_CCNode_scheduleOnce"],
    ["unschedule", [() => {}], "Invalid Native Object", "js_CCNode_unschedule"],
    ["scheduleUpdate", [], "Invalid Native Object", "js_cocos2dx_CCNode_scheduleUpdate"],
    ["scheduleUpdateWithPriority", [1], "Invalid Native Object", "js_cocos2dx_CCNode_scheduleUpdateWithPriority"],
    ["pause", [], "js_cocos2dx_Node_pause : Invalid Native Object", "js_cocos2dx_CCNode_pause"],
    ["resume", [], "js_cocos2dx_Node_resume : Invalid Native Object", "js_cocos2dx_CCNode_resume"],
    ["unscheduleUpdate", [], "Invalid Native Object", null],
    ["unscheduleAllCallbacks", [], "Invalid Native Object", null],
  ]) {
    for (const receiver of [{}, notANode, undefined]) {
      const r = harness.call(() => proto[name].apply(receiver, args));
      assert.eq([r.status, r.message], ["threw", message], name);
      if (logged) assert.ok(r.logs[0].endsWith(`Function: ${logged}`), r.logs[0]);
      else assert.eq(r.logs, [], name);
    }
  }
});

test("the natives' lengths and attributes", () => {
  for (const [name, length] of [
    ["schedule", 1], ["scheduleOnce", 1], ["scheduleUpdateWithPriority", 1], ["unscheduleUpdate", 0],
    ["scheduleUpdate", 0], ["unschedule", 1], ["unscheduleAllCallbacks", 0], ["pause", 0], ["resume", 0],
  ]) {
    const d = Object.getOwnPropertyDescriptor(cc.Node.prototype, name);
    assert.eq([typeof d.value, d.value.length, d.enumerable, d.configurable], ["function", length, true, false], name);
  }
});

test("schedules survive collections that move their objects", () => {
  const scene = enter(new cc.Scene());
  const fns = [];
  for (let i = 0; i < 20; i++) {
    const fn = recorder();
    fns.push(fn);
    scene.schedule(fn);
  }
  harness.gc(true);
  step(2);
  assert.ok(fns.every((fn) => fn.calls.length === 1));
  for (const fn of fns) scene.unschedule(fn);
  harness.gc(true);
  step(2);
  assert.ok(fns.every((fn) => fn.calls.length === 1), "every schedule was found and ended");
});

test("the schedules of a node that is collected go with it", () => {
  step(1);
  harness.gc();
  step(1);
  const before = harness.liveRefs();
  (function () {
    for (let i = 0; i < 30; i++) {
      const node = new cc.Node();
      node.schedule(function () {});
      node.scheduleOnce(function () {}, 1);
      node.update = function () {};
      node.scheduleUpdate();
    }
  })();
  assert.ok(harness.liveRefs() >= before + 30 * 4);
  step(1);
  harness.gc();
  director.getScheduler().isTargetPaused({});  // the tables let go of what died
  step(1);
  assert.eq(harness.liveRefs(), before);
});
