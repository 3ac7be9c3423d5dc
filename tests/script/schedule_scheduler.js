// Scheduling through cc.Scheduler: keyed functions, callbacks and per-frame
// updates of any script object, pausing and unscheduling by target.

const DT = 0.25;
const FOREVER = 4294967294;
const step = (frames) => harness.step(frames, DT);
const scheduler = cc.Director.getInstance().getScheduler();

function counter() {
  const fn = function (dt) {
    fn.calls.push({ self: this, dt: dt });
  };
  fn.calls = [];
  return fn;
}

test("schedule takes the callback and the target in either order", () => {
  for (const order of ["callback first", "target first"]) {
    const target = {};
    const fn = counter();
    if (order === "callback first") scheduler.schedule(fn, target, 0.5, FOREVER, 0, false, "k");
    else scheduler.schedule(target, fn, 0.5, FOREVER, 0, false, "k");
    step(5);
    assert.eq(fn.calls.map((c) => [c.self === target, c.dt]), [[true, 0.5], [true, 0.5]], order);
    scheduler.unschedule("k", target);
    step(4);
    assert.eq(fn.calls.length, 2, order);
  }
});

test("schedule without a repeat runs until it is unscheduled by its key", () => {
  const target = {};
  const fn = counter();
  scheduler.schedule(fn, target);  // interval 0, forever, no delay, running, key ""
  step(30);
  assert.eq(fn.calls.length, 29);
  scheduler.unscheduleCallbackForTarget("other", target);
  step(1);
  assert.eq(fn.calls.length, 30, "another key leaves it alone");
  scheduler.unscheduleCallbackForTarget("", target);
  step(2);
  assert.eq(fn.calls.length, 30);
});

// [repeat, delay, paused, frames, calls]
for (const [repeat, delay, paused, frames, calls] of [
  [2, 0, false, 8, 3],
  [0, 0.5, false, 8, 1],
  [FOREVER, 0, true, 8, 0],
]) {
  test(`schedule with repeat ${repeat}, delay ${delay}, paused ${paused}`, () => {
    const target = {};
    const fn = counter();
    scheduler.schedule(fn, target, 0, repeat, delay, paused, "r");
    step(frames);
    assert.eq(fn.calls.length, calls);
    scheduler.unschedule("r", target);
  });
}

test("a keyed function that throws is reported and its schedule goes on", () => {
  const target = {};
  let count = 0;
  scheduler.schedule(() => {
    count++;
    throw new Error("keyed failure");
  }, target, 0, FOREVER, 0, false, "t");
  const r = harness.call(() => step(3));
  assert.eq(r.status, "ok");
  assert.eq(count, 2);
  assert.ok(/keyed failure/.test(harness.lastFormattedLog()));
  scheduler.unschedule("t", target);
});

test("scheduleCallbackForTarget and unscheduleCallbackForTarget", () => {
  const target = {};
  const a = counter();
  const b = counter();
  scheduler.scheduleCallbackForTarget(target, a);
  scheduler.scheduleCallbackForTarget(target, b, 0.5, 1, 0, false);
  scheduler.scheduleCallbackForTarget(target, a, 0.5);  // the same schedule, a new interval
  step(9);
  assert.eq(a.calls.map((c) => c.dt), [0.5, 0.5, 0.5, 0.5]);
  assert.eq(b.calls.length, 2, "repeat 1");
  assert.ok(a.calls.every((c) => c.self === target));
  assert.eq(scheduler.unscheduleCallbackForTarget(target, a), undefined);
  step(4);
  assert.eq(a.calls.length, 4);
  // unschedule behaves the same.
  const c = counter();
  scheduler.scheduleCallbackForTarget(target, c);
  step(2);
  scheduler.unschedule(target, c);
  step(2);
  assert.eq(c.calls.length, 1);
});

test("scheduleUpdateForTarget calls the target's update by priority; unscheduleUpdate ends it", () => {
  const order = [];
  const make = (name) => ({ update(dt) { order.push([name, dt]); } });
  const high = make("high"), low = make("low"), mid = make("mid");
  scheduler.scheduleUpdateForTarget(high, 3);
  scheduler.scheduleUpdateForTarget(low, -3);
  scheduler.scheduleUpdateForTarget(mid);
  step(1);
  assert.eq(order, [["low", DT], ["mid", DT], ["high", DT]]);
  for (const t of [high, low, mid]) scheduler.unscheduleUpdate(t);
  step(1);
  assert.eq(order.length, 3);
});

