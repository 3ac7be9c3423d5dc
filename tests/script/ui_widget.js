// The widget module: the 36 ccui classes, Widget's natives and touches on
// widgets through the engine's input road.

const director = cc.Director.getInstance();
const dispatcher = director.getEventDispatcher();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const winHeight = director.getWinSize().height;
const BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3;

const onStage = onTouchStage;  // a fresh running scene, then leaves it

// A touchable widget of `size` whose lower left corner is at (x, y), logging
// "<name>:<phase>" and "<name>:click".
function touchable(log, name, x, y, w = 100, h = 50, cls = ccui.Widget) {
  const widget = new cls();
  widget.setAnchorPoint(0, 0);
  widget.setContentSize(w, h);
  widget.setPosition(x, y);
  widget.setTouchEnabled(true);
  widget.addTouchEventListener((sender, type) => log.push(`${name}:${["began", "moved", "ended", "cancelled"][type]}`));
  widget.addClickEventListener(() => log.push(`${name}:click`));
  return widget;
}

// Touches at GL points (origin bottom left).
const at = (id, x, y) => [[id, x, winHeight - y]];
function tap(x, y, endX = x, endY = y) {
  engineInput.touchesBegin(at(0, x, y));
  engineInput.touchesMove(at(0, endX, endY));
  engineInput.touchesEnd(at(0, endX, endY));
}

// --- registration -----------------------------------------------------------------------

const CLASSES = [
  // name, parent (script path or null), constructor kind, ctor, extend
  ["Widget", "cc.ProtectedNode", "own", true, true],
  ["Layout", "ccui.Widget", "own", true, true],
  ["RelativeBox", "ccui.Layout", "own", true, true],
  ["AbstractCheckButton", "ccui.Widget", "silent", false, false],
  ["CheckBox", "ccui.AbstractCheckButton", "own", true, true],
  ["TextAtlas", "ccui.Widget", "own", true, true],
  ["TextBMFont", "ccui.Widget", "own", true, true],
  ["LoadingBar", "ccui.Widget", "own", true, true],
  ["TextField", "ccui.Widget", "own", true, true],
  ["RichText", "ccui.Widget", "own", true, true],
  ["Scale9Sprite", "cc.Node", "own", true, true],
  ["RichElement", null, "own", true, true],
  ["RichElementCustomNode", "ccui.RichElement", "own", true, true],
  ["VBox", "ccui.Layout", "own", true, true],
  ["Slider", "ccui.Widget", "own", true, true],
  ["RadioButtonGroup", "ccui.Widget", "own", true, true],
  ["TabControl", "ccui.Widget", "refusing", true, true],  // own ctor: subclasses get a tab control
  ["ScrollView", "ccui.Layout", "own", true, true],
  ["ListView", "ccui.ScrollView", "own", true, true],
  ["TabHeader", "ccui.AbstractCheckButton", "refusing", true, true],
  ["LayoutComponent", "cc.Component", "own", true, true],
  ["Button", "ccui.Widget", "own", true, true],
  ["LayoutParameter", null, "own", false, false],
  ["LinearLayoutParameter", "ccui.LayoutParameter", "own", false, false],
  ["RadioButton", "ccui.AbstractCheckButton", "own", true, true],
  ["ImageView", "ccui.Widget", "own", true, true],
  ["ScrollViewBar", "cc.ProtectedNode", "args", true, true],
  ["HBox", "ccui.Layout", "own", true, true],
  ["RichElementText", "ccui.RichElement", "own", true, true],
  ["PageView", "ccui.ListView", "own", true, true],
  ["Helper", null, "silent", false, false],
  ["EditBox", "ccui.Widget", "own", true, true],
  ["Text", "ccui.Widget", "own", true, true],
  ["RichElementImage", "ccui.RichElement", "own", true, true],
  ["RelativeLayoutParameter", "ccui.LayoutParameter", "own", false, false],
  ["UICCTextField", "cc.TextFieldTTF", "own", false, false],
];

test("the 36 classes: parents, markers, ctor and extend", () => {
  assert.eq(CLASSES.length, 36);
  for (const [name, parent, , ctor, extend] of CLASSES) {
    const proto = ccui[name].prototype;
    const parentProto = parent ? eval(parent).prototype : Object.prototype;
    assert.ok(Object.getPrototypeOf(proto) === parentProto, `${name} parent`);
    assert.eq(proto._className, name, name);
    assert.eq(proto.__nativeObj, true, name);
    assert.eq(proto.__is_ref, name !== "Helper", name);
    assert.eq(Object.prototype.hasOwnProperty.call(proto, "ctor"), ctor, `${name} ctor`);
    assert.eq(ccui[name].extend === cc.Class.extend, extend, `${name} extend`);
  }
});

