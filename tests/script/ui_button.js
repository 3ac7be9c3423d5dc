// ccui.Button: factories and loaders (shapes and messages), images per state
// as file records, touches at pixel positions through the engine's input road,
// the pressed zoom, the title, scale-9 renderers and their lifetimes.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const winHeight = director.getWinSize().height;
cc.SpriteFrameCache.getInstance().addSpriteFrames("images/sheet.plist");
const SHEET = "images/sheet.png", QUAD = "images/quad.png", RGB = "images/rgb.png";  // 64x32, 4x4, 3x2
const PLIST = 1;
const msg = (name, tail = " : wrong number of arguments") => `js_cocos2dx_ui_Button_${name}${tail}`;
const file = (type, f) => ({ type, file: f, plist: "" });
const size = (width, height) => ({ width, height });

// A button with lower left corner at (100, 100) that logs its events.
function placed(scene, log, ...images) {
  const b = ccui.Button.create(...images);
  b.setAnchorPoint(0, 0);
  b.setPosition(100, 100);
  b.addTouchEventListener((sender, type) => log.push(["began", "moved", "ended", "cancelled"][type]));
  b.addClickEventListener(() => log.push("click"));
  scene.addChild(b);
  return b;
}
const at = (x, y) => [[0, x, winHeight - y]];  // GL points to view coordinates
// Which renderer shows: "normal", "pressed", "disabled" (or none).
function shown(b) {
  const names = [];
  if (b.getRendererNormal().isVisible()) names.push("normal");
  if (b.getRendererClicked().isVisible()) names.push("pressed");
  if (b.getRendererDisabled().isVisible()) names.push("disabled");
  return names.join();
}

test("create: argument-less form, the four-argument form with defaults, messages", () => {
  const plain = ccui.Button.create();
  assert.ok(plain instanceof ccui.Button);
  assert.eq([plain.getNormalFile(), plain.getNormalTextureSize()], [file(0, ""), size(0, 0)]);
  const one = ccui.Button.create(SHEET);
  assert.eq([one.getNormalFile(), one.getPressedFile(), one.getDisabledFile()], [file(0, SHEET), file(0, ""), file(0, "")]);
  assert.eq([one.getNormalTextureSize(), one.getContentSize()], [size(64, 32), size(64, 32)]);
  const frames = ccui.Button.create("a.png", "b.png", "c.png", PLIST);
  assert.eq([frames.getNormalFile(), frames.getDisabledFile(), frames.getNormalTextureSize()],
    [file(1, "a.png"), file(1, "c.png"), size(16, 16)]);
  for (const args of [[SHEET, QUAD, RGB, 1, 0], [{}], [SHEET, "", "", NaN]])
    assert.throws(() => ccui.Button.create(...args), msg("create"), JSON.stringify(args));
  assert.eq(ccui.Button.create.length, 0);
});

test("init and the loaders: optional arguments, numbered messages, records", () => {
  const b = new ccui.Button();
  assert.eq(b.init(SHEET, QUAD), true);
  assert.eq([b.getNormalFile(), b.getPressedFile(), b.getDisabledFile()], [file(0, SHEET), file(0, QUAD), file(0, "")]);
  b.loadTextures("a.png", "b.png", "", PLIST);
  assert.eq([b.getNormalFile(), b.getPressedFile(), b.getNormalTextureSize()], [file(1, "a.png"), file(1, "b.png"), size(16, 16)]);
  b.loadTextureNormal(7);  // a number names a file
  assert.eq([b.getNormalFile(), b.getNormalTextureSize(), b.getRendererNormal().getSprite()], [file(0, "7"), size(0, 0), null]);
  b.loadTextureDisabled(RGB);
  assert.eq(b.getRendererDisabled().getOriginalSize(), size(3, 2));
  b.resetDisabledRender();
  assert.eq(b.getRendererDisabled().getSprite(), null);
  const cases = [
    ["loadTextures", [SHEET], " : wrong number of arguments: 1, was expecting 2"],
    ["loadTextureNormal", [SHEET, 1, 2], " : wrong number of arguments: 3, was expecting 1"],
    ["init", [], " : wrong number of arguments: 0, was expecting 1"],
    ["loadTexturePressed", [{}], " : Error processing arguments"],
    ["loadTextureNormal", [SHEET, NaN], " : Error processing arguments"],
    ["setZoomScale", [NaN], " : Error processing arguments"],
    ["setTitleAlignment", [1, "x"], " : wrong number of arguments"],
    ["setTitleAlignment", [], " : wrong number of arguments"],
  ];
  for (const [name, args, tail] of cases) assert.throws(() => b[name](...args), msg(name, tail), name);
  assert.throws(() => ccui.Button.prototype.getTitleText.call({}), msg("getTitleText", " : Invalid Native Object"));
  assert.eq(["init", "loadTextures", "loadTextureNormal", "setTitleAlignment", "getZoomScale"].map((n) => b[n].length), [1, 2, 1, 1, 0]);
});

