// cc.LabelAtlas, cc.LabelBMFont and cc.LabelTTF.

const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const size = (node) => node.getContentSize();
const monoWidth = (text, fontSize = 20) =>
  cc.Label.createWithTTF({ fontFilePath: MONO, fontSize, outlineSize: 0, glyphs: 0, customGlyphs: "" }, text).getContentSize();

test("registration: parents, statics, tables", () => {
  assert.ok(Object.getPrototypeOf(cc.LabelAtlas.prototype) === cc.AtlasNode.prototype);
  assert.ok(Object.getPrototypeOf(cc.LabelBMFont.prototype) === cc.Node.prototype);
  assert.ok(Object.getPrototypeOf(cc.LabelTTF.prototype) === cc.Node.prototype);
  assert.eq([cc.LabelAtlas._create.length, cc.LabelAtlas.create], [0, undefined]);
  assert.eq([cc.LabelBMFont.create.length, cc.LabelTTF.create.length, cc.LabelTTF.createWithFontDefinition.length], [0, 0, 2]);
  const lengths = [
    [cc.LabelAtlas, { setString: 1, initWithString: 2, getString: 0, ctor: 0 }],
    [cc.LabelBMFont, { setLineBreakWithoutSpace: 1, getLetter: 1, initWithString: 2, setFntFile: 1, setAlignment: 1, setWidth: 1 }],
    [cc.LabelTTF, { enableShadow: 3, setDimensions: 1, initWithString: 3, setFontFillColor: 1, enableStroke: 2, disableShadow: 0,
                    disableStroke: 0, initWithStringAndTextDefinition: 2, getTextDefinition: 0 }],
  ];
  for (const [cls, table] of lengths)
    for (const [k, n] of Object.entries(table)) assert.eq(cls.prototype[k].length, n, `${cls.prototype._className}#${k}`);
});

test("LabelAtlas: one item per character, the three forms and their failures", () => {
  const atlas = cc.LabelAtlas._create("123", "fonts/digits.png", 16, 24, 48);
  assert.eq([atlas.getString(), size(atlas)], ["123", { width: 48, height: 24 }]);
  atlas.setString("12345");
  assert.eq(size(atlas), { width: 80, height: 24 });
  const fromPlist = cc.LabelAtlas._create("77", "fonts/digits.plist");
  assert.eq(size(fromPlist), { width: 32, height: 24 });
  assert.ok(cc.LabelAtlas._create() instanceof cc.LabelAtlas);
  for (const args of [["1", "fonts/digits.png", 16], ["1", "fonts/digits.png", 16, 24], ["1"]])
    assert.throws(() => cc.LabelAtlas._create(...args), "js_cocos2dx_LabelAtlas_create : wrong number of arguments");
  const missing = harness.call(() => cc.LabelAtlas._create("1", "fonts/missing.png", 16, 24, 48));
  assert.eq(missing.value, null);
  assert.ok(missing.logs.some((l) => l.includes("fonts/missing.png")));
});

test("LabelAtlas.initWithString: strings, then the texture form", () => {
  const atlas = new cc.LabelAtlas();
  assert.eq(atlas.initWithString("12", "fonts/digits.plist"), true);
  assert.eq(atlas.initWithString("123", "fonts/digits.png", 10, 20, 48), true);
  assert.eq(size(atlas), { width: 30, height: 20 });
  assert.eq(atlas.initWithString("1", new cc.Texture2D(), 8, 8, 48), true);
  assert.eq(size(atlas), { width: 8, height: 8 });
  assert.eq(atlas.initWithString("1", null, 8, 8, 48), false, "a null texture");
  assert.throws(() => atlas.initWithString("1", {}, 8, 8, 48), "Invalid Native Object");
  assert.throws(() => atlas.initWithString("1", 5, 8, 8, NaN), "js_cocos2dx_LabelAtlas_initWithString : wrong number of arguments");
  assert.throws(() => atlas.initWithString("1"), "js_cocos2dx_LabelAtlas_initWithString : wrong number of arguments");
});