test("constructors: own, refusing and silent", () => {
  for (const [name, , kind] of CLASSES) {
    if (kind === "own") {
      const object = new ccui[name]();
      assert.ok(Object.getPrototypeOf(object) === ccui[name].prototype, name);
    } else if (kind === "refusing") {
      assert.throws(() => new ccui[name](),
        "Constructor for the requested class is not available, please refer to the API reference.");
      assert.ok(ccui[name].create() instanceof ccui[name], `${name}.create`);
    } else if (kind === "silent") {
      assert.stops(() => new ccui[name](), name);
    }
  }
  const bar = new ccui.ScrollViewBar(ccui.ScrollView.create(), 1);
  assert.ok(bar instanceof ccui.ScrollViewBar);
  assert.throws(() => new ccui.ScrollViewBar(1, 1), "js_cocos2dx_ui_ScrollViewBar_constructor : Error processing arguments");
});

test("a script subclass's _ctor runs once with the constructor's arguments", () => {
  const seen = [];
  const MyButton = ccui.Button.extend({ _ctor(a, b) { seen.push([a, b]); } });
  const b = new MyButton(1, "two");
  assert.ok(b instanceof ccui.Button);
  assert.eq(seen, [[1, "two"]]);
});

test("factories: create of both shapes gives the class's objects", () => {
  for (const name of ["Widget", "Layout", "Button", "Text", "CheckBox", "PageView", "LayoutParameter"]) {
    const made = ccui[name].create();
    assert.ok(Object.getPrototypeOf(made) === ccui[name].prototype, name);
  }
});

// --- Widget natives ---------------------------------------------------------------------

test("Widget setters and getters round-trip", () => {
  const w = ccui.Widget.create();
  for (const [set, get, value] of [
    ["setEnabled", "isEnabled", false], ["setBright", "isBright", false], ["setFlippedX", "isFlippedX", true],
    ["setFlippedY", "isFlippedY", true], ["setFocusEnabled", "isFocusEnabled", false],
    ["setSwallowTouches", "isSwallowTouches", false], ["setPropagateTouchEvents", "isPropagateTouchEvents", false],
    ["ignoreContentAdaptWithSize", "isIgnoreContentAdaptWithSize", true],
    ["setUnifySizeEnabled", "isUnifySizeEnabled", true], ["setLayoutComponentEnabled", "isLayoutComponentEnabled", true],
    ["setTouchEnabled", "isTouchEnabled", true],
    ["setActionTag", "getActionTag", 42], ["setCallbackName", "getCallbackName", "onTap"],
    ["setCallbackType", "getCallbackType", "Click"], ["setSizeType", "getSizeType", 1],
  ]) {
    w[set](value);
    assert.eq(w[get](), value, set);
  }
});

test("a widget's colour and opacity reach its renderers and children; so do a control's", () => {
  const RED = { r: 255, g: 0, b: 0 };
  const made = [
    ccui.ImageView.create("images/quad.png"), ccui.Button.create("images/quad.png"), ccui.LoadingBar.create("images/quad.png"),
    ccui.Slider.create(), ccui.Text.create("a", "Arial", 12), ccui.TextAtlas.create(), ccui.CheckBox.create(),
    new ccui.Layout(), new ccui.Widget(), new ccui.PageView(),
  ];
  for (const w of made) {
    const name = w._className;
    assert.eq([w.isCascadeColorEnabled(), w.isCascadeOpacityEnabled()], [true, true], name);
    const child = new cc.Node();
    w.addChild(child);
    w.setColor(RED);
    w.setOpacity(64);
    const renderer = w.getVirtualRenderer();
    for (const [node, what] of [[child, "child"], [renderer, "renderer"]])
      assert.eq([node.getDisplayedColor(), node.getDisplayedOpacity()], [RED, 64], `${name}'s ${what}`);
  }
  const button = cc.ControlButton.create("go", "Arial", 12);
  button.setColor(RED);
  button.setOpacity(0);
  for (const part of [button.getBackgroundSprite(), button.getTitleLabel()])
    assert.eq([part.getDisplayedColor(), part.getDisplayedOpacity()], [RED, 0]);
  assert.eq(cc.ControlColourPicker.create().isCascadeColorEnabled(), false, "a picker's colour is its value");
});

