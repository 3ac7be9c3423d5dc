// The event, dispatcher and listener classes as scripts see them: tables,
// constructors, results and every message form.

const dispatcher = cc.Director.getInstance().getEventDispatcher();

// A logged report: the location line naming `fn`, then the message.
function assertLogged(call, message, fn) {
  const r = harness.call(call);
  assert.eq([r.status, r.message], ["threw", message]);
  assert.eq(r.logs.length, 2, message);
  assert.ok(new RegExp(`^jsb: ERROR: File [\\w./]+: Line: \\d+, Function: ${fn}$`).test(r.logs[0]), r.logs[0]);
  assert.eq(r.logs[1], message);
}

// A plain report: the script error alone.
function assertPlain(call, message) {
  const r = harness.call(call);
  assert.eq([r.status, r.message, r.logs], ["threw", message, []]);
}

test("class tables: names, lengths and renames", () => {
  const tables = {
    Event: [["isStopped", 0], ["getType", 0], ["getCurrentTarget", 0], ["stopPropagation", 0]],
    EventCustom: [["getEventName", 0]],
    EventTouch: [["getEventCode", 0], ["setEventCode", 1], ["getTouches", 0], ["setTouches", 0]],
    EventMouse: [["getButton", 0], ["getLocation", 0], ["setButton", 1], ["setScrollData", 2],
                 ["getPreviousLocationInView", 0], ["getDelta", 0], ["getStartLocation", 0], ["getLocationY", 0],
                 ["getLocationX", 0], ["getLocationInView", 0], ["getScrollY", 0], ["setLocation", 2],
                 ["getScrollX", 0], ["getPreviousLocation", 0], ["getStartLocationInView", 0]],
    EventDispatcher: [["setEnabled", 1], ["removeAllListeners", 0], ["addEventListenerWithSceneGraphPriority", 2],
                      ["addCustomListener", 2], ["addEventListenerWithFixedPriority", 2], ["removeListeners", 1],
                      ["resumeTarget", 1], ["setPriority", 2], ["dispatchEvent", 1], ["pauseTarget", 1],
                      ["removeCustomListeners", 1], ["removeListener", 1], ["isEnabled", 0]],
    EventListener: [["setEnabled", 1], ["isEnabled", 0], ["clone", 0], ["checkAvailable", 0], ["retain", 0],
                    ["release", 0]],
    EventListenerAcceleration: [["init", 1]],
    EventListenerTouchOneByOne: [["isSwallowTouches", 0], ["setSwallowTouches", 1], ["init", 0]],
  };
  for (const [cls, methods] of Object.entries(tables)) {
    for (const [name, length] of methods) {
      assert.eq(typeof cc[cls].prototype[name], "function", `${cls}.${name}`);
      assert.eq(cc[cls].prototype[name].length, length, `${cls}.${name}`);
    }
  }
  for (const [cls, gone] of [["EventDispatcher", "addCustomEventListener"], ["EventMouse", "getCursorX"],
                             ["EventDispatcher", "removeEventListener"], ["EventMouse", "setCursorPosition"]])
    assert.eq(cc[cls].prototype[gone], undefined, `${cls}.${gone}`);
  for (const [cls, length] of [["EventListenerAcceleration", 1], ["EventListenerCustom", 2],
                               ["EventListenerTouchOneByOne", 0], ["EventListenerTouchAllAtOnce", 0],
                               ["EventListenerMouse", 0], ["EventListenerKeyboard", 0], ["EventListenerFocus", 0]])
    assert.eq(cc[cls].create.length, length, cls);
  for (const name of ["registerTargetedDelegate", "registerStandardDelegate", "unregisterTouchDelegate"]) {
    const d = Object.getOwnPropertyDescriptor(cc, name);
    assert.eq([d.value.length, d.writable, d.enumerable, d.configurable], [1, false, false, false], name);
  }
  const create = Object.getOwnPropertyDescriptor(cc.EventListenerMouse, "create");
  assert.eq([create.writable, create.enumerable, create.configurable], [false, false, false]);
  const getTouches = Object.getOwnPropertyDescriptor(cc.EventTouch.prototype, "getTouches");
  assert.eq([getTouches.writable, getTouches.enumerable, getTouches.configurable], [true, true, false]);
});

