// Cases the fuzzer (tests/fuzz) found, each cut down to its smallest form.

// The native-reference hooks of the boot scripts are script: they can throw
// (replaced, or out of stack deep in a handler chain). The native that called
// them reports the failure and still returns normally with nothing pending.
function withThrowingHook(name, body) {
  const saved = jsb[name];
  jsb[name] = function () {
    throw new Error("hook refused");
  };
  try {
    return body();
  } finally {
    jsb[name] = saved;
  }
}

const dispatcher = () => cc.Director.getInstance().getEventDispatcher();

for (const [hook, label, make] of [
  ["registerNativeRef", "addEventListenerWithSceneGraphPriority", () => {
    const node = new cc.Node();
    const listener = cc.EventListenerKeyboard.create();
    return () => dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
  }],
  ["registerNativeRef", "addEventListenerWithFixedPriority", () => {
    const listener = cc.EventListenerKeyboard.create();
    return () => dispatcher().addEventListenerWithFixedPriority(listener, 1);
  }],
  ["registerNativeRef", "addChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    return () => parent.addChild(child);
  }],
  ["unregisterNativeRef", "removeChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    return () => parent.removeChild(child);
  }],
]) {
  test(`${label} with a throwing jsb.${hook} returns with nothing pending`, () => {
    const call = make();
    const r = withThrowingHook(hook, () => harness.call(call));
    assert.eq(r.status, "ok", r.message);
    assert.eq(harness.lastFormattedLog().includes("hook refused"), true, "the failure is reported");
  });
}