test("Widget arguments: ToBoolean, numbers from strings and the error messages", () => {
  const w = ccui.Widget.create();
  w.setEnabled("false");
  assert.eq(w.isEnabled(), true);
  for (const off of [0, null, undefined]) {
    w.setEnabled(true);
    w.setEnabled(off);
    assert.eq(w.isEnabled(), false);
  }
  w.setPositionType("1");
  assert.eq(w.getPositionType(), 1);
  for (const [call, message] of [
    [() => w.setPositionType("x"), "js_cocos2dx_ui_Widget_setPositionType : Error processing arguments"],
    [() => w.setSizePercent({ x: 0.5 }), "js_cocos2dx_ui_Widget_setSizePercent : Error processing arguments"],
    [() => w.updateSizeAndPosition(1, 2), "js_cocos2dx_ui_Widget_updateSizeAndPosition : wrong number of arguments"],
    [() => w.updateSizeAndPosition(3), "js_cocos2dx_ui_Widget_updateSizeAndPosition : wrong number of arguments"],
    [() => w.setLayoutParameter(5), "js_cocos2dx_ui_Widget_setLayoutParameter : Error processing arguments"],
    [() => w.hitTest({ x: 0, y: 0 }, null, undefined), "js_cocos2dx_ui_Widget_hitTest : Error processing arguments"],
    [() => w._init(1), "js_cocos2dx_ui_Widget_init : wrong number of arguments: 1, was expecting 0"],
    [() => w.addTouchEventListener(() => {}, w), "js_cocos2dx_ui_Widget_addTouchEventListener : wrong number of arguments: 2, was expecting 1"],
    [() => ccui.Widget.create(1), "js_cocos2dx_ui_Widget_create : wrong number of arguments"],
    [() => ccui.Widget.prototype.isEnabled.call({}), "js_cocos2dx_ui_Widget_isEnabled : Invalid Native Object"],
    [() => ccui.CheckBox.prototype.addEventListener.call({}, null), "js_cocos2dx_ui_CheckBox_addEventListener : Invalid Native Object"],
    [() => ccui.TabControl.create().setTabChangedEventListener(), "js_cocos2dx_ui_TabControl_setTabChangedEventListener : wrong number of arguments: 0, was expecting 1"],
  ]) {
    assert.throws(call, message);
  }
  assert.eq(w._init(), true);
  w.setLayoutParameter(ccui.LinearLayoutParameter.create());
  assert.ok(w.getLayoutParameter() instanceof ccui.LinearLayoutParameter);
  w.setLayoutParameter(null);
  assert.eq(w.getLayoutParameter(), null);
});

test("hitTest, boundaries and the virtual renderer", () => {
  const w = ccui.Widget.create();
  w.setContentSize(100, 50);
  w.setPosition(200, 100);  // anchor in the middle
  for (const [x, y, inside] of [[200, 100, true], [151, 76, true], [249, 124, true], [149, 100, false], [200, 126, false]]) {
    assert.eq(w.hitTest({ x, y }, null, null), inside, `${x},${y}`);
  }
  assert.eq([w.getLeftBoundary(), w.getRightBoundary(), w.getBottomBoundary(), w.getTopBoundary()], [150, 250, 75, 125]);
  assert.eq(w.getVirtualRenderer(), w.getVirtualRenderer());
  assert.ok(w.getVirtualRenderer() instanceof cc.Node);
  assert.eq(w.getVirtualRendererSize(), { width: 100, height: 50 });
});

test("percent sizes and positions follow the parent's size", () => {
  const parent = ccui.Layout.create();
  parent.setContentSize(400, 200);
  const child = ccui.Widget.create();
  parent.addChild(child);
  child.setSizeType(1);
  child.setSizePercent({ x: 0.5, y: 0.25 });
  child.setPositionType(1);
  child.setPositionPercent({ x: 0.25, y: 0.5 });
  assert.eq(child.getContentSize(), { width: 200, height: 50 });
  assert.eq(child.getPosition(), { x: 100, y: 100 });
  parent.setContentSize(800, 400);
  assert.eq(child.getContentSize(), { width: 400, height: 100 });
  assert.eq(child.getPosition(), { x: 200, y: 200 });
  // Absolute forms keep their values and update their percents.
  const fixed = ccui.Widget.create();
  parent.addChild(fixed);
  fixed.setContentSize(80, 40);
  fixed.setPosition(400, 100);
  assert.near([fixed.getSizePercent().x, fixed.getSizePercent().y], [0.1, 0.1]);
  assert.near([fixed.getPositionPercent().x, fixed.getPositionPercent().y], [0.5, 0.25]);
  fixed.updateSizeAndPosition({ width: 160, height: 80 });
  assert.eq(fixed.getContentSize(), { width: 80, height: 40 });
  assert.near([fixed.getSizePercent().x, fixed.getSizePercent().y], [0.5, 0.5]);
});

