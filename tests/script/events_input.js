// Input reaching script handlers: the engine's input road through the
// dispatcher, the listener factories and relays, the forwarders and the
// touch delegates.

const director = cc.Director.getInstance();
const dispatcher = director.getEventDispatcher();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const winHeight = director.getWinSize().height;

// Runs `body` on a fresh running scene; every listener goes afterwards.
function onStage(body) {
  const scene = new cc.Scene();
  director.pushScene(scene);
  harness.step();
  try {
    body(scene);
  } finally {
    dispatcher.removeAllListeners();
    engineInput.cancelAllTouches();
    director.popScene();
    harness.step();
  }
}

// A one-by-one listener whose handlers log "<name>:<phase><touch id>".
function touchListener(log, name, { claims = true, swallow = false } = {}) {
  const l = cc.EventListenerTouchOneByOne.create();
  l.setSwallowTouches(swallow);
  l.onTouchBegan = (t) => (log.push(`${name}:began${t.getID()}`), claims);
  l.onTouchMoved = (t) => log.push(`${name}:moved${t.getID()}`);
  l.onTouchEnded = (t) => log.push(`${name}:ended${t.getID()}`);
  l.onTouchCancelled = (t) => log.push(`${name}:cancelled${t.getID()}`);
  return l;
}

function tap(id, x, y) {
  engineInput.touchesBegin([[id, x, y]]);
  engineInput.touchesMove([[id, x + 5, y]]);
  engineInput.touchesEnd([[id, x + 10, y]]);
}

test("one event, end to end: engine touch to onTouchBegan and back", () => {
  onStage((scene) => {
    const node = new cc.Node();
    scene.addChild(node);
    const listener = cc.EventListenerTouchOneByOne.create();
    const calls = [];
    let kept;
    listener.onTouchBegan = function (touch, event) {
      calls.push({
        self: this === listener, id: touch.getID(), location: touch.getLocation(),
        code: event.getEventCode(), target: event.getCurrentTarget() === node,
        touches: event.getTouches().length, sameTouch: event.getTouches()[0] === touch,
      });
      kept = [touch, event];
      return true;
    };
    listener.onTouchEnded = (touch) => calls.push({ ended: touch.getID(), location: touch.getLocation() });
    dispatcher.addEventListenerWithSceneGraphPriority(listener, node);

    engineInput.touchesBegin([[77, 100, 200]]);
    assert.eq(calls, [{ self: true, id: 0, location: { x: 100, y: winHeight - 200 }, code: 0, target: true,
                        touches: 1, sameTouch: true }]);
    // The short-lived wrappers were cut loose from the engine's objects.
    assert.throws(() => kept[0].getID(), "js_cocos2dx_Touch_getID : Invalid Native Object");
    assert.throws(() => kept[1].getEventCode(), "js_cocos2dx_EventTouch_getEventCode : Invalid Native Object");
    // Claimed: the end comes to the same listener.
    engineInput.touchesEnd([[77, 130, 220]]);
    assert.eq(calls[1], { ended: 0, location: { x: 130, y: winHeight - 220 } });
    assert.eq(engineInput.touchesDown(), 0);
  });
});

test("a listener claims only when onTouchBegan returns the boolean true", () => {
  for (const [result, claimed] of [[true, true], [false, false], [1, false], [{}, false], ["yes", false],
                                   [undefined, false], [null, false]]) {
    onStage(() => {
      const log = [];
      const l = touchListener(log, "l");
      l.onTouchBegan = () => (log.push("began"), result);
      dispatcher.addEventListenerWithFixedPriority(l, 1);
      tap(1, 10, 10);
      assert.eq(log, claimed ? ["began", "l:moved0", "l:ended0"] : ["began"], String(result));
    });
  }
  onStage(() => {
    const log = [];
    const l = touchListener(log, "l");
    delete l.onTouchBegan;  // no handler: never claims
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    tap(1, 10, 10);
    assert.eq(log, []);
  });
});

