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

// The hand-written natives: each case's conversion relinks the receiver to a
// fresh native (its ctor), lets the only other holder of the old native go
// and runs a frame, so the old native is freed unless the call holds it.
const relinkDuring = (receiver, parent, value) => () => {
  receiver.ctor();
  if (parent) parent.removeAllChildren();
  harness.gc();
  harness.step();
  return value;
};
for (const [name, make, call] of [
  ["Menu.alignItemsInRows", () => cc.Menu._create(new cc.MenuItem(), new cc.MenuItem()),
   (menu, f) => menu.alignItemsInRows({ get rows() { return f(); } })],
  ["Menu.alignItemsInColumns", () => cc.Menu._create(new cc.MenuItem()),
   (menu, f) => menu.alignItemsInColumns(1, { get columns() { return f(); } })],
  ["Node.setPosition", () => new cc.Node(), (node, f) => node.setPosition({ valueOf: f }, 2)],
  ["Node.setContentSize", () => new cc.Node(), (node, f) => node.setContentSize(4, { valueOf: f })],
  ["Node.setColor", () => new cc.Node(), (node, f) => node.setColor({ r: { valueOf: f }, g: 0, b: 0 })],
  ["Node.convertToWorldSpace", () => new cc.Node(), (node, f) => node.convertToWorldSpace({ x: { valueOf: f }, y: 0 })],
  ["Node.schedule", () => new cc.Node(), (node, f) => node.schedule(() => {}, { valueOf: f })],
  ["Node.scheduleUpdateWithPriority", () => new cc.Node(), (node, f) => node.scheduleUpdateWithPriority({ valueOf: f })],
]) {
  for (const inParent of [false, true]) {
    test(`${name}: the receiver relinked${inParent ? " and removed from its parent" : ""} during a conversion`, () => {
      const receiver = make();
      const parent = inParent ? new cc.Node() : null;
      if (parent) parent.addChild(receiver);
      const live = harness.liveRefs();
      const r = harness.call(() => call(receiver, relinkDuring(receiver, parent, 1)));
      assert.eq(r.status, "ok", r.message);
      harness.step();
      assert.ok(harness.liveRefs() <= live + 1, "the old native is freed once the call ends");
    });
  }
}

test("EventTouch.setTouches: a touch whose last holder lets go during a later element's getter", () => {
  const event = new cc.EventTouch();
  const list = [(() => { const t = new cc.Touch(); t.setTouchInfo(7, 0, 0); return t; })(), 5];
  Object.defineProperty(list, 2, { get() {
    list[0] = null;
    harness.gc();
    harness.step();
    return null;
  } });
  assert.eq(event.setTouches(list), undefined);
  const touches = event.getTouches();
  assert.eq(touches.length, 1);
  assert.eq(touches[0].getID(), 7);
});

test("CallFunc.initWithFunction: storing the callback runs no script, a replaced jsb.registerNativeRef included", () => {
  const action = new cc.CallFunc();
  const register = jsb.registerNativeRef;
  let called = false;
  jsb.registerNativeRef = function (owner, target) {
    called = true;
    return register.call(this, owner, target);
  };
  const callback = () => {};
  try {
    assert.eq(harness.call(() => action.initWithFunction(callback)).status, "ok");
  } finally {
    jsb.registerNativeRef = register;
  }
  assert.eq(called, false, "the host keeps its native references itself");
  assert.ok(jsb.nativeRefsOf(action).has(callback), "the callback is kept with the action");
});
