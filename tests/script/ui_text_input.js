// Text input: ccui.TextField with its inner ccui.UICCTextField, and
// ccui.EditBox with its script delegate, typed into through the engine's
// input road (engineInput.text / character / deleteBackward).

const ATTACH = 0, DETACH = 1, INSERT = 2, DELETE = 3;
const { run, drag, place } = widgetStage;

// A text field in the middle of (x, y, 200, 40) that logs its events.
function loggingField(scene, log, x = 100, y = 100) {
  const field = ccui.TextField.create("Name", "Arial", 20);
  field.setTouchAreaEnabled(true);
  field.setTouchSize({ width: 200, height: 40 });
  field.addEventListener((sender, type) => log.push([sender === field, type, sender.getString()]));
  field.setPosition(x, y);
  scene.addChild(field);
  return field;
}

// --- TextField natives ------------------------------------------------------------------

test("TextField.create forms and their failures", () => {
  const made = ccui.TextField.create("Name", "Arial", 20.7);
  assert.ok(made instanceof ccui.TextField);
  assert.eq([made.getPlaceHolder(), made.getFontName(), made.getFontSize()], ["Name", "Arial", 20]);
  assert.ok(ccui.TextField.create() instanceof ccui.TextField);
  for (const args of [["Name", "Arial"], ["Name", "Arial", "big"], [1, 2, 3, 4]])
    assert.throws(() => ccui.TextField.create(...args), "js_cocos2dx_ui_TextField_create : wrong number of arguments");
  assert.throws(() => ccui.UICCTextField.create("Name", "Arial", "big"),
                "js_cocos2dx_ui_UICCTextField_create : Error processing arguments");
  assert.throws(() => ccui.UICCTextField.create("Name", "Arial"),
                "js_cocos2dx_ui_UICCTextField_create : wrong number of arguments");
  const inner = ccui.UICCTextField.create("Name", "Arial", 12);
  assert.ok(inner instanceof ccui.UICCTextField && inner instanceof cc.TextFieldTTF);
});

test("TextField setters read back; colours take the form the object gives", () => {
  const field = new ccui.TextField();
  field.setString("héllo");
  assert.eq([field.getString(), field.getStringLength()], ["héllo", 5]);
  field.setPlaceHolderColor({ r: 255, g: 0, b: 0 });  // no alpha: opaque, alpha kept
  assert.eq(field.getPlaceHolderColor(), { r: 255, g: 0, b: 0, a: 255 });
  field.setPlaceHolderColor({ r: 1, g: 2, b: 3, a: 4 });
  assert.eq(field.getPlaceHolderColor(), { r: 1, g: 2, b: 3, a: 4 });
  assert.throws(() => field.setPlaceHolderColor(5),
                "js_cocos2dx_ui_TextField_setPlaceHolderColor : wrong number of arguments");
  field.setTextColor({ r: 9, g: 8, b: 7, a: 6 });
  assert.eq(field.getTextColor(), { r: 9, g: 8, b: 7, a: 6 });
  field.setMaxLengthEnabled(1);
  field.setMaxLength(3);
  assert.eq([field.isMaxLengthEnabled(), field.getMaxLength(), field.getString()], [true, 3, "hél"]);
  field.setPasswordEnabled(true);
  field.setPasswordStyleText("*");
  assert.eq([field.isPasswordEnabled(), field.getPasswordStyleText()], [true, "*"]);
  assert.eq(field.getVirtualRenderer().getString(), "hél");
  field.setTouchSize({ width: 30, height: 20 });
  assert.eq(field.getTouchSize(), { width: 30, height: 20 });
  field.setTextHorizontalAlignment(2);
  assert.eq(field.getTextHorizontalAlignment(), 2);
  field.setInsertText(true);
  assert.eq(field.getInsertText(), true);
});

test("cursor character is a code, its low 8 bits; bad camera and point fail", () => {
  const field = new ccui.TextField();
  assert.throws(() => field.setCursorChar("|"), "js_cocos2dx_ui_TextField_setCursorChar : Error processing arguments");
  field.setString("ab");
  field.setCursorEnabled(true);
  field.setCursorPosition(1);
  field.setCursorChar(380);  // 380 & 0xff is "|"
  assert.eq(harness.call(() => field.setCursorFromPoint({ x: 10, y: 5 }, null)).status, "ok");
  assert.throws(() => field.setCursorFromPoint({ x: 10, y: 5 }, 3),
                "js_cocos2dx_ui_TextField_setCursorFromPoint : Error processing arguments");
  assert.throws(() => field.setCursorFromPoint({ x: 10, y: 5 }, {}), "Invalid Native Object");
});