test("clone gives the most derived class with its properties and widget children", () => {
  const box = ccui.CheckBox.create();
  box.setContentSize(30, 20);
  box.setTag(7);
  box.setCallbackName("cb");
  box.addChild(ccui.Button.create());
  const copy = box.clone();
  assert.ok(Object.getPrototypeOf(copy) === ccui.CheckBox.prototype);
  assert.ok(copy !== box);
  assert.eq([copy.getTag(), copy.getCallbackName()], [7, "cb"]);
  assert.eq(copy.getContentSize(), { width: 30, height: 20 });
  assert.eq(copy.getChildrenCount(), 1);
  assert.ok(copy.getChildren()[0] instanceof ccui.Button);
});

test("focus: requestFocus moves the static focused widget", () => {
  assert.eq(ccui.Widget.getCurrentFocusedWidget(), null);
  const a = ccui.Widget.create(), b = ccui.Widget.create();
  a.requestFocus();
  assert.eq(ccui.Widget.getCurrentFocusedWidget(), a);
  b.requestFocus();
  assert.eq([a.isFocused(), b.isFocused()], [false, true]);
  assert.eq(ccui.Widget.getCurrentFocusedWidget(), b);
  assert.eq(b.findNextFocusedWidget(0, a), a);
  b.setFocused(false);
  assert.eq(ccui.Widget.getCurrentFocusedWidget(), null);
  ccui.Widget.enableDpadNavigation(true);
  ccui.Widget.enableDpadNavigation(false);
});

// --- touches ----------------------------------------------------------------------------

const TAPS = [
  // begin, end, events
  [[150, 120], [150, 120], ["w:began", "w:moved", "w:ended", "w:click"]],
  [[101, 101], [199, 149], ["w:began", "w:moved", "w:ended", "w:click"]],
  [[150, 120], [300, 300], ["w:began", "w:moved", "w:cancelled"]],
  [[99, 120], [150, 120], []],
  [[150, 151], [150, 120], []],
];
for (const [[bx, by], [ex, ey], expected] of TAPS) {
  test(`a touch from ${bx},${by} to ${ex},${ey} on a widget at 100,100 100x50`, () => {
    onStage((scene) => {
      const log = [];
      const w = touchable(log, "w", 100, 100);
      scene.addChild(w);
      let highlighted;
      w.addTouchEventListener((sender, type) => {
        log.push(`w:${["began", "moved", "ended", "cancelled"][type]}`);
        if (type === BEGAN) highlighted = w.isHighlighted();
      });
      tap(bx, by, ex, ey);
      assert.eq(log, expected);
      if (expected.length) assert.eq(highlighted, true);
      assert.eq(w.isHighlighted(), false);
      if (expected.length) assert.eq(w.getTouchBeganPosition(), { x: bx, y: by });
    });
  });
}

test("disabled, invisible and untouchable widgets get no touches", () => {
  for (const change of [(w) => w.setEnabled(false), (w) => w.setVisible(false), (w) => w.setTouchEnabled(false),
                        (w, parent) => parent.setVisible(false)]) {
    onStage((scene) => {
      const log = [];
      const parent = new cc.Node();
      scene.addChild(parent);
      const w = touchable(log, "w", 100, 100);
      parent.addChild(w);
      change(w, parent);
      tap(150, 120);
      assert.eq(log, []);
    });
  }
});

test("a clipping parent hides the part of a child outside it", () => {
  onStage((scene) => {
    const log = [];
    const layout = ccui.Layout.create();
    layout.setContentSize(100, 100);
    layout.setPosition(0, 0);
    layout.setAnchorPoint(0, 0);
    scene.addChild(layout);
    const w = touchable(log, "w", 50, 50, 100, 100);
    layout.addChild(w);
    tap(120, 120);
    assert.eq(log, ["w:began", "w:moved", "w:ended", "w:click"]);
    log.length = 0;
    layout.setClippingEnabled(true);
    tap(120, 120);
    assert.eq(log, []);
    tap(80, 80);
    assert.eq(log, ["w:began", "w:moved", "w:ended", "w:click"]);
  });
});

test("swallowing: the top widget swallows unless it lets the touch through", () => {
  for (const [swallow, expected] of [[true, ["top:began", "top:ended", "top:click"]],
                                     [false, ["top:began", "bottom:began", "top:ended", "top:click", "bottom:ended", "bottom:click"]]]) {
    onStage((scene) => {
      const log = [];
      const bottom = touchable(log, "bottom", 100, 100);
      const top = touchable(log, "top", 100, 100);
      scene.addChild(bottom);
      scene.addChild(top);
      top.setSwallowTouches(swallow);
      engineInput.touchesBegin(at(0, 150, 120));
      engineInput.touchesEnd(at(0, 150, 120));
      assert.eq(log, expected, `swallow ${swallow}`);
    });
  }
});

