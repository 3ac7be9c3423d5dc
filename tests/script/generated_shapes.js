// The shapes every generated native shares: receiver, count, conversions,
// object arguments, overloads, defaults and result policies.

const director = cc.Director.getInstance();
const LOCATION = /^jsb: ERROR: File (?:[\w.]+\/)*jsb_cocos2dx_auto_\d\.cpp: Line: \d+, Function: (\w+)$/;

// The native's name on the location line of a logged report.
function loggedBy(r) {
  const m = LOCATION.exec(r.logs[0] || "");
  return m ? m[1] : null;
}

test("receiver check comes before the count check", () => {
  for (const receiver of [{}, 5, undefined, cc.Node.prototype, cc.Director]) {
    const r = assert.throws(() => cc.Director.prototype.getWinSize.call(receiver, 1, 2),
                            "js_cocos2dx_Director_getWinSize : Invalid Native Object");
    assert.eq(loggedBy(r), "js_cocos2dx_Director_getWinSize");
    assert.eq(r.logs[1], "js_cocos2dx_Director_getWinSize : Invalid Native Object");
  }
});

test("a native of another class is refused as a receiver", () => {
  const cases = [
    [cc.Director.prototype.getWinSize, new cc.Node(), "js_cocos2dx_Director_getWinSize"],
    [cc.Component.prototype.getName, new cc.Scene(), "js_cocos2dx_Component_getName"],
    // Not reference counted: the application is not a configuration, nor the reverse.
    [cc.Application.prototype.getVersion, cc.Configuration.getInstance(), "js_cocos2dx_Application_getVersion"],
    [cc.Configuration.prototype.getInfo || cc.Configuration.prototype.dumpInfo, cc.Application.getInstance(),
     "js_cocos2dx_Configuration_getInfo"],
    [cc.AsyncTaskPool.prototype.stopTasks, cc.Application.getInstance(), "js_cocos2dx_AsyncTaskPool_stopTasks"],
  ];
  for (const [fn, receiver, native] of cases) {
    assert.throws(() => fn.call(receiver, 0), `${native} : Invalid Native Object`);
  }
  // A derived native passes: a Scene's native is a Node.
  const sub = new cc.Component();
  assert.eq(cc.Component.prototype.getName.call(sub), "");
});

test("count messages: with count for methods, without for statics, no log lines", () => {
  const cases = [
    [() => director.setAnimationInterval(), "js_cocos2dx_Director_setAnimationInterval : wrong number of arguments: 0, was expecting 1"],
    [() => director.popSceneWithTransition(1), "js_cocos2dx_Director_popSceneWithTransition : wrong number of arguments: 1, was expecting 2"],
    [() => director.getWinSize(1), "js_cocos2dx_Director_getWinSize : wrong number of arguments: 1, was expecting 0"],
    [() => cc.Director.getInstance(1), "js_cocos2dx_Director_getInstance : wrong number of arguments"],
    [() => cc.Device.vibrate(), "js_cocos2dx_Device_vibrate : wrong number of arguments"],
    [() => cc.Component.create(undefined), "js_cocos2dx_Component_create : wrong number of arguments"],
    // Trailing default: 1 or 2 accepted, the smallest count in the message.
    [() => cc.Configuration.getInstance().getValue(), "js_cocos2dx_Configuration_getValue : wrong number of arguments: 0, was expecting 1"],
    [() => cc.Configuration.getInstance().getValue("a", 1, 2), "js_cocos2dx_Configuration_getValue : wrong number of arguments: 3, was expecting 1"],
  ];
  for (const [fn, message] of cases) {
    const r = assert.throws(fn, message);
    assert.eq(r.logs, [], message);
  }
});

test("every conversion runs before the one logged report", () => {
  const calls = [];
  const r = assert.throws(
      () => director.popSceneWithTransition({ valueOf() { calls.push("a"); return NaN; } },
                                            { valueOf() { calls.push("b"); return "x"; } }),
      "js_cocos2dx_Director_popSceneWithTransition : Error processing arguments");
  assert.eq(calls, ["a", "b"]);
  assert.eq(loggedBy(r), "js_cocos2dx_Director_popSceneWithTransition");
  assert.eq(r.logs[1], "js_cocos2dx_Director_popSceneWithTransition : Error processing arguments");
});

