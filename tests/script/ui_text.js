// ccui.Text, ccui.TextAtlas and ccui.TextBMFont: the label widgets, sized by
// the real fonts, and their argument rules.

const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const labelSize = (text, size) => cc.Label.createWithTTF(
  { fontFilePath: MONO, fontSize: size, outlineSize: 0, glyphs: 0, customGlyphs: "", distanceFieldEnable: false }, text).getContentSize();

test("Text.create: no arguments or three, each failure the same message", () => {
  const bare = ccui.Text.create();
  assert.ok(Object.getPrototypeOf(bare) === ccui.Text.prototype);
  assert.eq(bare.getString(), "");
  const t = ccui.Text.create("Hi", MONO, 20);
  assert.eq([t.getString(), t.getFontName(), t.getFontSize(), t.getType()], ["Hi", MONO, 20, 1]);
  for (const args of [["Hi", "Arial"], ["Hi", "Arial", "x"], ["a", "b", 1, 2]]) {
    assert.throws(() => ccui.Text.create(...args), "js_cocos2dx_ui_Text_create : wrong number of arguments");
  }
  assert.eq(ccui.Text.create(12, 12, 10).getFontName(), "12");
});

test("a TTF text's size is the label's, and follows the string and the font size", () => {
  const t = ccui.Text.create("Hello", MONO, 20);
  assert.eq(t.getContentSize(), labelSize("Hello", 20));
  assert.eq(t.getVirtualRendererSize(), labelSize("Hello", 20));
  t.setString("Hello, wide world");
  assert.eq(t.getContentSize(), labelSize("Hello, wide world", 20));
  assert.eq(t.getStringLength(), 17);
  t.setFontSize("30");
  assert.eq(t.getFontSize(), 30);
  assert.eq(t.getContentSize(), labelSize("Hello, wide world", 30));
  t.setFontSize(12.5);
  assert.eq(t.getFontSize(), 12.5);
  assert.eq(t.getAutoRenderSize(), t.getContentSize());
  assert.ok(t.getContentSize().width < labelSize("Hello, wide world", 20).width);
  assert.ok(t.getVirtualRenderer() instanceof cc.Label);
});

test("a system-font text, area size and alignments", () => {
  const t = ccui.Text.create("abc", "Arial", 18);
  assert.eq(t.getType(), 0);
  assert.ok(t.getContentSize().width > 0);
  t.setTextAreaSize({ width: 200, height: 60 });
  assert.eq(t.getTextAreaSize(), { width: 200, height: 60 });
  assert.eq(t.getContentSize(), { width: 200, height: 60 });
  for (const [h, v] of [[1, 1], [2, 2], [0, 0]]) {
    t.setTextHorizontalAlignment(h);
    t.setTextVerticalAlignment(v);
    assert.eq([t.getTextHorizontalAlignment(), t.getTextVerticalAlignment()], [h, v]);
  }
  t.setTextColor({ r: 10, g: 20, b: 30, a: 40 });
  assert.eq(t.getTextColor(), { r: 10, g: 20, b: 30, a: 40 });
  t.setTouchScaleChangeEnabled(1);
  assert.eq(t.isTouchScaleChangeEnabled(), true);
});

test("a fixed-size text lays its text out in its own area, wrapped at its width", () => {
  const t = ccui.Text.create("MM MM MM", "Arial", 20);
  const label = t.getVirtualRenderer();
  const oneLine = t.getContentSize();
  t.ignoreContentAdaptWithSize(false);
  t.setContentSize(60, 100);
  assert.eq([t.getTextAreaSize(), label.getContentSize()], [{ width: 60, height: 100 }, { width: 60, height: 100 }]);
  assert.ok(label.getStringNumLines() > 1, "wrapped");
  t.setTextAreaSize({ width: 300, height: 40 });
  assert.eq([t.getContentSize(), t.getTextAreaSize(), label.getStringNumLines()], [{ width: 300, height: 40 }, { width: 300, height: 40 }, 1]);
  t.ignoreContentAdaptWithSize(true);
  assert.eq([t.getTextAreaSize(), t.getContentSize()], [{ width: 0, height: 0 }, oneLine], "the text's own size again");
});