// --- the inner field's input-method and delegate calls -----------------------------------

// A field of 400 x 40 that does not adapt to its text.
function fixedField(hAlign, vAlign) {
  const field = ccui.TextField.create("", "Arial", 20);
  field.ignoreContentAdaptWithSize(false);
  field.setContentSize(400, 40);
  field.setTextHorizontalAlignment(hAlign);
  field.setTextVerticalAlignment(vAlign);
  return field;
}

// The shown letters' centres span [left, right] x [bottom, top] in the field.
function letterSpan(field) {
  const label = field.getVirtualRenderer();
  const xs = [], ys = [];
  for (let i = 0; label.getLetter(i); ++i) {
    const p = field.convertToNodeSpace(label.convertToWorldSpace(label.getLetter(i).getPosition()));
    xs.push(p.x);
    ys.push(p.y);
  }
  return { left: Math.min(...xs), right: Math.max(...xs), bottom: Math.min(...ys), top: Math.max(...ys) };
}

for (const [what, setUp] of [
  ["text", (f) => f.setString("MM")],
  ["placeholder", (f) => f.setPlaceHolder("PP")],
  ["password", (f) => { f.setPasswordEnabled(true); f.setString("abcd"); }],
  ["text cut to its maximum length", (f) => { f.setMaxLengthEnabled(true); f.setMaxLength(2); f.setString("MMMMMMMM"); }],
]) {
  test(`a fixed-size field lays its ${what} out by each pair of alignments`, () => {
    const where = {
      h: [(s) => s.left < 30 && s.right < 100, (s) => Math.abs((s.left + s.right) / 2 - 200) < 3, (s) => s.right > 370 && s.left > 300],
      v: [(s) => s.top > 20, (s) => Math.abs(s.top - 20) < 6, (s) => s.bottom < 20],
    };
    for (let h = 0; h < 3; ++h) {
      for (let v = 0; v < 3; ++v) {
        const field = fixedField(h, v);
        setUp(field);
        const span = letterSpan(field);
        assert.eq(field.getContentSize(), { width: 400, height: 40 }, `${h}/${v}`);
        assert.ok(where.h[h](span) && where.v[v](span), `${h}/${v}: ${JSON.stringify(span)}`);
      }
    }
  });
}

test("a fixed-size field wraps at its width and keeps its size as text comes and goes", () => {
  const field = fixedField(0, 0);
  const label = field.getVirtualRenderer();
  field.setContentSize(120, 100);
  field.setString("MM MM MM MM");
  assert.eq([label.getDimensions(), field.getContentSize()], [{ width: 120, height: 100 }, { width: 120, height: 100 }]);
  assert.ok(label.getStringNumLines() > 1, "wrapped");
  const span = letterSpan(field);
  assert.ok(span.left >= 0 && span.right <= 120, JSON.stringify(span));
  field.getVirtualRenderer().insertText("MM", 2);
  field.setString("");
  assert.eq(field.getContentSize(), { width: 120, height: 100 });
  // The area set on a fixed field is its size.
  field.setTextAreaSize({ width: 300, height: 40 });
  assert.eq([field.getContentSize(), label.getDimensions()], [{ width: 300, height: 40 }, { width: 300, height: 40 }]);
  // Adapting to the text again: the text's own size, in its own area.
  field.setString("MM");
  field.ignoreContentAdaptWithSize(true);
  assert.eq([label.getDimensions(), field.getContentSize()], [{ width: 0, height: 0 }, field.getAutoRenderSize()]);
  field.setTextAreaSize({ width: 200, height: 30 });
  assert.eq([label.getDimensions(), field.getContentSize()], [{ width: 200, height: 30 }, { width: 200, height: 30 }]);
  const copy = fixedField(2, 2).clone();
  assert.eq([copy.getTextHorizontalAlignment(), copy.getTextVerticalAlignment(), copy.getVirtualRenderer().getDimensions()],
            [2, 2, { width: 400, height: 40 }]);
});

