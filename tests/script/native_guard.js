// No C++ exception leaves a native, a relay or a frame: a native that meets
// one fails as a script error with one log line naming it, and the program
// goes on.

const director = cc.Director.getInstance();
const scheduler = director.getScheduler();

for (const [kind, what] of [
  ["bad_alloc", "out of memory"],
  ["length_error", "out of memory (vector::reserve)"],
  ["runtime_error", "the hook's own failure"],
]) {
  test(`a native that meets ${kind} fails as a script error with one log line`, () => {
    const r = assert.throws(() => testGuard.throwing(kind), `guardThrowing : ${what}`);
    assert.eq(r.logs, [`guardThrowing : ${what}`]);
    let caught;
    try {
      testGuard.throwing(kind);
    } catch (e) {
      caught = e instanceof Error;
    }
    assert.ok(caught, "catchable in script");
    assert.eq(testGuard.throwing("nothing"), undefined, "the native still works");
  });
}

test("from a scheduled callback: the callback ends there, and the frames go on", () => {
  const target = {};
  let ticks = 0;
  scheduler.scheduleCallbackForTarget(target, () => {
    ticks++;
    testGuard.throwing("bad_alloc");
    ticks += 100;  // not reached
  });
  const logs = harness.logs(() => harness.step(4));
  scheduler.unscheduleAllForTarget(target);
  assert.ok(ticks >= 2, "called at every frame");
  assert.eq(logs, new Array(ticks).fill("guardThrowing : out of memory"));
});

test("from a relay's function: the relay's call fails, the caller goes on", () => {
  let reached = false;
  const r = harness.call(() => testGuard.callRelay(() => { testGuard.throwing("bad_alloc"); reached = true; return true; }));
  assert.eq([r.status, r.value, reached], ["ok", false, false]);
  assert.eq(r.logs, ["guardThrowing : out of memory"]);
  assert.eq(testGuard.callRelay(() => true), true, "a relay that does not throw");
});

test("a relay that meets one itself gives its failure result after one log line", () => {
  let called = false;
  const r = harness.call(() => testGuard.relayThrowing(() => { called = true; return true; }));
  assert.eq([r.status, r.value, called], ["ok", false, false]);
  assert.eq(r.logs, ["jsb: a script callback failed: out of memory"]);
});

test("a scheduled native callback that throws: one log line, the other callbacks of the frame still run", () => {
  const target = {};
  let ticks = 0;
  scheduler.scheduleCallbackForTarget(target, () => ticks++);
  testGuard.scheduleThrowing();
  const logs = harness.logs(() => harness.step(3));
  scheduler.unscheduleAllForTarget(target);
  assert.ok(ticks >= 2, "the script's callback ran at the frame the native one threw");
  assert.eq(logs, ["Scheduler: a scheduled callback failed: out of memory"]);
  assert.eq(harness.logs(() => harness.step(2)), [], "a one-time callback: it fired once");
});