test("a cancelled touch sends cancelled and no click", () => {
  onStage((scene) => {
    const log = [];
    scene.addChild(touchable(log, "w", 100, 100));
    engineInput.touchesBegin(at(0, 150, 120));
    engineInput.touchesCancel(at(0, 150, 120));
    assert.eq(log, ["w:began", "w:cancelled"]);
  });
});

// --- listeners --------------------------------------------------------------------------

test("listeners: this is the widget, the sender is its own script object", () => {
  onStage((scene) => {
    const MyButton = ccui.Button.extend({});
    const b = new MyButton();
    b.mark = "mine";
    b.setAnchorPoint(0, 0);
    b.setContentSize(100, 50);
    b.setPosition(100, 100);
    scene.addChild(b);
    const calls = [];
    b.addTouchEventListener(function (sender, type) { calls.push([this === b, sender === b, sender.mark, type, arguments.length]); });
    b.addClickEventListener(function (sender) { calls.push([this === b, sender === b, "click", arguments.length]); });
    b.addCCSEventListener(function (sender, code) { calls.push(["ccs", sender === b, code]); });
    tap(150, 120);
    assert.eq(calls, [
      [true, true, "mine", BEGAN, 2], ["ccs", true, BEGAN],
      [true, true, "mine", MOVED, 2], ["ccs", true, MOVED],
      [true, true, "mine", ENDED, 2], [true, true, "click", 1], ["ccs", true, ENDED],
    ]);
  });
});

test("a listener set with a non-function is cleared", () => {
  for (const clear of [null, undefined, 3, {}]) {
    onStage((scene) => {
      const log = [];
      const w = touchable(log, "w", 100, 100);
      scene.addChild(w);
      w.addTouchEventListener(clear);
      w.addClickEventListener(clear);
      tap(150, 120);
      assert.eq(log, [], String(clear));
    });
  }
});

test("a throwing listener is reported and called again at the next event", () => {
  onStage((scene) => {
    const w = touchable([], "w", 100, 100);
    scene.addChild(w);
    let calls = 0;
    w.addClickEventListener(() => { calls++; throw new Error("boom"); });
    tap(150, 120);
    assert.ok(/boom/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
    tap(150, 120);
    assert.eq(calls, 2);
  });
});

test("a listener that replaces itself while it runs", () => {
  onStage((scene) => {
    const log = [];
    const w = touchable(log, "w", 100, 100);
    scene.addChild(w);
    w.addTouchEventListener((sender, type) => {
      log.push(`first:${type}`);
      w.addTouchEventListener((s, t) => log.push(`second:${t}`));
      harness.gc();
    });
    tap(150, 120);
    assert.eq(log, ["first:0", "second:1", "second:2", "w:click"]);
  });
});

test("check boxes and radio buttons report their state changes", () => {
  onStage((scene) => {
    const log = [];
    const box = ccui.CheckBox.create();
    box.setAnchorPoint(0, 0);
    box.setContentSize(40, 40);
    box.setPosition(10, 10);
    scene.addChild(box);
    box.addEventListener(function (sender, type) { log.push(["box", this === box, sender === box, type]); });
    tap(20, 20);
    tap(20, 20);
    assert.eq(log, [["box", true, true, 0], ["box", true, true, 1]]);

    const group = ccui.RadioButtonGroup.create();
    const r = ccui.RadioButton.create();
    r.setAnchorPoint(0, 0);
    r.setContentSize(40, 40);
    r.setPosition(100, 10);
    scene.addChild(r);
    log.length = 0;
    r.addEventListener(function (sender, type) { log.push(["radio", this === r, sender === r, type]); });
    r.addEventListener(null);
    tap(120, 20);
    assert.eq(log, []);
    for (const [cls, make] of [["Slider"], ["TextField"], ["ScrollView"], ["ListView"], ["PageView"]]) {
      const widget = ccui[cls].create();
      widget.addEventListener(() => {});
      widget.addEventListener(null);
    }
  });
});

test("C-structure methods refuse widget objects and script proxies as their receiver", () => {
  for (const receiver of [ccui.Button.create(), new cc.Node(), new Proxy(ccui.Widget.create(), {})]) {
    const r = harness.call(() => cp.Base.prototype.getHandle.call(receiver));
    assert.ok(r.status !== "ok", r.status);
  }
});