test("an exception thrown by a conversion is the one the script sees", () => {
  const r = assert.throws(() => director.setAnimationInterval({ valueOf() { throw new Error("boom"); } }), "boom");
  assert.eq(r.logs[1], "js_cocos2dx_Director_setAnimationInterval : Error processing arguments");
});

test("number, bool and string conversions", () => {
  const before = director.getAnimationInterval();
  try {
    // Floats are narrowed to single precision and come back as doubles.
    director.setAnimationInterval(0.1);
    assert.eq(director.getAnimationInterval(), Math.fround(0.1));
    director.setAnimationInterval("0.5");
    assert.eq(director.getAnimationInterval(), 0.5);
    director.setAnimationInterval(true);
    assert.eq(director.getAnimationInterval(), 1);
    for (const bad of [NaN, undefined, "abc", {}]) {
      assert.throws(() => director.setAnimationInterval(bad), "js_cocos2dx_Director_setAnimationInterval : Error processing arguments");
    }
  } finally {
    director.setAnimationInterval(before);
  }
  // Booleans never fail.
  for (const [value, expected] of [["", false], [0, false], [NaN, false], [null, false], ["0", true], [{}, true], [-1, true]]) {
    director.setDisplayStats(value);
    assert.eq(director.isDisplayStats(), expected, String(value));
  }
  // Strings: numbers become their text; other kinds fail.
  const c = new cc.Component();
  c.setName(12.5);
  assert.eq(c.getName(), "12.5");
  for (const bad of [{}, null, undefined, true]) {
    assert.throws(() => c.setName(bad), "js_cocos2dx_Component_setName : Error processing arguments");
  }
  assert.eq(c.getName(), "12.5");
});

test("object arguments: null, objects without a native, wrong classes, other values", () => {
  const c = new cc.Component();
  const node = new cc.Node();
  c.setOwner(node);
  assert.eq(c.getOwner(), node);
  c.setOwner(null);
  assert.eq(c.getOwner(), null);
  for (const bad of [{}, new cc.Component(), cc.Node.prototype]) {
    const r = assert.throws(() => c.setOwner(bad), "Invalid Native Object");
    assert.eq(loggedBy(r), "js_cocos2dx_Component_setOwner");
    assert.eq(r.logs[1], "Invalid Native Object");
  }
  for (const bad of [5, "node", undefined, true]) {
    assert.throws(() => c.setOwner(bad), "js_cocos2dx_Component_setOwner : Error processing arguments");
  }
  assert.eq(c.getOwner(), null);
  // A subclass's native passes where its base class is expected.
  const scene = new cc.Scene();
  c.setOwner(scene);
  assert.eq(c.getOwner(), scene);
});

test("result policies", () => {
  // Single-signature create: a new object every call.
  const a = cc.Component.create(), b = cc.Component.create();
  assert.ok(a !== b && a instanceof cc.Component);
  assert.ok(a.__hook !== undefined, "a retaining wrapper carries its hook");
  // Reference-counted singleton: the same object.
  assert.eq(cc.Director.getInstance(), director);
  assert.eq(cc.Configuration.getInstance(), cc.Configuration.getInstance());
  // Not reference counted: an unowned wrapper, also the same object.
  const app = cc.Application.getInstance();
  assert.eq(cc.Application.getInstance(), app);
  assert.eq(app.__hook, undefined);
  // Getters give the engine object's existing script object.
  const node = new cc.Node();
  a.setOwner(node);
  assert.eq(a.getOwner(), node);
});

test("the declared count is the function's length", () => {
  const cases = [
    [cc.Director.prototype.popSceneWithTransition, 2], [cc.Director.prototype.loadMatrix, 2],
    [cc.Director.prototype.pause, 0], [cc.Director.getInstance, 0], [cc.Configuration.prototype.getValue, 1],
    [cc.Configuration.prototype.setValue, 2], [cc.Component.prototype.ctor, 0], [cc.Device.vibrate, 1],
    [cc.ComponentContainer.prototype.remove, 1], [cc.ComponentContainer.prototype.getComponent, 1],
  ];
  for (const [fn, length] of cases) assert.eq(fn.length, length, fn.name);
});
