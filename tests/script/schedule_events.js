// Node events reaching scripts: overridden handlers, their order and
// arguments, and the pause, resume and clear of the node's script schedules
// around them.

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();
const scheduler = director.getScheduler();

// Shows a scene: it enters at the end of the next frame, and the scene it
// replaces exits and is cleaned up then.
function show(scene) {
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  return scene;
}

test("a node that does not define onEnter gets no call, but its schedules resume", () => {
  const Quiet = cc.Scene.extend({});
  const scene = new Quiet();
  let ticks = 0;
  scene.schedule(() => ticks++);
  step(2);
  assert.eq(ticks, 0);
  show(scene);
  step(3);
  assert.eq(ticks, 2);
});

test("overridden handlers run in order with the number 1; cleanup finds the schedules gone", () => {
  const events = [];
  let ticks = 0;
  const Tracked = cc.Scene.extend({
    onEnter: function () {
      events.push(["onEnter", ...arguments]);
    },
    onEnterTransitionDidFinish: function () {
      events.push(["onEnterTransitionDidFinish", ...arguments]);
    },
    onExitTransitionDidStart: function () {
      events.push(["onExitTransitionDidStart", ...arguments, scheduler.isTargetPaused(this)]);
    },
    onExit: function () {
      events.push(["onExit", ...arguments]);
    },
    cleanup: function () {
      // Paused by onExit and then cleared: nothing is recorded for the node.
      events.push(["cleanup", ...arguments, scheduler.isTargetPaused(this)]);
    },
  });
  const scene = new Tracked();
  scene.schedule(() => ticks++);
  show(scene);
  assert.eq(events, [["onEnter", 1], ["onEnterTransitionDidFinish", 1]]);
  step(3);
  assert.eq(ticks, 2, "resumed after onEnter");

  show(new cc.Scene());
  assert.eq(events.slice(2), [["onExitTransitionDidStart", 1, false], ["onExit", 1], ["cleanup", 1, false]]);
  const before = ticks;
  step(3);
  assert.eq(ticks, before, "no schedule survives the cleanup");
  scene.scheduleUpdate();  // a cleaned-up node can schedule again
});

test("onExit pauses the schedules after the handler; onEnter resumes them", () => {
  const seen = [];
  const Paused = cc.Scene.extend({
    onExit: function () {
      seen.push(scheduler.isTargetPaused(this));
    },
  });
  const scene = show(new Paused());
  scene.schedule(() => {});
  // Left without cleanup (pushed under another scene), then back.
  director.pushScene(new cc.Scene());
  step(1);
  assert.eq(seen, [false]);
  assert.eq(scheduler.isTargetPaused(scene), true);
  director.popScene();
  step(1);
  assert.eq(scheduler.isTargetPaused(scene), false);
  scene.unscheduleAllCallbacks();
});

test("a handler that throws: reported silently; the schedules are still resumed", () => {
  const Failing = cc.Scene.extend({
    onEnter: function () {
      throw new Error("enter failed");
    },
  });
  const scene = new Failing();
  let ticks = 0;
  scene.schedule(() => ticks++);
  const r = harness.call(() => show(scene));
  assert.eq([r.status, r.logs], ["ok", []]);
  assert.ok(/enter failed/.test(harness.lastFormattedLog()));
  step(2);
  assert.eq(ticks, 1);
});

for (const value of [5, "onEnter", {}, null, true]) {
  test(`a handler slot holding ${JSON.stringify(value)} counts as no handler`, () => {
    const scene = new cc.Scene();
    scene.onEnter = value;
    scene.cleanup = value;
    let ticks = 0;
    scene.schedule(() => ticks++);
    const r = harness.call(() => show(scene));
    assert.eq(r.status, "ok");
    step(2);
    assert.eq(ticks, 1);
    show(new cc.Scene());
    const before = ticks;
    step(2);
    assert.eq(ticks, before, "cleaned up");
  });
}

test("a node's own handler runs when the script method is replaced at run time", () => {
  const scene = new cc.Scene();
  const calls = [];
  show(scene);
  scene.onExit = function (n) {
    calls.push(n);
  };
  show(new cc.Scene());
  assert.eq(calls, [1]);
});

test("handlers that call _super reach the engine: children follow, cleanup stops the schedules", () => {
  const scene = show(new cc.Scene());
  const events = [];
  const Parent = cc.Node.extend({
    onEnter: function () {
      events.push("parent onEnter");
      this._super();
      events.push("parent running " + this.isRunning());
    },
    onExit: function () {
      events.push("parent onExit");
      this._super();
      events.push("parent running " + this.isRunning());
    },
    cleanup: function () {
      events.push("parent cleanup " + scheduler.isTargetPaused(this));
      this._super();
    },
  });
  const Child = cc.Node.extend({
    onEnter: function () {
      events.push("child onEnter " + this.isRunning());
      this._super();
    },
    onExit: function () {
      events.push("child onExit");
      this._super();
    },
  });
  const parent = new Parent();
  const child = new Child();
  parent.addChild(child);
  let parentTicks = 0, childTicks = 0;
  parent.schedule(() => parentTicks++);
  child.schedule(() => childTicks++);
  scene.addChild(parent);
  assert.eq(events.splice(0), ["parent onEnter", "child onEnter false", "parent running true"]);
  step(3);
  assert.eq([parentTicks, childTicks], [2, 2]);

  parent.removeFromParent();
  assert.eq(events.splice(0), ["parent onExit", "child onExit", "parent running false", "parent cleanup false"]);
  step(3);
  assert.eq([parentTicks, childTicks], [2, 2], "the child's schedules went with its cleanup too");
  assert.eq([scheduler.isTargetPaused(parent), scheduler.isTargetPaused(child)], [false, false]);
});

test("a node removed without cleanup keeps its schedules paused until it enters again", () => {
  const scene = show(new cc.Scene());
  const node = new cc.Node();
  let ticks = 0;
  node.schedule(() => ticks++);
  scene.addChild(node);
  step(2);
  node.removeFromParent(false);
  step(2);
  assert.eq(ticks, 1);
  assert.eq(scheduler.isTargetPaused(node), true);
  scene.addChild(node);
  step(2);
  assert.eq(ticks, 3);
});
