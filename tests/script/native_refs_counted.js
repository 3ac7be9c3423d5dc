// Native references are counted and withdrawn: a replaced callback leaves its
// owner, whatever the owner and the callback are, and a target that two
// holders registered with one owner stays until both have let it go.

function refCount(owner) {
  return jsb.nativeRefsOf(owner).size;
}

function collect() {
  harness.gc(false);
  harness.gc(true);
}

test("replacing a widget's listeners many times leaves the owner's references where they started", () => {
  const button = new ccui.Button();
  const sizes = [];
  for (let i = 1; i <= 100000; i++) {
    button.addTouchEventListener(function () {});
    if (i === 1 || i === 1000 || i === 100000) sizes.push(refCount(button));
  }
  assert.eq(sizes, [sizes[0], sizes[0], sizes[0]], "one listener held at any time");
  for (const setter of ["addClickEventListener", "setOnEnterCallback", "setOnExitCallback"]) {
    const base = refCount(button);
    for (let i = 0; i < 100; i++) button[setter](function () {});
    assert.eq(refCount(button), base + 1, setter);
  }
});

test("a function scheduled with the root as owner is withdrawn when unscheduled", () => {
  const scheduler = cc.Director.getInstance().getScheduler();
  const target = {};
  const before = refCount(jsb._root);
  for (let i = 0; i < 200; i++) {
    const fn = function () {};
    scheduler.scheduleCallbackForTarget(target, fn, 0, 0, 0, true);
    scheduler.unscheduleCallbackForTarget(target, fn);
  }
  harness.step(2);
  assert.eq(refCount(jsb._root), before);
});

test("one function as two listeners of one widget stays until both are cleared", () => {
  const widget = new ccui.Widget();
  const fn = function () {};
  widget.addTouchEventListener(fn);
  widget.addClickEventListener(fn);
  assert.eq(jsb.nativeRefsOf(widget).get(fn), 2);
  widget.addTouchEventListener(null);
  assert.ok(jsb.nativeRefsOf(widget).has(fn), "the click listener still holds it");
  widget.addClickEventListener(function () {});
  assert.ok(!jsb.nativeRefsOf(widget).has(fn));
});

test("a child that is also its parent's user object keeps its script object when the user object is cleared", () => {
  const Sub = cc.Node.extend({ kind: function () { return "sub"; } });
  const parent = new cc.Node();
  (function () {
    const c = new Sub();
    c.mark = "kept";
    parent.addChild(c);
    parent.setUserObject(c);
    parent.setUserObject(null);
  })();
  collect();
  collect();
  const child = parent.getChildren()[0];
  assert.eq(child.mark, "kept");
  assert.eq(child.kind(), "sub");
  assert.ok(child instanceof Sub);
});

test("registrations are counted: a target registered twice goes after two withdrawals", () => {
  const owner = {};
  const target = {};
  jsb.registerNativeRef(owner, target);
  jsb.registerNativeRef(owner, target);
  jsb.unregisterNativeRef(owner, target);
  assert.eq(jsb.nativeRefsOf(owner).get(target), 1);
  jsb.unregisterNativeRef(owner, target);
  assert.eq(jsb.nativeRefsOf(owner).has(target), false);
  jsb.unregisterNativeRef(owner, target);  // one withdrawal too many does nothing
  assert.eq(jsb.nativeRefsOf(owner).size, 0);
});