test("a text field's cursor shows only while the field is attached", () => {
  const field = ccui.TextField.create("", "Arial", 20);
  field.setCursorEnabled(true);
  field.setString("ab");
  const plain = field.getContentSize().width;
  field.attachWithIME();
  assert.ok(field.getContentSize().width > plain, "the cursor while attached");
  field.didNotSelectSelf();
  assert.eq(field.getContentSize().width, plain, "none once detached");
});

test("UICCTextField: lengths are cut to the text and to whole characters", () => {
  const node = ccui.UICCTextField.create("", "Arial", 12);
  for (const [text, len, expected] of [
    ["abc", 99, "abc"],      // past the end: the whole text, nothing after it
    ["abc", 2, "ab"],
    ["héllo", 2, "h"],       // inside "é": the character before it
    ["héllo", 3, "hé"],
    ["€", 2, ""],
  ]) {
    node.setString("");
    node.insertText(text, len);
    assert.eq(node.getString(), expected, `${text}/${len}`);
  }
  node.setString("ab");
  node.deleteBackward();
  assert.eq([node.getString(), node.getDeleteBackward(), node.getCharCount()], ["a", true, 1]);
  node.setMaxLengthEnabled(true);
  node.setMaxLength(3);
  node.insertText("wxyz", 4);
  assert.eq(node.getString(), "awx");
  assert.eq([node.onTextFieldInsertText(null, "a", 1), node.onTextFieldInsertText(node, "a", 100)], [false, false]);
  assert.eq(node.onTextFieldDeleteBackward(null, "a", 9), false);
  assert.eq(node.onTextFieldAttachWithIME(node), false);
  assert.eq(node.getAttachWithIME(), true);
  assert.throws(() => node.onTextFieldAttachWithIME(3), "js_cocos2dx_ui_UICCTextField_onTextFieldAttachWithIME : Error processing arguments");
  assert.throws(() => node.onTextFieldDetachWithIME({}), "Invalid Native Object");
  node.setPasswordEnabled(true);
  assert.eq(node.isPasswordEnabled(), true);
});

// --- typing through the input road ------------------------------------------------------

test("a touched text field takes typed text and reports each step", () => {
  run((scene) => {
    const log = [];
    const field = loggingField(scene, log);
    engineInput.text("ignored");  // nothing attached yet
    drag(100, 100);
    assert.eq(log, [[true, ATTACH, ""]]);
    engineInput.text("hé");
    engineInput.character(0x1f600);  // outside the basic plane
    engineInput.character(8);        // a control character is no text
    engineInput.deleteBackward();
    assert.eq(log.slice(1), [[true, INSERT, "hé"], [true, INSERT, "hé\u{1f600}"], [true, DELETE, "hé"]]);
    field.setMaxLengthEnabled(true);
    field.setMaxLength(3);
    engineInput.text("xyz");
    assert.eq(field.getString(), "héx");
    engineInput.text("q");  // full: refused, no event
    assert.eq(log.length, 5);
    engineInput.text("\n");  // return ends the input
    assert.eq(log[5], [true, DETACH, "héx"]);
    engineInput.text("more");
    assert.eq(field.getString(), "héx");
  });
});

test("a touch elsewhere detaches; attaching another field detaches the first", () => {
  run((scene) => {
    const log1 = [], log2 = [];
    const one = loggingField(scene, log1, 100, 100);
    const two = loggingField(scene, log2, 100, 300);
    drag(100, 100);
    drag(100, 300);
    assert.eq([log1.map((e) => e[1]), log2.map((e) => e[1])], [[ATTACH, DETACH], [ATTACH]]);
    engineInput.text("b");
    assert.eq([one.getString(), two.getString()], ["", "b"]);
    drag(400, 10);
    assert.eq(log2.map((e) => e[1]), [ATTACH, INSERT, DETACH]);
    two.attachWithIME();
    two.didNotSelectSelf();
    assert.eq(log2.map((e) => e[1]), [ATTACH, INSERT, DETACH, ATTACH, DETACH]);
  });
});

test("a listener that removes its field while typing ends cleanly", () => {
  run((scene) => {
    const field = loggingField(scene, []);
    field.addEventListener((sender, type) => {
      if (type === INSERT) sender.removeFromParent();
    });
    drag(100, 100);
    engineInput.text("x");
    harness.gc();
    engineInput.text("y");  // the field is gone or detached: nothing happens
    assert.ok(true);
  });
});

// --- EditBox ----------------------------------------------------------------------------

