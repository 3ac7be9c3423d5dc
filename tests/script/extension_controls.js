// cc.Control and cc.ControlButton: natives and messages, the button's
// per-state parts and sizes, touches through the engine's input road
// turned into control events, and script targets (add, remove, one
// registration per triple, what a removal lets go).

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const EV = { DOWN: 1, DRAG_INSIDE: 2, DRAG_OUTSIDE: 4, DRAG_ENTER: 8, DRAG_EXIT: 16, UP_INSIDE: 32, UP_OUTSIDE: 64,
  CANCEL: 128, VALUE_CHANGED: 256 };
const ALL = 511;
const ST = { NORMAL: 1, HIGHLIGHTED: 2, DISABLED: 4, SELECTED: 8 };

// A button of 100 x 40 centred at (100, 100) on the stage's scene.
function placedButton(scene, title = "Go") {
  const button = cc.ControlButton.create(title, "Arial", 20);
  button.setPreferredSize({ width: 100, height: 40 });
  button.setPosition(100, 100);
  scene.addChild(button);
  return button;
}
// Records the events that reach a target on the control.
function recorder(control, mask = ALL) {
  const events = [];
  const target = {};
  control.addTargetWithActionForControlEvents(target, function (sender, event) {
    events.push([event, this === target, sender === control]);
  }, mask);
  return events;
}

// --- cc.Control -----------------------------------------------------------------------------