test("claiming and swallowing between two touch listeners", () => {
  const cases = [
    // first claims, first swallows, second claims -> what each hears
    [true, true, true, ["a:began0", "a:moved0", "a:ended0"]],
    [true, false, true, ["a:began0", "b:began0", "a:moved0", "b:moved0", "a:ended0", "b:ended0"]],
    [false, true, true, ["a:began0", "b:began0", "b:moved0", "b:ended0"]],
    [false, false, false, ["a:began0", "b:began0"]],
  ];
  for (const [aClaims, aSwallows, bClaims, heard] of cases) {
    onStage(() => {
      const log = [];
      dispatcher.addEventListenerWithFixedPriority(touchListener(log, "b", { claims: bClaims }), 2);
      dispatcher.addEventListenerWithFixedPriority(touchListener(log, "a", { claims: aClaims, swallow: aSwallows }), 1);
      tap(5, 50, 50);
      assert.eq(log, heard, `${aClaims} ${aSwallows} ${bClaims}`);
    });
  }
});

test("all-at-once listeners get the touches nobody swallowed, as an array", () => {
  onStage(() => {
    const log = [];
    const picky = touchListener(log, "one", { swallow: true });
    picky.onTouchBegan = (t) => t.getID() === 1;
    const all = cc.EventListenerTouchAllAtOnce.create();
    all.onTouchesBegan = function (touches, event) {
      log.push(["began", touches.map((t) => t.getID()), event.getEventCode(), Array.isArray(touches)]);
    };
    all.onTouchesEnded = (touches) => log.push(["ended", touches.map((t) => t.getID())]);
    dispatcher.addEventListenerWithFixedPriority(picky, 1);
    dispatcher.addEventListenerWithFixedPriority(all, 2);
    engineInput.touchesBegin([[10, 1, 1], [11, 2, 2], [12, 3, 3]]);
    engineInput.touchesEnd([[10, 1, 1], [11, 2, 2], [12, 3, 3]]);
    assert.eq(log, [["began", [0, 2], 0, true], "one:ended1", ["ended", [0, 2]]]);
  });
});

test("priorities: fixed below zero, scene graph from the top, fixed above zero", () => {
  onStage((scene) => {
    const back = new cc.Node(), front = new cc.Node(), under = new cc.Node();
    scene.addChild(back, 0);
    scene.addChild(front, 3);
    front.addChild(under, -1);
    const order = [];
    const make = (name) => cc.EventListenerCustom.create("order", () => order.push(name));
    dispatcher.addEventListenerWithFixedPriority(make("+2"), 2);
    dispatcher.addEventListenerWithSceneGraphPriority(make("back"), back);
    dispatcher.addEventListenerWithFixedPriority(make("-7"), -7);
    dispatcher.addEventListenerWithSceneGraphPriority(make("under"), under);
    dispatcher.addEventListenerWithSceneGraphPriority(make("front"), front);
    const plusOne = make("+1");
    dispatcher.addEventListenerWithFixedPriority(plusOne, 10);
    dispatcher.setPriority(plusOne, 1);
    const offStage = new cc.Node();
    dispatcher.addEventListenerWithSceneGraphPriority(make("off stage"), offStage);
    dispatcher.dispatchEvent(new cc.EventCustom("order"));
    assert.eq(order, ["-7", "front", "under", "back", "+1", "+2"]);

    order.length = 0;
    dispatcher.pauseTarget(front, true);
    dispatcher.dispatchEvent(new cc.EventCustom("order"));
    assert.eq(order, ["-7", "back", "+1", "+2"]);
    order.length = 0;
    dispatcher.resumeTarget(front);
    dispatcher.dispatchEvent(new cc.EventCustom("order"));
    assert.eq(order, ["-7", "front", "back", "+1", "+2"]);
  });
});