test("EditBox.create and initWithSizeAndBackgroundSprite forms", () => {
  const size = { width: 200, height: 40 };
  const box = ccui.EditBox.create(size, "box.png");
  assert.ok(box instanceof ccui.EditBox);
  assert.eq(box.getContentSize(), { width: 200, height: 40 });
  assert.ok(ccui.EditBox.create(size, "box.png", 1) instanceof ccui.EditBox);
  assert.ok(ccui.EditBox.create(size, null) instanceof ccui.EditBox);
  assert.ok(ccui.EditBox.create(size, ccui.Scale9Sprite.create(), null, null) instanceof ccui.EditBox);
  for (const args of [[size, true], [size], [size, null, null, null, null], [5, "box.png"]])
    assert.throws(() => ccui.EditBox.create(...args), "js_cocos2dx_ui_EditBox_create : wrong number of arguments");
  assert.throws(() => ccui.EditBox.create(size, {}), "Invalid Native Object");
  const made = new ccui.EditBox();
  assert.eq(made.initWithSizeAndBackgroundSprite(size, "box.png"), true);
  assert.eq(made.initWithSizeAndBackgroundSprite(size, null), true);
  assert.throws(() => made.initWithSizeAndBackgroundSprite(size, true),
                "js_cocos2dx_ui_EditBox_initWithSizeAndBackgroundSprite : wrong number of arguments");
});

test("EditBox text, fonts and colours", () => {
  const box = ccui.EditBox.create({ width: 200, height: 40 }, null);
  assert.eq(box.getString(), "");
  box.setString(42);
  assert.eq(box.getString(), "42");
  box.setPlaceHolder("Type");
  assert.eq(box.getPlaceHolder(), "Type");
  box.setMaxLength(3);
  box.setString("abcdef");
  assert.eq([box.getMaxLength(), box.getString()], [3, "abc"]);
  box.setFontColor({ r: 0, g: 0, b: 255 });
  box.setFontColor({ r: 0, g: 0, b: 255, a: 10 });
  box.setPlaceholderFontColor({ r: 1, g: 2, b: 3 });
  assert.throws(() => box.setFontColor("red"), "js_cocos2dx_ui_EditBox_setFontColor : wrong number of arguments");
  assert.throws(() => box.setString(), "js_cocos2dx_ui_EditBox_setText : wrong number of arguments: 0, was expecting 1");
});

// A box at (100, 100)-(300, 140) whose delegate logs every event.
function delegatedBox(scene, log, methods = ["editBoxEditingDidBegin", "editBoxEditingDidEnd", "editBoxTextChanged", "editBoxReturn"]) {
  const box = place(scene, ccui.EditBox.create({ width: 200, height: 40 }, null), 100, 100);
  const delegate = {};
  for (const m of methods) delegate[m] = function (sender, text) { log.push([m, sender === box, this === delegate, text]); };
  box.setDelegate(delegate);
  return [box, delegate];
}

test("setDelegate: messages, _delegate, and the four events with the box", () => {
  const box = ccui.EditBox.create({ width: 10, height: 10 }, null);
  const d = {};
  assert.throws(() => box.setDelegate(d, 1), "wrong number of arguments: 2, was expecting 1");
  assert.throws(() => ccui.EditBox.prototype.setDelegate.call({}, d), "Invalid Native Object");
  box.setDelegate(d);
  assert.ok(box._delegate === d);
  run((scene) => {
    const log = [];
    const [edit] = delegatedBox(scene, log);
    drag(150, 120);
    engineInput.text("ab");
    engineInput.deleteBackward();
    engineInput.text("\n");
    assert.eq(log, [
      ["editBoxEditingDidBegin", true, true, undefined],
      ["editBoxTextChanged", true, true, "ab"],
      ["editBoxTextChanged", true, true, "a"],
      ["editBoxEditingDidEnd", true, true, undefined],
      ["editBoxReturn", true, true, undefined],
    ]);
    assert.eq(edit.getString(), "a");
    drag(150, 120);
    drag(10, 10);  // a touch elsewhere ends editing without a return
    assert.eq(log.slice(5).map((e) => e[0]), ["editBoxEditingDidBegin", "editBoxEditingDidEnd"]);
  });
});