test("control natives: conversions and messages", () => {
  const control = cc.Control.create();
  for (const [value, expected] of [["", false], ["0", true], [0, false], [{}, true]]) {
    control.setEnabled(value);
    assert.eq(control.isEnabled(), expected, JSON.stringify(value));
  }
  assert.throws(() => control.setEnabled(), "js_cocos2dx_extension_Control_setEnabled : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => control.isTouchInside(5), "js_cocos2dx_extension_Control_isTouchInside : Error processing arguments");
  assert.throws(() => control.isTouchInside({}), "Invalid Native Object");
  assert.throws(() => control.isTouchInside(new cc.Node()), "Invalid Native Object");
  assert.eq([control.isTouchInside(null), control.getTouchLocation(null)], [false, { x: 0, y: 0 }]);
  assert.throws(() => control.sendActionsForControlEvents(NaN), "js_cocos2dx_extension_Control_sendActionsForControlEvents : Error processing arguments");
  control.setEnabled(true);
  assert.eq(control.getState(), ST.NORMAL);
  control.setSelected(true);
  assert.eq([control.isSelected(), control.getState()], [true, ST.SELECTED]);
  control.setHighlighted(true);
  assert.eq([control.isHighlighted(), control.getState()], [true, ST.HIGHLIGHTED]);
  control.setEnabled(false);
  assert.eq(control.getState(), ST.DISABLED);
  assert.eq(control.hasVisibleParents(), true);
  control.needsLayout();
});

test("sendActionsForControlEvents calls each bit's targets, lowest bit first, with that bit", () => {
  const control = cc.Control.create();
  const events = recorder(control, EV.DOWN | EV.UP_INSIDE | EV.VALUE_CHANGED);
  control.sendActionsForControlEvents(EV.VALUE_CHANGED | EV.DOWN | EV.UP_INSIDE | EV.CANCEL);
  assert.eq(events, [[1, true, true], [32, true, true], [256, true, true]]);
});

// --- targets --------------------------------------------------------------------------------

test("targets: one registration per triple, two for two masks, messages", () => {
  const button = cc.ControlButton.create("a", "Arial", 12);
  const target = {};
  let calls = 0;
  const fn = function () { calls++; };
  assert.eq(button.addTargetWithActionForControlEvents(target, fn, EV.DOWN), undefined);
  button.addTargetWithActionForControlEvents(target, fn, EV.DOWN);
  button.sendActionsForControlEvents(EV.DOWN);
  assert.eq(calls, 1, "the same triple once");
  button.addTargetWithActionForControlEvents(target, fn, EV.DOWN | EV.UP_INSIDE);
  button.sendActionsForControlEvents(EV.DOWN);
  assert.eq(calls, 3, "another mask is another registration");
  assert.eq(button.removeTargetWithActionForControlEvents({}, fn, EV.DOWN), undefined, "never added");
  button.sendActionsForControlEvents(EV.DOWN);
  assert.eq(calls, 5, "nothing changed");
  button.removeTargetWithActionForControlEvents(target, fn, EV.DOWN);
  button.sendActionsForControlEvents(EV.DOWN);
  assert.eq(calls, 6);
  button.removeTargetWithActionForControlEvents(target, fn, EV.DOWN | EV.UP_INSIDE);
  button.sendActionsForControlEvents(EV.DOWN | EV.UP_INSIDE);
  assert.eq(calls, 6);
  for (const args of [[target, fn], [target, fn, 1, 2]]) {
    assert.throws(() => button.addTargetWithActionForControlEvents(...args),
      `wrong number of arguments: ${args.length}, was expecting 3`);
    assert.throws(() => button.removeTargetWithActionForControlEvents(...args),
      `wrong number of arguments: ${args.length}, was expecting 3`);
  }
  assert.throws(() => button.addTargetWithActionForControlEvents(target, fn, NaN), "Error processing control event");
  assert.throws(() => button.addTargetWithActionForControlEvents(5, fn, 1), "Error processing arguments");
  assert.throws(() => cc.Control.prototype.addTargetWithActionForControlEvents.call({}, target, fn, 1), "Invalid Native Object");
  let nullThis;
  button.addTargetWithActionForControlEvents(null, function () { nullThis = this; }, EV.CANCEL);
  button.sendActionsForControlEvents(EV.CANCEL);
  assert.ok(nullThis === undefined || nullThis === globalThis, "a null target calls with no this");
});

test("the same triple on two controls registers on each", () => {
  const a = cc.Control.create(), b = cc.Control.create();
  const target = {};
  const seen = [];
  const fn = (sender) => seen.push(sender === a ? "a" : "b");
  a.addTargetWithActionForControlEvents(target, fn, 1);
  b.addTargetWithActionForControlEvents(target, fn, 1);
  a.sendActionsForControlEvents(1);
  b.sendActionsForControlEvents(1);
  assert.eq(seen, ["a", "b"]);
});

test("a removed registration lets go of its function and target object", () => {
  const control = cc.Control.create();
  const target = {};
  const fn = function () {};
  const other = function () {};
  const held = (v) => jsb.nativeRefsOf(control).has(v);
  const rootHeld = (v) => jsb.nativeRefsOf(jsb._root).has(v);
  control.addTargetWithActionForControlEvents(target, fn, 3);
  control.addTargetWithActionForControlEvents(target, other, 1);
  assert.eq([held(target), held(fn), held(other), rootHeld(fn)], [true, true, true, false]);
  control.removeTargetWithActionForControlEvents(target, fn, 3);
  assert.eq([held(target), held(fn), held(other)], [true, false, true], "the target object is still used");
  control.removeTargetWithActionForControlEvents(target, other, 1);
  assert.eq([held(target), held(other)], [false, false]);
  const before = harness.liveRefs();
  control.addTargetWithActionForControlEvents(target, fn, 3);
  control.removeTargetWithActionForControlEvents(target, fn, 3);
  assert.eq(harness.liveRefs(), before, "the native target is freed");
});

test("a registered function lives as long as the control's script object", () => {
  const control = cc.Control.create();
  let calls = 0;
  (() => control.addTargetWithActionForControlEvents({}, () => calls++, EV.DOWN))();
  harness.gc();
  harness.gc(true);
  control.sendActionsForControlEvents(EV.DOWN);
  assert.eq(calls, 1);
});

test("a target may remove itself and others while an event is sent; a throwing target is reported", () => {
  const control = cc.Control.create();
  const log = [];
  const t1 = {}, t2 = {};
  const f2 = () => log.push("second");
  const f1 = () => {
    log.push("first");
    control.removeTargetWithActionForControlEvents(t1, f1, 1);
    control.removeTargetWithActionForControlEvents(t2, f2, 1);
  };
  control.addTargetWithActionForControlEvents(t1, f1, 1);
  control.addTargetWithActionForControlEvents(t2, f2, 1);
  control.addTargetWithActionForControlEvents({}, () => { throw new Error("target failure"); }, 1);
  const r = harness.call(() => control.sendActionsForControlEvents(1));
  assert.eq(r.status, "ok");
  assert.eq(log, ["first"]);
});

// --- touches ----------------------------------------------------------------------------------

test("touches: down, drags inside / exit / outside / enter, up inside; the highlight follows", () => {
  widgetStage.run((scene) => {
    const button = placedButton(scene);
    const events = recorder(button);
    engineInput.touchesBegin(widgetStage.at(0, 100, 100));
    assert.eq([button.isHighlighted(), button.isPushed(), button.getState()], [true, true, ST.HIGHLIGHTED]);
    const moves = [[110, 105], [200, 105], [220, 105], [105, 100]];
    const highlight = [];
    for (const [x, y] of moves) {
      engineInput.touchesMove(widgetStage.at(0, x, y));
      highlight.push(button.isHighlighted());
    }
    engineInput.touchesEnd(widgetStage.at(0, 105, 100));
    assert.eq(events.map((e) => e[0]), [EV.DOWN, EV.DRAG_INSIDE, EV.DRAG_EXIT, EV.DRAG_OUTSIDE, EV.DRAG_ENTER, EV.UP_INSIDE]);
    assert.ok(events.every((e) => e[1] && e[2]), "this is the target, the sender the button");
    assert.eq(highlight, [true, false, false, true]);
    assert.eq([button.isHighlighted(), button.isPushed()], [false, false]);
  });
});

test("touches: up outside, cancel, and a disabled or hidden control claims nothing", () => {
  widgetStage.run((scene) => {
    const button = placedButton(scene);
    const events = recorder(button);
    widgetStage.drag(100, 100, [[300, 300]]);
    engineInput.touchesBegin(widgetStage.at(0, 100, 100));
    engineInput.cancelAllTouches();
    assert.eq(events.map((e) => e[0]), [EV.DOWN, EV.DRAG_EXIT, EV.UP_OUTSIDE, EV.DOWN, EV.CANCEL]);
    events.length = 0;
    button.setEnabled(false);
    widgetStage.drag(100, 100);
    button.setEnabled(true);
    button.setVisible(false);
    widgetStage.drag(100, 100);
    button.setVisible(true);
    widgetStage.drag(10, 10);
    assert.eq(events, []);
    const plain = new cc.Control();
    plain.setContentSize(20, 20);
    plain.setPosition(300, 300);
    scene.addChild(plain);
    const plainEvents = recorder(plain);
    widgetStage.drag(300, 300);
    assert.eq(plainEvents.map((e) => e[0]), [EV.DOWN, EV.UP_INSIDE], "a control made by new takes touches");
  });
});

test("a pushed, highlighted button zooms by its scale ratio, animated", () => {
  widgetStage.run((scene) => {
    const button = placedButton(scene);
    assert.near(button.getScaleRatio(), 1.1, 1e-6);
    engineInput.touchesBegin(widgetStage.at(0, 100, 100));
    harness.step(2, 0.01);
    const mid = button.getScale();
    assert.ok(mid > 1 && mid < 1.1, `zooming: ${mid}`);
    harness.step(5, 0.05);
    assert.near(button.getScale(), 1.1, 1e-5);
    engineInput.touchesEnd(widgetStage.at(0, 100, 100));
    harness.step(5, 0.05);
    assert.near(button.getScale(), 1, 1e-5);
    button.setZoomOnTouchDown(false);
    button.setScaleRatio("2");
    assert.eq(button.getScaleRatio(), 2);
    engineInput.touchesBegin(widgetStage.at(0, 100, 100));
    harness.step(5, 0.05);
    assert.eq(button.getScale(), 1, "no zoom when turned off");
    engineInput.touchesEnd(widgetStage.at(0, 100, 100));
  });
});

// --- cc.ControlButton -------------------------------------------------------------------------

test("button create forms and their messages", () => {
  const titled = cc.ControlButton.create("Play", "Arial", 24);
  assert.eq([titled.getCurrentTitle(), titled.getTitleForState(ST.NORMAL), titled.getTitleTTFForState(ST.NORMAL),
    titled.getTitleTTFSizeForState(ST.NORMAL)], ["Play", "Play", "Arial", 24]);
  assert.ok(titled.getTitleLabel() instanceof cc.Label);
  const label = new cc.Label();
  label.setString("L");
  const background = new ccui.Scale9Sprite();
  const made = cc.ControlButton.create(label, background, true);
  assert.ok(made.getTitleLabel() === label && made.getBackgroundSprite() === background);
  assert.eq(made.doesAdjustBackgroundImage(), true);
  assert.ok(cc.ControlButton.create(label, background).getTitleLabel() === label);
  assert.ok(cc.ControlButton.create(background) instanceof cc.ControlButton);
  assert.ok(cc.ControlButton.create() instanceof cc.ControlButton);
  for (const args of [["Play", "Arial", "big"], [1, 2, 3, 4], [7]])
    assert.throws(() => cc.ControlButton.create(...args), "js_cocos2dx_extension_ControlButton_create : wrong number of arguments");
  assert.throws(() => cc.ControlButton.create({}, null, true), "Invalid Native Object");
  assert.throws(() => cc.ControlButton.create(new cc.Node(), new cc.Node(), true), "Invalid Native Object");
});

test("button natives: conversions and messages", () => {
  const button = cc.ControlButton.create("a", "Arial", 12);
  button.setTitleForState(5, ST.NORMAL);
  assert.eq(button.getTitleForState(ST.NORMAL), "5");
  assert.throws(() => button.setTitleForState(undefined, 1), "js_cocos2dx_extension_ControlButton_setTitleForState : Error processing arguments");
  assert.throws(() => button.setLabelAnchorPoint({ x: 0.5 }), "js_cocos2dx_extension_ControlButton_setLabelAnchorPoint : Error processing arguments");
  button.setPreferredSize({ width: 10 });
  assert.throws(() => button.setScaleRatio("abc"), "js_cocos2dx_extension_ControlButton_setScaleRatio : Error processing arguments");
  assert.throws(() => button.getCurrentTitle(1), "js_cocos2dx_extension_ControlButton_getCurrentTitle : wrong number of arguments");
  assert.throws(() => button.setMargins(1), "js_cocos2dx_extension_ControlButton_setMargins : wrong number of arguments: 1, was expecting 2");
  assert.eq(new cc.ControlButton().getBackgroundSprite(), null);
  assert.ok(button.getBackgroundSprite() === button.getBackgroundSprite());
  assert.ok(button.getBackgroundSprite() instanceof ccui.Scale9Sprite);
  button.setMargins(7, 3);
  assert.eq([button.getHorizontalOrigin(), button.getVerticalMargin()], [7, 3]);
  button.setLabelAnchorPoint({ x: 0, y: 1 });
  assert.eq(button.getLabelAnchorPoint(), { x: 0, y: 1 });
});

test("per state: title, colour, label and background, falling back to the normal state's", () => {
  const button = cc.ControlButton.create("Normal", "Arial", 20);
  button.setTitleColorForState({ r: 255, g: 0, b: 0 }, ST.NORMAL);
  assert.eq([button.getTitleForState(ST.HIGHLIGHTED), button.getTitleColorForState(ST.DISABLED)],
    ["Normal", { r: 255, g: 0, b: 0 }]);
  button.setTitleForState("Pressed", ST.HIGHLIGHTED);
  button.setTitleColorForState({ r: 0, g: 255, b: 0 }, ST.HIGHLIGHTED);
  const pressedBg = new ccui.Scale9Sprite();
  button.setBackgroundSpriteForState(pressedBg, ST.HIGHLIGHTED);
  assert.eq([button.getCurrentTitle(), button.getCurrentTitleColor()], ["Normal", { r: 255, g: 0, b: 0 }]);
  button.setHighlighted(true);
  assert.eq([button.getCurrentTitle(), button.getCurrentTitleColor()], ["Pressed", { r: 0, g: 255, b: 0 }]);
  assert.ok(button.getBackgroundSprite() === pressedBg && button.getBackgroundSpriteForState(ST.HIGHLIGHTED) === pressedBg);
  assert.eq([pressedBg.isVisible(), button.getBackgroundSpriteForState(ST.NORMAL).isVisible()], [true, false]);
  button.setHighlighted(false);
  assert.eq(button.getCurrentTitle(), "Normal");
  const own = new cc.Label();
  button.setTitleLabelForState(own, ST.DISABLED);
  button.setEnabled(false);
  assert.ok(button.getTitleLabel() === own && button.getTitleLabelForState(ST.DISABLED) === own);
  assert.eq(own.getString(), "Normal", "the label shows the state's title");
  button.setTitleTTFForState("Courier", ST.SELECTED);
  assert.eq([button.getTitleTTFForState(ST.SELECTED), button.getTitleTTFForState(ST.HIGHLIGHTED)], ["Courier", "Arial"]);
  button.setTitleTTFSizeForState(30, ST.SELECTED);
  assert.eq(button.getTitleTTFSizeForState(ST.SELECTED), 30);
  button.setTitleBMFontForState("fonts/none.fnt", ST.SELECTED);
  assert.eq(button.getTitleBMFontForState(ST.SELECTED), "fonts/none.fnt");
  button.setBackgroundSpriteFrameForState(null, ST.SELECTED);
});

test("size: the preferred size, else the title plus the margins", () => {
  const button = cc.ControlButton.create("Title", "Arial", 20);
  const title = button.getTitleLabel().getContentSize();
  assert.eq(button.getContentSize(), { width: title.width + 24, height: title.height + 4 });
  button.setMargins(5, 6);
  assert.eq(button.getContentSize(), { width: title.width + 10, height: title.height + 12 });
  // The largest margins double without wrapping round.
  button.setMargins(2147483647, 2147483647);
  assert.ok(button.getContentSize().width > 4e9 && button.getContentSize().height > 4e9);
  button.setMargins(5, 6);
  button.setPreferredSize({ width: 200, height: 50 });
  assert.eq([button.getContentSize(), button.getPreferredSize(), button.doesAdjustBackgroundImage()],
    [{ width: 200, height: 50 }, { width: 200, height: 50 }, false]);
  assert.eq(button.getBackgroundSprite().getContentSize(), { width: 200, height: 50 });
  assert.eq(button.getTitleLabel().getPosition(), { x: 100, y: 25 });
});