test("scene-graph order follows changes made between dispatches", () => {
  onStage((scene) => {
    const a = new cc.Node(), b = new cc.Node(), c = new cc.Node();
    scene.addChild(a, 1);
    scene.addChild(b, 2);
    const order = [];
    const dispatch = () => {
      order.length = 0;
      dispatcher.dispatchEvent(new cc.EventCustom("moves"));
      return order.slice();
    };
    for (const [name, node] of [["a", a], ["b", b], ["c", c]])
      dispatcher.addEventListenerWithSceneGraphPriority(cc.EventListenerCustom.create("moves", () => order.push(name)), node);
    assert.eq(dispatch(), ["b", "a"], "c is off stage");
    assert.eq(dispatch(), ["b", "a"], "nothing changed");
    a.setLocalZOrder(5);
    assert.eq(dispatch(), ["a", "b"], "a local z order");
    scene.addChild(c, 3);
    assert.eq(dispatch(), ["a", "c", "b"], "a child added");
    b.setGlobalZOrder(1);
    assert.eq(dispatch(), ["b", "a", "c"], "a global z order");
    b.setGlobalZOrder(0);
    c.removeFromParent();
    a.addChild(c, -1);
    assert.eq(dispatch(), ["a", "c", "b"], "moved under another parent");
    scene.reorderChild(b, 9);
    assert.eq(dispatch(), ["b", "a", "c"], "reordered");
    a.removeAllChildren();
    assert.eq(dispatch(), ["b", "a"], "children removed");
  });
});

test("the handlers of one dispatch share the touch and event objects, cut loose once it is over", () => {
  onStage((scene) => {
    const seen = [];
    let inner = null;
    for (let i = 0; i < 3; i++) {
      const node = new cc.Node();
      scene.addChild(node);
      const l = cc.EventListenerTouchOneByOne.create();
      l.onTouchBegan = (touch, event) => {
        seen.push([touch, event]);
        if (i === 0) {
          // A dispatch inside the dispatch: the touch stays usable meanwhile.
          dispatcher.dispatchEvent(new cc.EventCustom("inside"));
          inner = touch.getID();
        }
        return false;
      };
      dispatcher.addEventListenerWithSceneGraphPriority(l, node);
    }
    dispatcher.addCustomListener("inside", () => {});
    engineInput.touchesBegin([[5, 10, 10]]);
    assert.eq(seen.length, 3);
    assert.ok(seen.every(([t, e]) => t === seen[0][0] && e === seen[0][1]), "one touch and one event object");
    assert.eq(inner, 0);
    assert.throws(() => seen[0][0].getID(), "js_cocos2dx_Touch_getID : Invalid Native Object");
    assert.throws(() => seen[0][1].getEventCode(), "js_cocos2dx_EventTouch_getEventCode : Invalid Native Object");
    engineInput.cancelAllTouches();
  });
});

test("a dispatch inside a handler lets go of its own objects when it is over", () => {
  onStage((scene) => {
    const keyEvents = [];
    const keys = cc.EventListenerKeyboard.create();
    // Inside its own dispatch the event works.
    keys._onKeyPressed = (code, event) => keyEvents.push({ code, event, works: event.isStopped() === false });
    dispatcher.addEventListenerWithFixedPriority(keys, 1);
    const node = new cc.Node();
    scene.addChild(node);
    const touchListener = cc.EventListenerTouchOneByOne.create();
    let touchSeen = null;
    let checks = null;
    touchListener.onTouchBegan = (touch) => {
      touchSeen = touch;
      engineInput.key(40, true);  // its event is freed when its dispatch is over
      engineInput.key(41, true);  // a new event, maybe made where the old one was
      const cut = (e) => harness.call(() => e.isStopped()).status === "threw";
      checks = { cut: keyEvents.map((k) => cut(k.event)), distinct: keyEvents[0].event !== keyEvents[1].event,
                 touchStillLinked: touch.getID() === 0 };
      return false;
    };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener, node);
    engineInput.touchesBegin([[3, 10, 10]]);
    assert.eq(keyEvents.map((k) => [k.code, k.works]), [[40, true], [41, true]]);
    assert.eq(checks, { cut: [true, true], distinct: true, touchStillLinked: true });
    assert.throws(() => touchSeen.getID(), "js_cocos2dx_Touch_getID : Invalid Native Object");
    engineInput.cancelAllTouches();
  });
});