test("pauseTarget, resumeTarget and isTargetPaused", () => {
  const target = { update() { target.updates++; }, updates: 0 };
  const fn = counter();
  assert.eq(scheduler.isTargetPaused(target), false, "nothing recorded");
  scheduler.scheduleUpdateForTarget(target, 0, true);
  assert.eq(scheduler.isTargetPaused(target), true);
  scheduler.scheduleCallbackForTarget(target, fn);
  step(2);
  assert.eq(target.updates, 0);
  assert.eq(fn.calls.length, 1);
  scheduler.pauseTarget(target);
  step(2);
  assert.eq(fn.calls.length, 1);
  scheduler.resumeTarget(target);
  assert.eq(scheduler.isTargetPaused(target), false);
  step(2);
  assert.eq([target.updates, fn.calls.length], [2, 3]);
  scheduler.unscheduleAllForTarget(target);
  assert.eq(scheduler.isTargetPaused(target), false);
  step(2);
  assert.eq([target.updates, fn.calls.length], [2, 3]);
  for (const v of [1, "x", null]) {
    scheduler.pauseTarget(v);
    assert.eq(scheduler.isTargetPaused(v), false);
  }
});

test("unscheduleAllCallbacksWithMinPriority(0) keeps only the updates below 0", () => {
  const seen = [];
  const below = { update() { seen.push("below"); } };
  const zero = { update() { seen.push("zero"); } };
  const timed = {};
  scheduler.scheduleUpdateForTarget(below, -1);
  scheduler.scheduleUpdateForTarget(zero, 0);
  scheduler.scheduleCallbackForTarget(timed, () => seen.push("timer"));
  step(2);
  seen.length = 0;
  scheduler.unscheduleAllCallbacksWithMinPriority(0);
  step(2);
  assert.eq(seen, ["below", "below"]);
  // The kept wrapper is still recorded for its target.
  scheduler.pauseTarget(below);
  assert.eq(scheduler.isTargetPaused(below), true);
  assert.eq(scheduler.isTargetPaused(zero), false);
  scheduler.unscheduleUpdate(below);
});

test("unscheduleAllCallbacks stops every script schedule", () => {
  const scene = new cc.Scene();
  cc.Director.getInstance().getRunningScene()
      ? cc.Director.getInstance().replaceScene(scene)
      : cc.Director.getInstance().runWithScene(scene);
  step(1);
  const a = counter(), b = counter();
  scene.schedule(a);
  scheduler.scheduleCallbackForTarget({}, b);
  step(2);
  assert.eq([a.calls.length, b.calls.length], [1, 1]);
  scheduler.unscheduleAllCallbacks();
  step(2);
  assert.eq([a.calls.length, b.calls.length], [1, 1]);
});

test("argument counts, values and receivers", () => {
  const fn = () => {};
  for (const [call, message] of [
    [() => scheduler.schedule(fn), "wrong number of arguments"],
    [() => scheduler.scheduleCallbackForTarget({}), "wrong number of arguments"],
    [() => scheduler.scheduleUpdateForTarget(), "wrong number of arguments"],
    [() => scheduler.unschedule(fn), "wrong number of arguments: 1, was expecting 2"],
    [() => scheduler.unscheduleUpdate(), "wrong number of arguments: 0, was expecting 1"],
    [() => scheduler.unscheduleAllForTarget({}, 1), "wrong number of arguments: 2, was expecting 1"],
    [() => scheduler.unscheduleAllCallbacks(1), "wrong number of arguments: 1, was expecting 0"],
    [() => scheduler.unscheduleAllCallbacksWithMinPriority(), "wrong number of arguments: 0, was expecting 1"],
    [() => scheduler.pauseTarget(), "wrong number of arguments: 0, was expecting 1"],
    [() => scheduler.resumeTarget({}, {}), "wrong number of arguments: 2, was expecting 1"],
    [() => scheduler.isTargetPaused(), "wrong number of arguments: 0, was expecting 1"],
    [() => cc.Scheduler.prototype.unschedule.call({}, "k", {}), "Invalid Native Object"],
    [() => cc.Scheduler.prototype.unscheduleUpdate.call({}, {}), "Invalid Native Object"],
    [() => cc.Scheduler.prototype.unscheduleAllForTarget.call(new cc.Node(), {}), "Invalid Native Object"],
  ]) {
    const r = harness.call(call);
    assert.eq([r.status, r.message, r.logs], ["threw", message, []], message);
  }
  for (const [call, native, message] of [
    [() => scheduler.schedule(1, 2), "js_CCScheduler_schedule", "Error processing arguments"],
    [() => scheduler.schedule(fn, 2), "js_CCScheduler_schedule", "Error processing arguments"],
    [() => scheduler.scheduleCallbackForTarget({}, 2), "js_CCScheduler_scheduleCallbackForTarget",
     "Error processing arguments"],
    [() => scheduler.scheduleUpdateForTarget({}, "p"), "js_CCScheduler_scheduleUpdateForTarget",
     "Error processing arguments"],
    [() => scheduler.unscheduleAllCallbacksWithMinPriority("p"),
     "js_cocos2dx_CCScheduler_unscheduleAllCallbacksWithMinPriority", "Error processing arguments"],
    [() => cc.Scheduler.prototype.schedule.call({}, fn, {}), "js_CCScheduler_schedule", "Invalid Native Object"],
    [() => cc.Scheduler.prototype.scheduleCallbackForTarget.call({}, {}, fn),
     "js_CCScheduler_scheduleCallbackForTarget", "Invalid Native Object"],
    [() => cc.Scheduler.prototype.pauseTarget.call({}, {}), "jsb_manual_Scheduler_pauseTarget",
     "Invalid Native Object"],
    [() => cc.Scheduler.prototype.isTargetPaused.call({}, {}), "js_cocos2dx_CCScheduler_isTargetPaused",
     "Invalid Native Object"],
    [() => cc.Scheduler.prototype.unscheduleAllCallbacks.call({}), "js_cocos2dx_CCScheduler_unscheduleAll",
     "Invalid Native Object"],
  ]) {
    const r = harness.call(call);
    assert.eq([r.status, r.message], ["threw", message], native);
    assert.ok(r.logs.length === 2 && r.logs[0].endsWith(`Function: ${native}`), r.logs.join(" | "));
  }
});