test("effects: shadow, outline and glow with their defaults", () => {
  const t = ccui.Text.create("fx", MONO, 20);
  t.enableShadow();
  assert.eq([t.isShadowEnabled(), t.getShadowOffset(), t.getShadowBlurRadius()], [true, { width: 2, height: -2 }, 0]);
  assert.eq(t.getShadowColor(), { r: 0, g: 0, b: 0, a: 255 });
  t.enableShadow({ r: 255, g: 0, b: 0, a: 255 }, { width: 4, height: 5 }, 3);
  assert.eq([t.getShadowOffset(), t.getShadowBlurRadius(), t.getShadowColor().r], [{ width: 4, height: 5 }, 3, 255]);
  t.enableOutline({ r: 0, g: 255, b: 0, a: 255 });
  assert.eq([t.getOutlineSize(), t.getLabelEffectType()], [1, 1]);
  t.enableOutline({ r: 0, g: 255, b: 0, a: 255 }, 3);
  assert.eq(t.getOutlineSize(), 3);
  assert.eq(t.getEffectColor(), { r: 0, g: 255, b: 0, a: 255 });
  t.disableEffect(1);
  t.enableGlow({ r: 1, g: 2, b: 3, a: 255 });
  assert.eq(t.getLabelEffectType(), 3);
  t.disableEffect();
  assert.eq([t.getLabelEffectType(), t.isShadowEnabled()], [0, false]);
  const c = { r: 0, g: 0, b: 0, a: 255 };
  for (const [call, message] of [
    [() => t.enableShadow(c, { width: 1, height: 1 }, 2, 1), "js_cocos2dx_ui_Text_enableShadow : wrong number of arguments: 4, was expecting 0"],
    [() => t.enableShadow(c, 5), "js_cocos2dx_ui_Text_enableShadow : Error processing arguments"],
    [() => t.enableOutline(), "js_cocos2dx_ui_Text_enableOutline : wrong number of arguments: 0, was expecting 1"],
    [() => t.disableEffect("glow"), "js_cocos2dx_ui_Text_disableEffect : wrong number of arguments"],
    [() => t.disableEffect(1, 2), "js_cocos2dx_ui_Text_disableEffect : wrong number of arguments"],
    [() => t.setFontSize("big"), "js_cocos2dx_ui_Text_setFontSize : Error processing arguments"],
    [() => ccui.Text.prototype.getString.call({}), "js_cocos2dx_ui_Text_getString : Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
});

test("declared counts of the text classes", () => {
  for (const [cls, name, count] of [["Text", "create", 0], ["Text", "enableShadow", 0], ["Text", "enableOutline", 1],
                                    ["Text", "disableEffect", 0], ["Text", "init", 3], ["TextAtlas", "create", 0],
                                    ["TextAtlas", "setProperty", 5], ["TextBMFont", "create", 0]]) {
    const owner = name === "create" ? ccui[cls] : ccui[cls].prototype;
    assert.eq(owner[name].length, count, `${cls}.${name}`);
  }
});

test("TextAtlas: a character map sized by its items", () => {
  const a = ccui.TextAtlas.create("0123", "fonts/digits.png", 16, 24, "0");
  assert.ok(Object.getPrototypeOf(a) === ccui.TextAtlas.prototype);
  assert.eq(a.getString(), "0123");
  assert.eq(a.getContentSize(), { width: 64, height: 24 });
  a.setString("42");
  assert.eq([a.getStringLength(), a.getContentSize().width], [2, 32]);
  assert.eq(a.getRenderFile(), { type: 0, file: "fonts/digits.png", plist: "" });
  assert.throws(() => a.setProperty("12", "fonts/digits.png", 10, 20),
    "js_cocos2dx_ui_TextAtlas_setProperty : wrong number of arguments: 4, was expecting 5");
  assert.throws(() => ccui.TextAtlas.create("1", "x", 1, 2), "js_cocos2dx_ui_TextAtlas_create : wrong number of arguments");
  const copy = a.clone();
  assert.ok(copy instanceof ccui.TextAtlas);
  assert.eq([copy.getString(), copy.getContentSize().width], ["42", 32]);
});

test("TextBMFont: a bitmap font text", () => {
  const label = cc.Label.createWithBMFont("fonts/tiny.fnt", "AB C");
  const b = ccui.TextBMFont.create("AB C", "fonts/tiny.fnt");
  assert.eq(b.getString(), "AB C");
  assert.eq(b.getContentSize(), label.getContentSize());
  assert.eq(b.getRenderFile(), { type: 0, file: "fonts/tiny.fnt", plist: "" });
  b.resetRender();
  assert.eq(b.getContentSize(), label.getContentSize());
  const empty = ccui.TextBMFont.create();
  empty.setString("A");
  empty.setFntFile("fonts/tiny.fnt");
  assert.eq(empty.getContentSize(), cc.Label.createWithBMFont("fonts/tiny.fnt", "A").getContentSize());
  assert.throws(() => ccui.TextBMFont.create("A"), "js_cocos2dx_ui_TextBMFont_create : wrong number of arguments");
});

test("a Text clone keeps its font, string and size", () => {
  const t = ccui.Text.create("copy me", MONO, 22);
  const copy = t.clone();
  assert.ok(Object.getPrototypeOf(copy) === ccui.Text.prototype);
  assert.eq([copy.getString(), copy.getFontSize(), copy.getContentSize()], ["copy me", 22, t.getContentSize()]);
});