test("cc.EventKeyboard: a hand-written class under cc.Event", () => {
  const proto = cc.EventKeyboard.prototype;
  assert.eq(Object.getPrototypeOf(proto), cc.Event.prototype);
  assert.eq(proto.__nativeObj, true);
  assert.eq(Object.prototype.hasOwnProperty.call(proto, "_className"), false);
  assert.eq(Object.prototype.hasOwnProperty.call(proto, "__is_ref"), false);
  assert.eq(cc.EventKeyboard.extend, undefined);
  globalThis.parseKeyCode = (k) => k;
  try {
    const e = new cc.EventKeyboard(7, 1);
    assert.eq([e.getType(), e.isStopped()], [1, false]);
    e.stopPropagation();
    assert.eq(e.isStopped(), true);
  } finally {
    delete globalThis.parseKeyCode;
  }
});

test("event constructors", () => {
  assert.eq(new cc.Event(6).getType(), 6);
  assert.eq(new cc.EventCustom("hello").getEventName(), "hello");
  assert.eq(new cc.EventCustom(5).getEventName(), "5");
  assert.eq(new cc.EventMouse(3).getType(), 3);
  assert.eq(new cc.EventTouch().getEventCode(), 0);
  assert.eq(new cc.EventAcceleration({ x: 1, y: 2, z: 3, timestamp: 4 }).getType(), 2);
  assert.eq(new cc.EventFocus(null, null).getType(), 4);
  assert.eq(new cc.EventDispatcher().isEnabled(), true);
  for (const cls of ["EventListenerAcceleration", "EventListenerCustom", "EventListenerFocus", "EventListenerKeyboard",
                     "EventListenerMouse", "EventListenerTouchAllAtOnce", "EventListenerTouchOneByOne"]) {
    const l = new cc[cls]();
    assert.ok(l instanceof cc.EventListener, cls);
    assert.eq(l.checkAvailable(), cls === "EventListenerMouse", cls);
  }
  for (const [make, name] of [[() => new cc.Event(), "Event"], [() => new cc.Event("x"), "Event"],
                              [() => new cc.EventCustom(), "EventCustom"], [() => new cc.EventMouse(), "EventMouse"],
                              [() => new cc.EventAcceleration(), "EventAcceleration"],
                              [() => new cc.EventFocus(5, null), "EventFocus"]]) {
    assertLogged(make, `js_cocos2dx_${name}_constructor : Error processing arguments`,
                 `js_cocos2dx_${name}_constructor`);
  }
  const r = harness.call(() => new cc.EventFocus({}, null));
  assert.eq([r.message, r.logs[1]], ["Invalid Native Object", "Invalid Native Object"]);
  assert.stops(() => new cc.EventListener());
});

test("event natives: receivers, counts and values", () => {
  const mouse = new cc.EventMouse(1);
  mouse.setLocation(3, 4);
  mouse.setLocation(10, 20);
  mouse.setButton(2);
  mouse.setScrollData(1.5, -2);
  assert.eq([mouse.getLocationX(), mouse.getLocationY(), mouse.getButton()], [10, 20, 2]);
  assert.eq([mouse.getLocation(), mouse.getPreviousLocation(), mouse.getStartLocation(), mouse.getDelta()],
            [{ x: 10, y: 20 }, { x: 3, y: 4 }, { x: 3, y: 4 }, { x: 7, y: 16 }]);
  assert.eq([mouse.getScrollX(), mouse.getScrollY()], [1.5, -2]);
  const winHeight = cc.Director.getInstance().getWinSize().height;
  assert.eq(mouse.getLocationInView(), { x: 10, y: winHeight - 20 });
  assert.eq(new cc.Event(0).getCurrentTarget(), null);

  const touchEvent = new cc.EventTouch();
  touchEvent.setEventCode(2);
  assert.eq(touchEvent.getEventCode(), 2);
  assertPlain(() => touchEvent.setEventCode(), "js_cocos2dx_EventTouch_setEventCode : wrong number of arguments: 0, was expecting 1");
  assertLogged(() => mouse.setScrollData("a", 1), "js_cocos2dx_EventMouse_setScrollData : Error processing arguments",
               "js_cocos2dx_EventMouse_setScrollData");
  assertLogged(() => cc.Event.prototype.isStopped.call({}), "js_cocos2dx_Event_isStopped : Invalid Native Object",
               "js_cocos2dx_Event_isStopped");
  assertLogged(() => cc.EventMouse.prototype.getLocationX.call(new cc.Event(3)),
               "js_cocos2dx_EventMouse_getCursorX : Invalid Native Object", "js_cocos2dx_EventMouse_getCursorX");
});

