// Promise reactions and async functions: their jobs run in the language's
// order once the script that the host called has returned (after each case
// here, after each scheduled callback, handler or network event, and at the
// frame's checkpoint before drawing). An async case ends when its promise
// settles; the runner runs frames meanwhile.

const director = cc.Director.getInstance();
const scheduler = director.getScheduler();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}

// Settles once `cond()` holds at a frame (a scheduled callback looks), giving
// the number of frames it took.
function when(cond) {
  return new Promise((resolve) => {
    const target = {};
    let frames = 0;
    scheduler.scheduleCallbackForTarget(target, () => {
      frames++;
      if (!cond()) return;
      scheduler.unscheduleAllForTarget(target);
      resolve(frames);
    });
  });
}
const frames = (n) => {
  let left = n;
  return when(() => --left <= 0);
};

// The same code run by Node prints this order; it is the language's.
const kNodeOrder = ["script start", "a1 start", "a2", "p1", "script end", "a1 end", "then1", "catch", "r1",
                    "await null", "then2", "finally", "r2", "await again", "all 1,2", "caught boom"];
function orderSample(log) {
  async function a1() { log.push("a1 start"); await a2(); log.push("a1 end"); }
  async function a2() { log.push("a2"); }
  log.push("script start");
  a1();
  new Promise((r) => { log.push("p1"); r(); }).then(() => log.push("then1")).then(() => log.push("then2"));
  Promise.reject(new Error("x")).catch(() => log.push("catch")).finally(() => log.push("finally"));
  Promise.resolve().then(() => log.push("r1")).then(() => log.push("r2"));
  (async () => { await null; log.push("await null"); await undefined; log.push("await again"); })();
  Promise.all([1, Promise.resolve(2)]).then((v) => log.push("all " + v.join()));
  Promise.resolve(3).then(() => { throw new Error("boom"); })
    .then(() => log.push("never"), (e) => log.push("caught " + e.message));
  log.push("script end");
}

const sampleLog = [];
test("then, catch, finally, all and await queue their jobs while the case runs", () => {
  orderSample(sampleLog);
  assert.eq(sampleLog, ["script start", "a1 start", "a2", "p1", "script end"]);
});

test("the jobs ran in the language's order once the case returned", () => {
  assert.eq(sampleLog, kNodeOrder);
});

test("an async case: the order inside one, and await across frames", async () => {
  const log = [];
  orderSample(log);
  await null;
  assert.eq(log.slice(0, 6), kNodeOrder.slice(0, 6));
  await frames(1);
  assert.eq(log, kNodeOrder);
  const before = director.getTotalFrames();
  assert.eq(await frames(3), 3);
  assert.ok(director.getTotalFrames() - before >= 3, "three frames later at least");
});

test("a job queued by a scheduled callback runs when the callback returns, before the next callback", async () => {
  const log = [];
  const target = {};
  let ticks = 0;
  scheduler.scheduleCallbackForTarget(target, () => {
    ticks++;
    log.push("tick " + ticks);
    Promise.resolve(ticks).then((n) => log.push("job " + n));
    log.push("tick " + ticks + " end");
    if (ticks === 2) scheduler.unscheduleAllForTarget(target);
  });
  await when(() => ticks >= 2);
  assert.eq(log, ["tick 1", "tick 1 end", "job 1", "tick 2", "tick 2 end", "job 2"]);
});

test("an async function resumed by scheduled callbacks runs over several frames", async () => {
  const seen = [];
  async function walk() {
    for (let i = 0; i < 3; i++) {
      seen.push([i, director.getTotalFrames()]);
      await frames(1);
    }
    return "walked";
  }
  const start = director.getTotalFrames();
  assert.eq(await walk(), "walked");
  assert.eq(seen.map((s) => s[0]), [0, 1, 2]);
  assert.eq(seen[0][1], start, "the first step runs at once");
  assert.ok(seen[1][1] > seen[0][1] && seen[2][1] > seen[1][1], "each later step on a later frame");
});

test("a job queued by a touch handler never interrupts the script that dispatched the touch", async () => {
  const log = [];
  const listener = cc.EventListenerTouchOneByOne.create();
  listener.onTouchBegan = () => {
    Promise.resolve().then(() => log.push("job"));
    log.push("handler");
    return true;
  };
  director.getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
  engineInput.touchesBegin([[4, 10, 10]]);
  log.push("after dispatch");
  engineInput.cancelAllTouches();
  director.getEventDispatcher().removeListener(listener);
  await null;
  assert.eq(log, ["handler", "after dispatch", "job"]);
});

test("a job queued by a network callback runs", async () => {
  const port = testNet.start("ws_server.js");
  const log = [];
  const ws = new WebSocket(`ws://127.0.0.1:${port}/echo`);
  ws.onopen = () => ws.send("hello");
  let closed = false;
  ws.onclose = () => (closed = true);
  ws.onmessage = (e) => {
    Promise.resolve(e.data).then((data) => log.push("job " + data));
    log.push("message " + e.data);
  };
  await when(() => log.length >= 2);
  assert.eq(log, ["message hello", "job hello"]);
  ws.close();
  await when(() => closed);
  testNet.stop();
});

test("a reaction that throws rejects silently; the jobs after it still run", async () => {
  const log = [];
  const formatted = harness.lastFormattedLog();
  Promise.resolve().then(() => { throw new Error("unhandled"); });
  Promise.reject(new Error("never handled"));
  Promise.resolve().then(() => log.push("next"));
  await frames(1);
  assert.eq(log, ["next"]);
  assert.eq(harness.lastFormattedLog(), formatted, "nothing reported");
});

// Settles once `cond()` holds after a frame's full collection (made from a
// scheduled callback), or after `most` frames.
function collectedUntil(cond, most = 30) {
  let left = most;
  return when(() => {
    harness.gc();
    return cond() || --left <= 0;
  });
}

test("a finalization registry's cleanup runs as a job, with the held values of the targets collected", async () => {
  const seen = [];
  let collecting = false;
  const registry = new FinalizationRegistry((value) => seen.push(collecting ? "during a collection" : value));
  const kept = {}, token = {};
  (() => {
    registry.register({}, "object");
    registry.register(new cc.Node(), "node");
    registry.register({}, "unregistered", token);
  })();
  registry.register(kept, "kept");
  registry.unregister(token);
  await when(() => {
    collecting = true;
    harness.gc();
    collecting = false;
    return seen.length >= 2;
  });
  await collectedUntil(() => false, 3);
  assert.eq(seen.sort(), ["node", "object"]);
  assert.ok(kept);
});

test("a WeakRef keeps its target to the end of the run that read it, then derefs to undefined", async () => {
  let ref;
  (() => { ref = new WeakRef({ made: true }); })();
  harness.gc();
  assert.eq(ref.deref().made, true, "kept while the case runs");
  await collectedUntil(() => ref.deref() === undefined);
  assert.eq(ref.deref(), undefined);
});

test("a rejected async case fails with its reason (checked through harness.call)", async () => {
  const r = harness.call(async () => { throw new Error("rejected"); });
  assert.eq(r.status, "ok");
  assert.ok(r.value instanceof Promise);
  let reason;
  await r.value.catch((e) => { reason = e.message; });
  assert.eq(reason, "rejected");
});
