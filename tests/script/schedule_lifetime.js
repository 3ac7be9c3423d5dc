// Schedule wrappers outlive neither their use nor the frames that script
// runs while they are being made. (Use-after-free here shows under the
// sanitizer build; the counts below hold in every build.)

const settle = () => {
  for (let i = 0; i < 3; i++) {
    harness.gc();
    harness.step();
  }
};

test("an off-stage node's schedule stops cleanly once the node is collected", () => {
  settle();
  const before = harness.liveRefs();
  let ticks = 0;
  (function () {
    const n = new cc.Node();
    n.schedule(function () { ticks++; }, 0);
    n.resume();
  })();
  harness.step(2);
  assert.ok(ticks > 0, "the resumed schedule ticked");
  harness.gc();
  harness.step();
  harness.gc();
  harness.step(3);
  const seen = ticks;
  harness.step(3);
  assert.eq(ticks, seen, "no tick after the node was collected");
  settle();
  assert.eq(harness.liveRefs(), before, "node and wrapper are gone");
});

test("an off-stage update schedule stops cleanly once the node is collected", () => {
  settle();
  const before = harness.liveRefs();
  (function () {
    const n = new cc.Node();
    n.update = function () {};
    n.scheduleUpdate();
    n.resume();
  })();
  harness.step(2);
  settle();
  harness.step(3);
  assert.eq(harness.liveRefs(), before);
});

test("a wrapper being made runs no script: a replaced native-reference function is not called", () => {
  const original = jsb.registerNativeRef;
  let calls = 0;
  let ticks = 0;
  jsb.registerNativeRef = function (owner, target) {
    calls++;
    harness.step(2);
    return original.call(this, owner, target);
  };
  try {
    const n = new cc.Node();
    n.schedule(function () { ticks++; }, 0);
    n.resume();
    harness.step(3);
    assert.eq(calls, 0);
    assert.ok(ticks > 0, "the schedule ticks");
    n.unscheduleAllCallbacks();
  } finally {
    jsb.registerNativeRef = original;
  }
});