test("stopPropagation from a handler ends the dispatch", () => {
  onStage(() => {
    const order = [];
    dispatcher.addCustomListener("stop", (e) => {
      order.push("first");
      e.stopPropagation();
      order.push(e.isStopped());
    });
    dispatcher.addCustomListener("stop", () => order.push("second"));
    dispatcher.dispatchEvent(new cc.EventCustom("stop"));
    assert.eq(order, ["first", true]);
  });
});

test("removal and addition during dispatch", () => {
  onStage(() => {
    const order = [];
    let later, self, added;
    self = dispatcher.addCustomListener("e", () => {
      order.push("self");
      dispatcher.removeListener(self);
      dispatcher.removeListener(later);
      added = dispatcher.addCustomListener("e", () => order.push("added"));
    });
    later = dispatcher.addCustomListener("e", () => order.push("later"));
    dispatcher.dispatchEvent(new cc.EventCustom("e"));
    assert.eq(order, ["self"]);
    dispatcher.dispatchEvent(new cc.EventCustom("e"));
    assert.eq(order, ["self", "added"]);

    // Removing the touch listener that is being called, and all listeners.
    const log = [];
    const l = touchListener(log, "t");
    l.onTouchBegan = () => (log.push("began"), dispatcher.removeListener(l), true);
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    dispatcher.addEventListenerWithFixedPriority(touchListener(log, "u"), 2);
    tap(1, 1, 1);
    assert.eq(log, ["began", "u:began0", "u:moved0", "u:ended0"]);
    dispatcher.addCustomListener("all", () => dispatcher.removeAllListeners());
    dispatcher.addCustomListener("all", () => log.push("never"));
    dispatcher.dispatchEvent(new cc.EventCustom("all"));
    assert.eq(engineInput.listenerCount(), 0);
    assert.eq(log.includes("never"), false);
  });
});