test("cc.EventTouch getTouches and setTouches", () => {
  const t1 = new cc.Touch(), t2 = new cc.Touch();
  t1.setTouchInfo(1, 0, 0);
  t2.setTouchInfo(2, 0, 0);
  const e = new cc.EventTouch();
  assert.eq(e.getTouches(), []);
  assert.eq(e.setTouches([t1, 5, null, new cc.Node(), {}, t2]), undefined);
  const touches = e.getTouches();
  assert.eq(touches.length, 2);
  assert.ok(touches[0] === t1 && touches[1] === t2);
  assertPlain(() => e.getTouches(1), "js_cocos2dx_EventTouch_getTouches : wrong number of arguments: 1, was expecting 0");
  assertPlain(() => e.setTouches(), "js_cocos2dx_EventTouch_setTouches : wrong number of arguments: 0, was expecting 1");
  for (const bad of [5, "t", { length: 1, 0: t1 }, null])
    assert.stops(() => e.setTouches(bad), String(bad));
  assert.eq(e.getTouches().length, 2, "a refused list changes nothing");
  for (const name of ["getTouches", "setTouches"]) {
    assertLogged(() => cc.EventTouch.prototype[name].call(new cc.Event(0), []),
                 `js_cocos2dx_EventTouch_${name} : Invalid Native Object`, `js_cocos2dx_EventTouch_${name}`);
  }
});

test("dispatcher natives: messages", () => {
  const n = "js_cocos2dx_EventDispatcher_";
  assertLogged(() => cc.EventDispatcher.prototype.isEnabled.call({}), `${n}isEnabled : Invalid Native Object`,
               `${n}isEnabled`);
  assertPlain(() => dispatcher.setEnabled(), `${n}setEnabled : wrong number of arguments: 0, was expecting 1`);
  assertPlain(() => dispatcher.pauseTarget(), `${n}pauseEventListenersForTarget : wrong number of arguments: 0, was expecting 1`);
  assertPlain(() => dispatcher.resumeTarget(null, true, 1),
              `${n}resumeEventListenersForTarget : wrong number of arguments: 3, was expecting 1`);
  assertLogged(() => dispatcher.pauseTarget(5), `${n}pauseEventListenersForTarget : Error processing arguments`,
               `${n}pauseEventListenersForTarget`);
  assertLogged(() => dispatcher.addEventListenerWithFixedPriority("x", 1),
               `${n}addEventListenerWithFixedPriority : Error processing arguments`,
               `${n}addEventListenerWithFixedPriority`);
  assertLogged(() => dispatcher.addEventListenerWithFixedPriority({}, 1), "Invalid Native Object",
               `${n}addEventListenerWithFixedPriority`);
  assertLogged(() => dispatcher.addCustomListener(Symbol("s"), () => {}), `${n}addCustomEventListener : Error processing arguments`,
               `${n}addCustomEventListener`);
  for (const args of [[], ["abc"], [5, true], [1, 2, 3], [undefined]])
    assertPlain(() => dispatcher.removeListeners(...args), `${n}removeEventListenersForTarget : wrong number of arguments`);
  assertLogged(() => dispatcher.removeListeners({}), "Invalid Native Object", `${n}removeEventListenersForTarget`);
  for (const ok of [[null], [3], ["3"], [new cc.Node()], [null, true], [new cc.Node(), 0]])
    assert.eq(dispatcher.removeListeners(...ok), undefined);
  for (const [name, count] of [["pauseTarget", 1], ["resumeTarget", 2]])
    assert.eq(dispatcher[name](...[null, true].slice(0, count)), undefined);
});

test("dispatcher natives: results and null arguments", () => {
  const d = new cc.EventDispatcher();
  let heard = [];
  const custom = d.addCustomListener(5, (e) => heard.push(e.getEventName()));
  assert.ok(custom instanceof cc.EventListenerCustom);
  const empty = d.addCustomListener("nothing", null);
  assert.ok(empty instanceof cc.EventListenerCustom && empty !== custom);
  assert.eq(empty.checkAvailable(), false);
  d.dispatchEvent(new cc.EventCustom("5"));
  d.dispatchEvent(new cc.EventCustom("nothing"));
  assert.eq(heard, ["5"]);
  for (const call of [() => d.dispatchEvent(null), () => d.removeListener(null), () => d.setPriority(null, 3),
                      () => d.addEventListenerWithFixedPriority(null, 1),
                      () => d.addEventListenerWithSceneGraphPriority(null, null),
                      () => d.addEventListenerWithSceneGraphPriority(custom, null),
                      () => d.addEventListenerWithFixedPriority(custom, 0)])
    assert.eq(call(), undefined);
  d.removeCustomListeners(5);
  d.dispatchEvent(new cc.EventCustom("5"));
  assert.eq(heard, ["5"]);

  // An event dispatched as the wrong kind reaches no one.
  const keys = cc.EventListenerKeyboard.create();
  keys._onKeyPressed = () => heard.push("key");
  d.addEventListenerWithFixedPriority(keys, 1);
  d.dispatchEvent(new cc.Event(1));
  d.dispatchEvent(new cc.Event(0));
  d.dispatchEvent(new cc.Event(99));
  assert.eq(heard, ["5"]);
  d.removeAllListeners();
});

