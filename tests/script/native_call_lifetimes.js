// Script run while a native converts its arguments (a valueOf, a getter) may
// free or relink the receiver and the object arguments already read: the
// native must finish on live objects or fail cleanly, never touch freed ones.

test("a receiver without reference counting freed by a conversion", () => {
  const pool = cc.AsyncTaskPool.getInstance();
  const r = harness.call(() => pool.stopTasks({ valueOf() { cc.AsyncTaskPool.destroyInstance(); return 0; } }));
  assert.eq(r.status, "threw");
  assert.eq(r.message, "js_cocos2dx_AsyncTaskPool_stopTasks : Invalid Native Object");
  // A fresh pool serves later calls.
  cc.AsyncTaskPool.getInstance().stopTasks(0);
});

test("a receiver relinked and its old native collected during a conversion", () => {
  const scene = new cc.Scene();
  const live = harness.liveRefs();
  const size = {
    get width() {
      scene.ctor();  // the old native loses its script object's reference
      harness.gc();
      harness.step();
      return 32;
    },
    height: 16,
  };
  assert.eq(scene.initWithSize(size), true);
  harness.step();
  assert.ok(harness.liveRefs() <= live + 1, "the old native is freed once the call ends");
});

test("an object argument whose last holder lets go during a later conversion", () => {
  const parent = new cc.Node();
  (function () { parent.addChild(new cc.Node(), 0, 7); })();
  harness.gc();
  const child = parent.getChildByTag(7);
  const holder = new cc.Node();
  // addChild(child, localZOrder, tag): the tag's valueOf removes the child
  // from its only owner and collects its wrapper's other references.
  const r = harness.call(() => holder.addChild(child, 0, { valueOf() {
    parent.removeAllChildren();
    harness.gc();
    harness.step();
    return 3;
  } }));
  assert.eq(r.status, "ok");
  assert.eq(holder.getChildByTag(3), child);
});