// Touches at pixel positions on a 64 x 32 button at (100, 100).
const TOUCHES = [
  // name, began, moved, ended, events
  ["tap inside", [110, 110], [120, 110], [120, 110], ["began", "moved", "ended", "click"]],
  ["tap at the far corner", [163, 131], [163, 131], [163, 131], ["began", "moved", "ended", "click"]],
  ["tap outside", [165, 110], [166, 110], [166, 110], []],
  ["slide out and release", [110, 110], [200, 110], [200, 110], ["began", "moved", "cancelled"]],
];
for (const [name, down, move, up, events] of TOUCHES) {
  test(`touch: ${name}`, () => onTouchStage((scene) => {
    const log = [];
    placed(scene, log, SHEET);
    engineInput.touchesBegin(at(...down));
    engineInput.touchesMove(at(...move));
    engineInput.touchesEnd(at(...up));
    assert.eq(log, events);
  }));
}

test("the renderer shown follows touches and enabled", () => onTouchStage((scene) => {
  const log = [];
  const b = placed(scene, log, SHEET, QUAD, RGB);
  const seen = [shown(b)];
  engineInput.touchesBegin(at(110, 110));
  seen.push(shown(b), b.isHighlighted());
  engineInput.touchesMove(at(300, 300));
  seen.push(shown(b));
  engineInput.touchesMove(at(111, 111));
  seen.push(shown(b));
  engineInput.touchesEnd(at(111, 111));
  seen.push(shown(b));
  b.setEnabled(false);
  seen.push(shown(b));
  engineInput.touchesBegin(at(110, 110));
  engineInput.touchesEnd(at(110, 110));
  b.setEnabled(true);
  seen.push(shown(b));
  assert.eq(seen, ["normal", "pressed", true, "normal", "pressed", "normal", "disabled", "normal"]);
  assert.eq(log, ["began", "moved", "moved", "ended", "click"], "a disabled button takes no touch");

  b.resetDisabledRender();  // no disabled image: the normal one, gray
  b.setBright(false);
  assert.eq([shown(b), b.getRendererNormal().getState()], ["normal", 1]);
  b.setBright(true);
  assert.eq(b.getRendererNormal().getState(), 0);
}));

test("pressed zoom: the normal image without a pressed one, the pressed action with one", () => onTouchStage((scene) => {
  const b = placed(scene, [], SHEET);
  b.setTitleText("Go");
  b.setZoomScale(0.25);
  engineInput.touchesBegin(at(110, 110));
  assert.eq([b.getRendererNormal().getScale(), b.getTitleRenderer().getScale()], [1.25, 1.25]);
  engineInput.touchesEnd(at(110, 110));
  assert.eq(b.getRendererNormal().getScale(), 1);

  const c = placed(scene, [], SHEET, QUAD);
  c.setPressedActionEnabled(true);
  engineInput.touchesBegin(at(110, 110));
  harness.step(10);
  assert.near(c.getRendererClicked().getScale(), 1.1, 1e-5);
  engineInput.touchesEnd(at(110, 110));
  harness.step(10);
  assert.eq([shown(c), c.getRendererNormal().getScale(), c.getRendererClicked().getScale()], ["normal", 1, 1]);
  c.setPressedActionEnabled(false);
  engineInput.touchesBegin(at(110, 110));
  harness.step(10);
  assert.eq([shown(c), c.getRendererClicked().getScale()], ["pressed", 1]);
}));

test("title: text, colour, font, size, alignment; the size follows it without an image", () => {
  const b = ccui.Button.create();
  assert.eq([b.getTitleText(), b.getTitleColor(), b.getTitleFontSize(), b.getZoomScale()],
    ["", { r: 255, g: 255, b: 255 }, 14, Math.fround(0.1)]);
  b.setTitleText("Hello");
  const label = b.getTitleRenderer();
  assert.ok(label instanceof cc.Label && label === b.getTitleRenderer());
  const small = b.getContentSize();
  assert.ok(small.width > 0 && small.height > 0);
  b.setTitleFontSize("30");
  assert.eq([b.getTitleFontSize(), label.getSystemFontSize()], [30, 30]);
  assert.ok(b.getContentSize().width > small.width);
  b.setTitleFontName("fonts/nope.ttf");
  assert.eq([b.getTitleFontName(), label.getSystemFontName()], ["fonts/nope.ttf", "fonts/nope.ttf"]);
  b.setTitleColor({ r: 10, g: 20, b: 30 });
  assert.eq(b.getTitleColor(), { r: 10, g: 20, b: 30 });
  b.setTitleAlignment(2);
  assert.eq(label.getHorizontalAlignment(), 2);
  b.setTitleAlignment(0, 1);
  assert.eq([label.getHorizontalAlignment(), label.getVerticalAlignment()], [0, 1]);
  b.setTitleText(12);
  assert.eq(b.getTitleText(), "12");

  const sized = ccui.Button.create();  // nothing to adapt to: the size given
  sized.setContentSize(80, 40);
  assert.eq(sized.getContentSize(), size(80, 40));
  const imaged = ccui.Button.create(SHEET);
  imaged.setContentSize(80, 40);
  assert.eq(imaged.getContentSize(), size(64, 32), "the size follows the image");
});