test("a throwing handler is reported, leaves nothing pending and stays installed", () => {
  onStage(() => {
    let calls = 0;
    dispatcher.addCustomListener("boom", (e) => {
      calls++;
      throw new Error("bang " + e.getEventName());
    });
    const custom = cc.EventListenerCustom.create("boom", () => calls++);
    dispatcher.addEventListenerWithFixedPriority(custom, 5);
    for (let i = 0; i < 2; i++) {
      const r = harness.call(() => dispatcher.dispatchEvent(new cc.EventCustom("boom")));
      assert.eq(r.status, "ok");
      assert.ok(/Error: bang boom/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
    }
    assert.eq(calls, 4);

    const log = [];
    const l = touchListener(log, "t");
    l.onTouchBegan = () => {
      log.push("began");
      throw new Error("touchy");
    };
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    tap(1, 1, 1);
    tap(2, 1, 1);
    assert.eq(log, ["began", "began"], "a throwing onTouchBegan claims nothing");
  });
});

test("keyboard: script events through parseKeyCode, engine keys as they are", () => {
  onStage(() => {
    const seen = [];
    const l = cc.EventListenerKeyboard.create();
    l._onKeyPressed = function (code, event) {
      seen.push(["down", code, event instanceof cc.Event, this === l]);
    };
    l._onKeyReleased = (code) => seen.push(["up", code]);
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    const parsed = [];
    globalThis.parseKeyCode = function (...args) {
      parsed.push(args);
      return { a: 124, b: 125 }[args[0]];
    };
    try {
      dispatcher.dispatchEvent(new cc.EventKeyboard("a", true));
      dispatcher.dispatchEvent(new cc.EventKeyboard("b"));  // one argument: released
      assert.eq(parsed, [["a", true], ["b"]]);
      const r = harness.call(() => new cc.EventKeyboard("zz", true));
      assert.eq(r.message, "js_cocos2dx_EventKeyboard_constructor : Error processing arguments");
      assert.eq(r.logs.length, 2);
    } finally {
      delete globalThis.parseKeyCode;
    }
    engineInput.key(6, true);
    engineInput.key(6, false);
    assert.eq(seen, [["down", 124, true, true], ["up", 125], ["down", 6, true, true], ["up", 6]]);
    assert.throws(() => new cc.EventKeyboard(124, true), "js_cocos2dx_EventKeyboard_constructor : Error processing arguments");
  });
});

test("mouse: buttons, movement and wheel; no handler for a mouse event without a kind", () => {
  onStage(() => {
    const seen = [];
    const m = cc.EventListenerMouse.create();
    m.onMouseDown = (e) => seen.push(["down", e.getButton(), e.getLocationX(), e.getLocationY(), e.getLocation()]);
    m.onMouseUp = (e) => seen.push(["up", e.getButton()]);
    m.onMouseMove = (e) => seen.push(["move", e.getLocationInView()]);
    m.onMouseScroll = (e) => seen.push(["scroll", e.getScrollX(), e.getScrollY()]);
    dispatcher.addEventListenerWithFixedPriority(m, 1);
    engineInput.mouseDown(1, 10, 20);
    engineInput.mouseMove(1, 15, 25);
    engineInput.mouseUp(1, 15, 25);
    engineInput.scroll(0, -3, 15, 25);
    const none = new cc.EventMouse(0);
    dispatcher.dispatchEvent(none);
    assert.eq(seen, [["down", 1, 10, winHeight - 20, { x: 10, y: winHeight - 20 }], ["move", { x: 15, y: 25 }],
                     ["up", 1], ["scroll", 0, -3]]);
  });
});

test("acceleration and focus listeners", () => {
  onStage(() => {
    const seen = [];
    const acc = cc.EventListenerAcceleration.create(function (a, e) {
      seen.push([a, e.getType(), this === cc.EventListenerAcceleration]);
    });
    dispatcher.addEventListenerWithFixedPriority(acc, 1);
    engineInput.acceleration(1, 2, 3, 4);
    engineInput.acceleration(1, 2, 3, 4);
    assert.eq(seen[0], [{ x: 1, y: 2, z: 3, timestamp: 4 }, 2, true]);
    assert.ok(seen[0][0] !== seen[1][0], "a fresh record per call");

    const focus = cc.EventListenerFocus.create();
    focus.onFocusChanged = (losing, gaining) => seen.push(["focus", losing, gaining]);
    dispatcher.addEventListenerWithFixedPriority(focus, 1);
    engineInput.focus(null, null);
    dispatcher.dispatchEvent(new cc.EventFocus(null, null));
    assert.eq(seen.slice(2), [["focus", null, null], ["focus", null, null]]);
  });
});

test("a script's own touch and event objects stay linked after the call", () => {
  onStage(() => {
    const got = [];
    const l = cc.EventListenerTouchOneByOne.create();
    l.onTouchBegan = (t, e) => (got.push(t, e), false);
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    const touch = new cc.Touch();
    touch.setTouchInfo(3, 10, 20);
    const event = new cc.EventTouch();
    event.setEventCode(0);
    event.setTouches([touch]);
    dispatcher.dispatchEvent(event);
    assert.ok(got[0] === touch && got[1] === event);
    assert.eq(touch.getID(), 3);
    assert.eq(event.getTouches()[0], touch);
  });
});

test("listener settings: enabled flags, swallowing, clone", () => {
  onStage(() => {
    const log = [];
    const l = touchListener(log, "l", { swallow: true });
    dispatcher.addEventListenerWithFixedPriority(l, 1);
    l.setEnabled(false);
    assert.eq(l.isEnabled(), false);
    tap(1, 1, 1);
    l.setEnabled(true);
    dispatcher.setEnabled(false);
    assert.eq(dispatcher.isEnabled(), false);
    tap(1, 1, 1);
    dispatcher.setEnabled(true);
    assert.eq(log, []);

    const copy = l.clone();
    assert.ok(copy instanceof cc.EventListenerTouchOneByOne && copy !== l);
    assert.eq([copy.isSwallowTouches(), copy.checkAvailable(), l.checkAvailable()], [true, true, true]);
    assert.eq(cc.EventListenerKeyboard.create().checkAvailable(), true);
    assert.eq(new cc.EventListenerKeyboard().checkAvailable(), false);
    assert.eq(new cc.EventListenerKeyboard().init(), true);
    // The copy calls the handlers it was cloned with, on its own object.
    dispatcher.removeListener(l);
    dispatcher.addEventListenerWithFixedPriority(copy, 1);
    tap(2, 1, 1);
    assert.eq(log, ["l:began0", "l:moved0", "l:ended0"]);
  });
});

// Each row: a listener made with `handler` and what makes it hear once.
const cloneRows = [
  ["custom", (h) => cc.EventListenerCustom.create("cloned", () => h()),
   () => dispatcher.dispatchEvent(new cc.EventCustom("cloned"))],
  ["dispatcher-made custom", (h) => {
    const l = dispatcher.addCustomListener("cloned", () => h());
    dispatcher.removeListener(l);
    return l;
  }, () => dispatcher.dispatchEvent(new cc.EventCustom("cloned"))],
  ["acceleration", (h) => cc.EventListenerAcceleration.create(() => h()), () => engineInput.acceleration(1, 2, 3, 4)],
  ["touch", (h) => Object.assign(cc.EventListenerTouchOneByOne.create(), { onTouchBegan: () => (h(), false) }),
   () => tap(1, 1, 1)],
  ["touches", (h) => Object.assign(cc.EventListenerTouchAllAtOnce.create(), { onTouchesBegan: () => h() }),
   () => tap(1, 1, 1)],
  ["mouse", (h) => Object.assign(cc.EventListenerMouse.create(), { onMouseDown: () => h() }),
   () => (engineInput.mouseDown(1, 1, 1), engineInput.mouseUp(1, 1, 1))],
  ["keyboard", (h) => Object.assign(cc.EventListenerKeyboard.create(), { onKeyPressed: () => h() }),
   () => (engineInput.key(6, true), engineInput.key(6, false))],
  ["focus", (h) => Object.assign(cc.EventListenerFocus.create(), { onFocusChanged: () => h() }),
   () => engineInput.focus(null, null)],
];
// A handler whose closure keeps a node: its going shows in the live count.
function countingHandler(counts, name) {
  const node = new cc.Node();
  return () => counts.push([name, node.getTag()]);
}
for (const [name, make, hear] of cloneRows) {
  test(`clone of a ${name} listener: it keeps its callback when the original goes; dropping it frees the callback`, () => {
    const before = settledRefs();
    const counts = [];
    onStage(() => {
      let original = make(countingHandler(counts, name));
      let copy = original.clone();
      assert.ok(copy instanceof original.constructor && copy !== original);
      original = null;
      settledRefs();
      dispatcher.addEventListenerWithFixedPriority(copy, 1);
      hear();
      assert.eq(counts, [[name, -1]]);
      dispatcher.removeListener(copy);
      copy = null;
    });
    assert.eq(settledRefs(), before);
  });
}

test("removeListeners by node, by type and by null; pauseTarget and resumeTarget", () => {
  onStage((scene) => {
    const node = new cc.Node(), child = new cc.Node();
    scene.addChild(node);
    node.addChild(child);
    const heard = [];
    const add = () => {
      dispatcher.removeAllListeners();
      dispatcher.addEventListenerWithSceneGraphPriority(cc.EventListenerCustom.create("e", () => heard.push("node")), node);
      dispatcher.addEventListenerWithSceneGraphPriority(cc.EventListenerCustom.create("e", () => heard.push("child")), child);
      const keys = cc.EventListenerKeyboard.create();
      keys._onKeyPressed = () => heard.push("key");
      dispatcher.addEventListenerWithFixedPriority(keys, 1);
    };
    const hear = () => {
      heard.length = 0;
      dispatcher.dispatchEvent(new cc.EventCustom("e"));
      engineInput.key(6, true);
      return heard.slice();
    };
    const cases = [
      ["node", () => dispatcher.removeListeners(node), ["child", "key"]],
      ["node recursively", () => dispatcher.removeListeners(node, true), ["key"]],
      ["null", () => dispatcher.removeListeners(null), ["child", "node", "key"]],
      ["keyboard type", () => dispatcher.removeListeners(3), ["child", "node"]],
      ["type as text", () => dispatcher.removeListeners("3"), ["child", "node"]],
      ["pause node", () => dispatcher.pauseTarget(node), ["child", "key"]],
      ["pause node recursively", () => dispatcher.pauseTarget(node, true), ["key"]],
      ["pause then resume", () => (dispatcher.pauseTarget(node, true), dispatcher.resumeTarget(node, true)),
       ["child", "node", "key"]],
      ["custom listeners by name", () => dispatcher.removeCustomListeners("e"), ["key"]],
    ];
    for (const [what, act, expected] of cases) {
      add();
      act();
      assert.eq(hear(), expected, what);
    }
  });
});

test("touch delegates: targeted and standard", () => {
  onStage(() => {
    const log = [];
    const target = {
      onTouchBegan(touch) { log.push(["began", touch.getID(), arguments.length, this === target]); return true; },
      onTouchMoved(touch) { log.push(["moved", touch.getID()]); },
      onTouchEnded(touch) { log.push(["ended", touch.getID()]); },
    };
    assert.eq(cc.registerTargetedDelegate(1, true, target), undefined);
    const standard = { onTouchesBegan(touches) { log.push(["all", touches.map((t) => t.getID())]); } };
    assert.eq(cc.registerStandardDelegate(standard), undefined);
    tap(4, 1, 1);
    assert.eq(log, [["began", 0, 1, true], ["moved", 0], ["ended", 0]], "swallowed: the standard delegate hears nothing");
    assert.eq(cc.unregisterTouchDelegate(target), undefined);
    log.length = 0;
    tap(4, 1, 1);
    assert.eq(log, [["all", [0]]]);
    cc.unregisterTouchDelegate(standard);
    assert.eq(cc.unregisterTouchDelegate({}), undefined, "no delegate: nothing happens");
  });
});

test("touch delegates: claiming only for true, registering twice", () => {
  onStage(() => {
    const delegatesBefore = engineInput.delegateCount();
    const log = [];
    const obj = {
      result: 1,
      onTouchBegan() { log.push("began"); return this.result; },
      onTouchMoved() { log.push("moved"); },
    };
    cc.registerTargetedDelegate(1, false, obj);
    tap(1, 1, 1);
    assert.eq(log, ["began"], "1 does not claim");
    log.length = 0;
    obj.result = true;
    cc.registerTargetedDelegate(2, false, obj);  // a second delegate for the same object
    assert.eq(engineInput.delegateCount(), delegatesBefore + 2);
    tap(1, 1, 1);
    assert.eq(log, ["began", "began", "moved", "moved"]);
    cc.unregisterTouchDelegate(obj);  // stops the first only
    log.length = 0;
    tap(1, 1, 1);
    assert.eq(log, ["began", "moved"]);
    assert.eq(engineInput.delegateCount(), delegatesBefore + 1);
  });
});

test("a touch or event object a handler binds to a new native (a class's ctor) keeps it, and it goes with the object", () => {
  const before = settledRefs();
  onStage(() => {
    const listener = cc.EventListenerTouchOneByOne.create();
    listener.onTouchBegan = (touch, event) => {
      cc.Node.prototype.ctor.call(touch);
      cc.Node.prototype.ctor.call(event);
      return touch instanceof cc.Touch && event instanceof cc.EventTouch;
    };
    dispatcher.addEventListenerWithFixedPriority(listener, 1);
    tap(1, 10, 10);
  });
  assert.eq(settledRefs(), before);
});

// A listener added with a fixed priority is called for as long as it is
// registered, whatever becomes of the dispatcher's script object it was
// added through.
test("a fixed-priority listener added inline keeps its handlers through collections", () => {
  settledRefs();  // what earlier cases left goes first
  const pressed = [];
  let listener = null;
  (function () {
    const made = cc.EventListenerKeyboard.create();
    made.onKeyPressed = function (code) {
      pressed.push(code);
      listener = this;
    };
    cc.Director.getInstance().getEventDispatcher().addEventListenerWithFixedPriority(made, 1);
  })();
  const count = engineInput.listenerCount();
  settledRefs();
  harness.gc(true);
  engineInput.key(40, true);
  engineInput.key(40, false);
  assert.eq([pressed.length, engineInput.listenerCount()], [1, count]);
  dispatcher.removeListener(listener);
  assert.eq(engineInput.listenerCount(), count - 1);
});