test("the natives' lengths", () => {
  for (const [name, length] of [
    ["resumeTarget", 1], ["pauseTarget", 1], ["scheduleUpdateForTarget", 1], ["unscheduleUpdate", 1],
    ["schedule", 2], ["scheduleCallbackForTarget", 2], ["unschedule", 2], ["unscheduleCallbackForTarget", 2],
    ["unscheduleAllForTarget", 1], ["unscheduleAllCallbacks", 1], ["unscheduleAllCallbacksWithMinPriority", 1],
    ["isTargetPaused", 1],
  ]) {
    const d = Object.getOwnPropertyDescriptor(cc.Scheduler.prototype, name);
    assert.eq([d.value.length, d.enumerable, d.configurable], [length, true, false], name);
  }
});

test("time scale: single precision, NaN refused", () => {
  const own = new cc.Scheduler();
  own.setTimeScale(0.5);
  assert.eq(own.getTimeScale(), 0.5);
  own.setTimeScale(0.1);
  assert.eq(own.getTimeScale(), 0.10000000149011612);
  const r = harness.call(() => own.setTimeScale(NaN));
  assert.eq(r.message, "js_cocos2dx_Scheduler_setTimeScale : Error processing arguments");
  assert.eq(own.getTimeScale(), 0.10000000149011612);
  assert.throws(() => own.getTimeScale(1), "js_cocos2dx_Scheduler_getTimeScale : wrong number of arguments: 1, was expecting 0");
});

test("a scheduler made by a script ticks only when driven, with its time scale", () => {
  const own = new cc.Scheduler();
  const target = {};
  const dts = [];
  own.scheduleCallbackForTarget(target, (dt) => dts.push(dt));
  step(4);
  assert.eq(dts, [], "the director does not tick it");
  own.setTimeScale(2);
  own.update(0.25);
  own.update(0.25);
  own.update(0.125);
  assert.eq(dts, [0.5, 0.25]);
  own.unscheduleAllForTarget(target);
  own.update(0.25);
  assert.eq(dts.length, 2);
  assert.throws(() => own.update(NaN), "js_cocos2dx_Scheduler_update : Error processing arguments");
});

test("performFunctionInCocosThread runs the function once at the next update", () => {
  const own = new cc.Scheduler();
  const ran = [];
  assert.eq(own.performFunctionInCocosThread(function () {
    ran.push([this === own, arguments.length]);
    throw new Error("queued failure");
  }), undefined);
  own.performFunctionInCocosThread(() => ran.push("second"));
  own.performFunctionInCocosThread(5);  // queues nothing
  assert.eq(ran, []);
  const r = harness.call(() => own.update(0));
  assert.eq(r.status, "ok");
  assert.eq(ran, [[true, 0], "second"], "a failure does not stop the next one");
  assert.ok(/queued failure/.test(harness.lastFormattedLog()));
  own.update(0);
  assert.eq(ran.length, 2);
  for (const args of [[], [() => {}, 1]]) {
    assert.throws(() => own.performFunctionInCocosThread(...args),
                  `js_cocos2dx_Scheduler_performFunctionInCocosThread : wrong number of arguments: ${args.length}, was expecting 1`);
  }
  own.update(0);
  assert.eq(ran.length, 2);
  // The director's scheduler runs queued functions at the next frame.
  scheduler.performFunctionInCocosThread(() => ran.push("director"));
  step(1);
  assert.eq(ran[2], "director");
});

test("unscheduleAllWithMinPriority, unscheduleScriptEntry and unscheduleAll of the generated table", () => {
  const own = new cc.Scheduler();
  const seen = [];
  own.scheduleUpdateForTarget({ update: () => seen.push("low") }, -5);
  own.scheduleUpdateForTarget({ update: () => seen.push("high") }, 5);
  own.unscheduleAllWithMinPriority(0);
  own.unscheduleScriptEntry(12);
  own.update(0.1);
  assert.eq(seen, ["low"]);
  own.unscheduleAll();
  own.update(0.1);
  assert.eq(seen, ["low"]);
});