test("scale-9: per-renderer cap insets, slices drawn at the button's size", () => onTouchStage((scene) => {
  const b = placed(scene, [], SHEET, QUAD);
  const caps = { x: 4, y: 4, width: 8, height: 8 };
  assert.eq([b.isScale9Enabled(), b.getRendererNormal().getRenderingType()], [false, 0]);
  b.setScale9Enabled(true);
  b.setContentSize(200, 100);
  assert.eq([b.getContentSize(), b.getRendererNormal().getPreferredSize()], [size(200, 100), size(200, 100)]);
  b.setCapInsets(caps);
  b.setCapInsetsPressedRenderer({ x: 1, y: 1, width: 2, height: 2 });
  assert.eq([b.getCapInsetsNormalRenderer(), b.getCapInsetsPressedRenderer(), b.getCapInsetsDisabledRenderer()],
    [caps, { x: 1, y: 1, width: 2, height: 2 }, caps]);
  assert.eq([b.getRendererNormal().getRenderingType(), b.getRendererNormal().getCapInsets()], [1, caps]);
  harness.step(2);
  const quads = renderProbe.quads();
  assert.eq(quads.length, 9);
  assert.eq([quads[6].bl, quads[6].tr, quads[2].tr], [[100, 100], [104, 120], [300, 200]], "the lower left corner keeps its 4 x 20");
  b.ignoreContentAdaptWithSize(true);  // refused while scale-9 is on
  assert.eq(b.isIgnoreContentAdaptWithSize(), false);
  b.setScale9Enabled(false);
  assert.eq([b.isIgnoreContentAdaptWithSize(), b.getContentSize()], [true, size(64, 32)]);
}));

test("renderers: ccui.Scale9Sprite objects, one per state, stable", () => {
  const b = ccui.Button.create(SHEET);
  const r = b.getRendererNormal();
  assert.ok(r instanceof ccui.Scale9Sprite && r === b.getRendererNormal());
  assert.ok(r !== b.getRendererClicked() && b.getRendererClicked() !== b.getRendererDisabled());
  assert.ok(b.getVirtualRenderer() === r);
});

test("renderers outlive the button, and a removed renderer leaves the button whole", () => onTouchStage((scene) => {
  let b = ccui.Button.create(SHEET);
  const kept = [b.getRendererNormal(), b.getRendererClicked(), b.getTitleRenderer()];
  b = null;
  harness.gc();
  harness.step();
  assert.eq(kept[0].getOriginalSize(), size(64, 32));
  scene.addChild(kept[1]);  // a renderer without its button is an ordinary node

  const log = [];
  const c = placed(scene, log, SHEET, QUAD);
  c.setTitleText("x");
  c.removeProtectedChild(c.getRendererNormal());
  c.removeAllProtectedChildren();
  harness.gc();
  harness.step();
  engineInput.touchesBegin(at(110, 110));
  engineInput.touchesEnd(at(110, 110));
  c.setScale9Enabled(true);
  c.setContentSize(90, 90);
  const copy = c.clone();
  harness.step(2);
  assert.eq(log, ["began", "ended", "click"]);
  assert.ok(copy instanceof ccui.Button);
  assert.eq(c.getRendererNormal().getPreferredSize(), size(90, 90));
  const other = new cc.Node();
  other.addChild(c.getRendererClicked());
  scene.addChild(other);
  c.removeFromParent();
  harness.gc();
  harness.step(2);
}));

test("clone: a ccui.Button with the images, title, scale-9 and zoom", () => {
  const b = ccui.Button.create("a.png", "b.png", "", PLIST);
  b.setTitleText("Go");
  b.setTitleFontSize(20);
  b.setTitleColor({ r: 1, g: 2, b: 3 });
  b.setScale9Enabled(true);
  b.setCapInsetsNormalRenderer({ x: 2, y: 2, width: 4, height: 4 });
  b.setContentSize(50, 30);
  b.setZoomScale(0.5);
  const c = b.clone();
  assert.ok(c instanceof ccui.Button && c !== b);
  const facts = (x) => [x.getNormalFile(), x.getPressedFile(), x.getTitleText(), x.getTitleFontSize(), x.getTitleColor(),
    x.isScale9Enabled(), x.getCapInsetsNormalRenderer(), x.getContentSize(), x.getZoomScale()];
  assert.eq(facts(c), facts(b));
});