test("LabelBMFont: forms, size from the font, letters, alignment", () => {
  const label = cc.LabelBMFont.create("AB C", "fonts/tiny.fnt");
  assert.eq([label.getString(), label.getFntFile(), size(label)], ["AB C", "fonts/tiny.fnt", { width: 40, height: 20 }]);
  assert.ok(label.getLetter(0) instanceof cc.Sprite);
  assert.eq(label.getLetter(2), null);
  label.setString("AAAA AAAA");
  label.setWidth(60);
  assert.eq(size(label), { width: 48, height: 40 });
  label.setLineBreakWithoutSpace(true);
  assert.eq(size(label).height, 40);
  label.setAlignment(1);
  label.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(label.getBlendFunc(), { src: 1, dst: 0 });
  const wide = cc.LabelBMFont.create("A", "fonts/tiny.fnt", 100, 2, { x: 0, y: 0 });
  assert.eq(size(wide), { width: 12, height: 20 });
  assert.ok(cc.LabelBMFont.create() instanceof cc.LabelBMFont);
  assert.eq(cc.LabelBMFont.create("A", "fonts/missing.fnt"), null);
  assert.throws(() => cc.LabelBMFont.create("A"), "js_cocos2dx_LabelBMFont_create : wrong number of arguments");
  const bare = new cc.LabelBMFont();
  assert.eq(bare.initWithString("B", "fonts/tiny.fnt"), true);
  bare.setFntFile("fonts/tiny.fnt");
  assert.eq(size(bare), { width: 12, height: 20 });
  assert.throws(() => bare.initWithString("B"), "js_cocos2dx_LabelBMFont_initWithString : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => bare.setFntFile(), "js_cocos2dx_LabelBMFont_setFntFile : wrong number of arguments: 0, was expecting 1");
});

test("LabelTTF: create and initWithString pass different default alignments", () => {
  const made = cc.LabelTTF.create("aa", "DejaVu Sans Mono", 20);
  assert.eq([made.getHorizontalAlignment(), made.getVerticalAlignment(), made.getDimensions()], [1, 0, { width: 0, height: 0 }]);
  assert.eq([made.getString(), made.getFontName(), made.getFontSize(), size(made)], ["aa", "DejaVu Sans Mono", 20, monoWidth("aa")]);
  const init = new cc.LabelTTF();
  assert.eq(init.initWithString("aa", "DejaVu Sans Mono", 20), true);
  assert.eq([init.getHorizontalAlignment(), init.getVerticalAlignment()], [0, 0]);
  assert.throws(() => init.initWithString("aa", "Arial"), "js_cocos2dx_LabelTTF_initWithString : wrong number of arguments: 2, was expecting 3");
  assert.ok(cc.LabelTTF.create() instanceof cc.LabelTTF);
  assert.throws(() => cc.LabelTTF.create("a", "b"), "js_cocos2dx_LabelTTF_create : wrong number of arguments");
  const boxed = cc.LabelTTF.create("a", "Arial", 12, { width: 50, height: 40 }, 2, 1);
  assert.eq([size(boxed), boxed.getHorizontalAlignment(), boxed.getVerticalAlignment()], [{ width: 50, height: 40 }, 2, 1]);
});

test("LabelTTF: font, size, dimensions, shadow, stroke and fill colour", () => {
  const label = cc.LabelTTF.create("aaa", "DejaVu Sans Mono", 20);
  label.setFontSize(40);
  assert.eq([label.getFontSize(), size(label)], [40, monoWidth("aaa", 40)]);
  label.setString("b");
  assert.eq(size(label), monoWidth("b", 40));
  label.setDimensions({ width: 90, height: 60 });
  assert.eq(size(label), { width: 90, height: 60 });
  label.setHorizontalAlignment(2);
  label.setVerticalAlignment(2);
  assert.eq([label.getHorizontalAlignment(), label.getVerticalAlignment()], [2, 2]);
  label.enableShadow({ width: 3, height: -3 }, 0.5, 2);
  let def = label.getTextDefinition();
  assert.eq([def.shadowEnabled, def.shadowOffsetX, def.shadowOffsetY], [true, 3, -3]);
  label.disableShadow();
  label.enableStroke({ r: 255, g: 0, b: 0 }, 2);
  def = label.getTextDefinition();
  assert.eq([def.shadowEnabled, def.strokeEnabled, def.strokeStyle, def.lineWidth], [false, true, { r: 255, g: 0, b: 0 }, 2]);
  label.disableStroke(0);
  assert.eq(label.getTextDefinition().strokeEnabled, false);
  label.setFontFillColor({ r: 1, g: 2, b: 3 });
  assert.eq(label.getTextDefinition().fillStyle, { r: 1, g: 2, b: 3 });
  label.setFontName("DejaVu Sans");
  assert.eq(label.getFontName(), "DejaVu Sans");
  label.setFlippedX(true);
  label.setFlippedY(true);
  label.setBlendFunc({ src: 1, dst: 771 });
  assert.eq(label.getBlendFunc(), { src: 1, dst: 771 });
  assert.throws(() => label.enableShadow(1, 2, 3, 4, 5), "js_cocos2dx_LabelTTF_enableShadow : wrong number of arguments: 5, was expecting 3");
  assert.throws(() => label.disableStroke(1, 2), "js_cocos2dx_LabelTTF_disableStroke : wrong number of arguments: 2, was expecting 0");
});

test("LabelTTF: font definitions in and out", () => {
  const def = { fontName: "DejaVu Sans Mono", fontSize: 20, textAlign: 2, verticalAlign: 1, fillStyle: { r: 9, g: 8, b: 7 },
                boundingWidth: 0, boundingHeight: 0 };
  const label = cc.LabelTTF.createWithFontDefinition("aa", def);
  assert.eq([label.getFontName(), label.getFontSize(), label.getHorizontalAlignment(), size(label)],
            ["DejaVu Sans Mono", 20, 2, monoWidth("aa")]);
  const back = label.getTextDefinition();
  assert.eq([back.fontName, back.fontSize, back.fillStyle], ["DejaVu Sans Mono", 20, { r: 9, g: 8, b: 7 }]);
  const empty = new cc.LabelTTF();
  assert.eq(empty.initWithStringAndTextDefinition("x", {}), true);
  empty.setTextDefinition({});
  const r = harness.call(() => empty.setTextDefinition(null));
  assert.eq([r.status, r.message], ["threw", "Not a valid JS object"]);
  assert.ok(r.logs.includes("js_cocos2dx_LabelTTF_setTextDefinition : Error processing arguments"), r.logs.join("\n"));
  assert.throws(() => cc.LabelTTF.createWithFontDefinition("x"), "js_cocos2dx_LabelTTF_createWithFontDefinition : wrong number of arguments");
});