test("only the methods a delegate has are called; the second delegate replaces the first", () => {
  run((scene) => {
    const log = [];
    const [box] = delegatedBox(scene, log, ["editBoxReturn"]);
    drag(150, 120);
    engineInput.text("x\n");
    assert.eq(log.map((e) => e[0]), ["editBoxReturn"]);
    const later = [];
    box.setDelegate({ editBoxTextChanged: (b, t) => later.push(t) });
    drag(150, 120);
    engineInput.text("y");
    assert.eq([log.length, later], [1, ["xy"]]);
  });
});

test("a throwing delegate method is reported and typing goes on", () => {
  run((scene) => {
    const box = place(scene, ccui.EditBox.create({ width: 200, height: 40 }, null), 100, 100);
    box.setDelegate({ editBoxTextChanged() { throw new Error("boom"); } });
    drag(150, 120);
    const r = harness.call(() => engineInput.text("z"));
    assert.eq([r.status, box.getString()], ["ok", "z"]);
  });
});

test("the delegate outlives collections while the box holds it, and never after", () => {
  run((scene) => {
    const log = [];
    const box = place(scene, ccui.EditBox.create({ width: 200, height: 40 }, null), 100, 100);
    box.setDelegate({ editBoxTextChanged: (b, t) => log.push(t) });
    box._delegate = null;  // the script drops its own way to the delegate
    harness.gc(true);
    drag(150, 120);
    engineInput.text("k");
    assert.eq(log, ["k"]);  // still called: the box holds it
    box.setUserObject(null);  // the delegate's owner lets it go
    harness.gc(true);
    engineInput.text("m");
    assert.eq([log, box.getString()], [["k"], "km"]);
    box.setDelegate(undefined);  // a value without methods: events go nowhere
    engineInput.text("n");
    assert.eq(log, ["k"]);
  });
});

// --- fields that leave the stage ----------------------------------------------------------

// A field taking typed text on a pushed scene leaves the stage while it is
// attached: it lets the keyboard go then (an edit box ends its editing and
// tells its delegate, a text field tells its listener), and text typed later
// reaches neither it nor its delegate, although script still keeps it.
const FIELD_KINDS = [
  ["ccui.EditBox", (scene, log) => {
    const box = place(scene, ccui.EditBox.create({ width: 200, height: 40 }, null), 100, 100);
    box.setDelegate({
      editBoxEditingDidBegin: () => log.push("begin"),
      editBoxEditingDidEnd: () => log.push("end"),
      editBoxTextChanged: (b, text) => log.push(`changed ${text}`),
      editBoxReturn: () => log.push("return"),
    });
    drag(150, 120);
    return () => box.getString();
  }, ["begin", "changed a", "end"]],
  ["ccui.TextField", (scene, log) => {
    const field = loggingField(scene, []);
    field.addEventListener((sender, type) => log.push(["attach", "detach", "insert", "delete"][type]));
    drag(100, 100);
    return () => field.getString();
  }, ["attach", "insert", "detach"]],
  ["cc.TextFieldTTF", (scene, log) => {
    const field = cc.TextFieldTTF.create("Name", "Arial", 20);
    scene.addChild(field);
    log.push(field.attachWithIME() ? "attached" : "refused");
    return () => field.getString();
  }, ["attached"]],
];
const LEAVINGS = [
  ["its scene is replaced", () => director.replaceScene(new cc.Scene())],
  ["its scene is replaced through a fade", () => director.replaceScene(cc.TransitionFade.create(0.1, new cc.Scene()))],
  ["a scene is pushed over it", () => director.pushScene(new cc.Scene())],
  ["it is removed from its scene", (scene) => scene.removeAllChildren()],
];
const director = cc.Director.getInstance();
for (const [kind, make, events] of FIELD_KINDS) {
  for (const [how, leave] of LEAVINGS) {
    test(`${kind} attached to the keyboard lets it go when ${how}`, () => {
      if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
      harness.step();
      const scene = new cc.Scene();
      director.pushScene(scene);
      harness.step();
      const log = [];
      const text = make(scene, log);
      engineInput.text("a");
      assert.eq(text(), "a");
      leave(scene);
      harness.step(10, 0.05);
      engineInput.text("b");
      engineInput.deleteBackward();
      assert.eq(text(), "a", "typed text goes nowhere");
      assert.eq(log, events);
      if (how.startsWith("a scene is pushed")) director.popScene();
      harness.step(2, 0.05);
      director.popScene();
      harness.step(2, 0.05);
    });
  }
}