test("listener factories and the custom and acceleration listeners", () => {
  for (const cls of ["EventListenerTouchOneByOne", "EventListenerTouchAllAtOnce", "EventListenerMouse",
                     "EventListenerKeyboard", "EventListenerFocus"]) {
    const l = cc[cls].create();
    assert.ok(l instanceof cc[cls], cls);
    assert.eq([l.checkAvailable(), l.isEnabled()], [true, true], cls);
    assertPlain(() => cc[cls].create(1), "wrong number of arguments: 1, was expecting 0");
  }
  const custom = cc.EventListenerCustom.create("n", null);
  assert.eq(custom.checkAvailable(), false);
  assert.ok(cc.EventListenerCustom.create("n", () => {}) !== custom, "a new object each time");
  assertLogged(() => cc.EventListenerCustom.create(Symbol("s"), () => {}),
               "js_cocos2dx_EventListenerCustom_create : Error processing arguments",
               "js_cocos2dx_EventListenerCustom_create");
  assertPlain(() => cc.EventListenerCustom.create("n"), "js_cocos2dx_EventListenerCustom_create : wrong number of arguments");
  const acc = new cc.EventListenerAcceleration();
  assert.eq(acc.checkAvailable(), false);
  assert.eq(acc.init(() => {}), true);
  assert.eq(acc.checkAvailable(), true);
  assert.eq(acc.init(42), true, "a non-function is an empty callback");
  assert.eq(acc.checkAvailable(), false);
  const swallow = cc.EventListenerTouchOneByOne.create();
  assert.eq(swallow.isSwallowTouches(), false);
  swallow.setSwallowTouches(1);
  assert.eq(swallow.isSwallowTouches(), true);
  assert.eq([swallow.retain(), swallow.release()], [undefined, undefined]);
});

test("touch delegate natives: counts and arguments", () => {
  for (const [call, message] of [
    [() => cc.registerTargetedDelegate(1, true), "wrong number of arguments: 2, was expecting 3"],
    [() => cc.registerTargetedDelegate(), "wrong number of arguments: 0, was expecting 3"],
    [() => cc.registerStandardDelegate(), "wrong number of arguments: 0, was expecting 2"],
    [() => cc.registerStandardDelegate({}, 1, 2), "wrong number of arguments: 3, was expecting 2"],
    [() => cc.unregisterTouchDelegate(), "wrong number of arguments: 0, was expecting 1"],
  ])
    assertPlain(call, message);
  const before = engineInput.delegateCount();
  for (const [call, fn] of [
    [() => cc.registerTargetedDelegate("x", true, {}), "jsb_manual_registerTargetedDelegate"],
    [() => cc.registerTargetedDelegate(1, true, 5), "jsb_manual_registerTargetedDelegate"],
    [() => cc.registerStandardDelegate(null), "jsb_manual_registerStandardDelegate"],
    [() => cc.registerStandardDelegate({}, NaN), "jsb_manual_registerStandardDelegate"],
    // Priority 0 belongs to scene-graph listeners: such a delegate would never hear a touch.
    [() => cc.registerTargetedDelegate(0, true, {}), "jsb_manual_registerTargetedDelegate"],
    [() => cc.registerTargetedDelegate(-0, false, {}), "jsb_manual_registerTargetedDelegate"],
    [() => cc.registerStandardDelegate({}, 0), "jsb_manual_registerStandardDelegate"],
    [() => cc.registerStandardDelegate({}, "0"), "jsb_manual_registerStandardDelegate"],
    [() => cc.unregisterTouchDelegate("x"), "jsb_manual_unregisterTouchDelegate"],
  ])
    assertLogged(call, `${fn} : Error processing arguments`, fn);
  assert.eq(engineInput.delegateCount(), before, "a refused call makes no delegate");
  const obj = {};
  const listeners = engineInput.listenerCount();
  assert.eq(cc.registerStandardDelegate(obj, "4"), undefined, "the priority goes through the number reader");
  assert.eq(engineInput.listenerCount(), listeners + 1);
  cc.unregisterTouchDelegate(obj);
  assert.eq(engineInput.listenerCount(), listeners);
  assert.eq(engineInput.delegateCount(), before);
});
