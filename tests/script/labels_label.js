// cc.Label: registration, fonts (TTF, system, bitmap, char map), measured
// layout, effects, the TTF configuration record and the argument rules.

const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const config = (over = {}) =>
  Object.assign({ fontFilePath: MONO, fontSize: 20, outlineSize: 0, glyphs: 0, customGlyphs: "", distanceFieldEnable: false }, over);
const mono = (text, over) => cc.Label.createWithTTF(config(over), text);
const size = (label) => label.getContentSize();

test("registration: statics and the instance table in order", () => {
  assert.eq(Object.entries({ createWithBMFont: 2, create: 0, createWithCharMap: 1, createWithSystemFont: 3, createWithTTF: 4 })
              .map(([k]) => [k, cc.Label[k].length]),
            [["createWithBMFont", 2], ["create", 0], ["createWithCharMap", 1], ["createWithSystemFont", 3], ["createWithTTF", 4]]);
  const own = Object.keys(cc.Label.prototype).filter((k) => typeof cc.Label.prototype[k] === "function");
  assert.eq(own.length, 67);
  assert.eq(own.slice(0, 8), ["isClipMarginEnabled", "enableShadow", "setDimensions", "getWidth", "getString", "getHeight",
                              "disableEffect", "getTextColor"]);
  assert.eq(own.slice(-4), ["requestSystemFontRefresh", "setBMFontSize", "ctor", "setTTFConfig"]);
  const lengths = { setDimensions: 2, initWithTTF: 2, setCharMap: 1, setAlignment: 1, enableOutline: 1, setBMFontFilePath: 1,
                    enableShadow: 0, disableEffect: 0, getLetter: 1, setTTFConfig: 1, ctor: 0 };
  for (const [k, n] of Object.entries(lengths)) assert.eq(cc.Label.prototype[k].length, n, k);
  assert.eq(cc.Label.prototype._className, "Label");
  assert.ok(Object.getPrototypeOf(cc.Label.prototype) === cc.Node.prototype);
  assert.ok(Object.getPrototypeOf(cc.TextFieldTTF.prototype) === cc.Label.prototype);
});

test("TTF text is measured with the font: advances, lines, line height", () => {
  const one = mono("a");
  const { width: w, height: h } = size(one);
  assert.ok(w > 5 && w < 20 && h > 15 && h < 35, JSON.stringify(size(one)));
  assert.eq(one.getLineHeight(), h);
  assert.eq(size(mono("aaaa")), { width: 4 * w, height: h });
  const lines = mono("aaaa\naa\n\naaa");
  assert.eq([size(lines), lines.getStringNumLines(), lines.getStringLength()], [{ width: 4 * w, height: 4 * h }, 4, 12]);
  lines.setLineSpacing(5);
  assert.eq(size(lines).height, 4 * h + 15);
  lines.setLineHeight(30);
  assert.eq([lines.getLineHeight(), size(lines).height], [30, 4 * 30 + 15]);
  lines.setAdditionalKerning(2);
  assert.eq([lines.getAdditionalKerning(), size(lines).width], [2, 4 * (w + 2)]);
  // A proportional font: "i" is narrower than "W".
  const sans = (t) => size(cc.Label.createWithTTF(config({ fontFilePath: SANS }), t)).width;
  assert.ok(sans("iiii") < sans("WWWW"));
  assert.eq(size(mono("")), { width: 0, height: 0 });
  assert.eq(mono("").getStringNumLines(), 0);
});

test("wrapping: max line width, dimensions, break without spaces, wrap off", () => {
  const w = size(mono("a")).width, h = size(mono("a")).height;
  const label = mono("aaa aaa aa");
  label.setMaxLineWidth(5 * w);
  assert.eq([label.getMaxLineWidth(), label.getStringNumLines(), size(label)], [5 * w, 3, { width: 3 * w, height: 3 * h }]);
  label.setLineBreakWithoutSpace(true);
  assert.eq([label.getStringNumLines(), size(label).width], [2, 5 * w]);
  label.enableWrap(false);
  assert.eq([label.isWrapEnabled(), label.getStringNumLines(), size(label).width], [false, 1, 10 * w]);
  const boxed = mono("aaaa aaaa");
  boxed.setDimensions(6 * w, 100);
  assert.eq([size(boxed), boxed.getStringNumLines(), boxed.getDimensions()], [{ width: 6 * w, height: 100 }, 2, { width: 6 * w, height: 100 }]);
  boxed.setWidth(20 * w);
  boxed.setHeight(50);
  assert.eq([boxed.getWidth(), boxed.getHeight(), boxed.getStringNumLines()], [20 * w, 50, 1]);
});

test("alignment places the letters; one-argument setAlignment keeps the vertical", () => {
  const w = size(mono("a")).width, h = size(mono("a")).height;
  const label = mono("a\naaa");
  const x0 = label.getLetter(0).getPositionX();
  label.setHorizontalAlignment(1);
  assert.near(label.getLetter(0).getPositionX(), x0 + w, 1e-3);
  label.setHorizontalAlignment(2);
  assert.near(label.getLetter(0).getPositionX(), x0 + 2 * w, 1e-3);
  assert.eq(label.getTextAlignment(), 2);
  label.setDimensions(3 * w, 4 * h);
  const top = label.getLetter(0).getPositionY();
  label.setVerticalAlignment(2);
  assert.near(label.getLetter(0).getPositionY(), top - 2 * h, 1e-3);
  label.setAlignment(0);
  assert.eq([label.getHorizontalAlignment(), label.getVerticalAlignment()], [0, 2]);
  label.setAlignment(1, 1);
  assert.near(label.getLetter(0).getPositionY(), top - h, 1e-3);
  assert.throws(() => label.setAlignment(1, 1, 1), "js_cocos2dx_Label_setAlignment : wrong number of arguments");
  assert.eq(label.getLetter(1), null, "a line break draws nothing");
  assert.eq(label.getLetter(99), null);
  assert.ok(label.getLetter(0) instanceof cc.Sprite);
  assert.ok(label.getLetter(0) === label.getLetter(0));
});

test("overflow: shrink fits the box, resize height grows it, clamp keeps it", () => {
  const w = size(mono("a")).width, h = size(mono("a")).height;
  const shrink = mono("aaaaaaaaaa");
  shrink.setOverflow(2);
  shrink.setDimensions(5 * w, h);
  assert.eq([shrink.getOverflow(), size(shrink)], [2, { width: 5 * w, height: h }]);
  const last = shrink.getLetter(9);
  assert.ok(last.getPositionX() + last.getContentSize().width / 2 <= 5 * w + 0.01, "the last letter is inside");
  const grow = mono("aaaa aaaa aaaa");
  grow.setOverflow(3);
  grow.setDimensions(5 * w, 10);
  assert.eq(size(grow), { width: 5 * w, height: 3 * h });
  const clamp = mono("aaaa aaaa");
  clamp.setOverflow(1);
  clamp.setDimensions(5 * w, h);
  assert.eq(size(clamp), { width: 5 * w, height: h });
  assert.eq(clamp.getLetter(5), null, "the second line is clipped");
  // An outline's room lies inside its letters' boxes: outlined text in a box of its own size keeps its size.
  const outlined = mono("aa", { outlineSize: 2 });
  const letter = outlined.getLetter(0).getContentSize();
  outlined.setOverflow(2);
  outlined.setDimensions(size(outlined).width, size(outlined).height);
  assert.eq(outlined.getLetter(0).getContentSize(), letter);
});

// Shrinking picks the largest of the steps of 1/64 of the font size at which
// every letter is inside the box (the smallest step when none is), a letter's
// ink judged within its own cell (ink left of the pen, as the "j" of the
// centred "jigsaw" has, is cut at the box's edge): the lines and the first and
// last letters ([x, y, width, height], to 0.01) of labels of 24 px text in a box (the last, "x",
// moved left by its kerning with "o" in DejaVu Sans).
const SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const PHRASE = "Shrink the words to fit the box";
for (const [font, text, box, align, wrap, breakAnywhere, lineHeight, spacing, kerning, lines, first, last] of [
  [SANS, PHRASE, [120, 40], [0, 0], true, false, 0, 0, 0, 2, [4.34, 31.91, 7.52, 10.41], [84.98, 14.27, 8.09, 7.52]],
  [MONO, PHRASE, [200, 30], [1, 1], true, false, 0, 0, 0, 2, [10.97, 21.91, 6.94, 10.41], [124.28, 4.27, 8.09, 7.52]],
  [SANS, PHRASE, [120, 40], [2, 2], true, false, 0, 0, 2, 3, [42.25, 33, 6.5, 9], [114.5, 3.75, 7, 6.5]],
  [SANS, PHRASE, [200, 30], [0, 0], false, false, 0, 0, 0, 1, [3.98, 22.56, 6.91, 9.56], [190.72, 21.23, 7.44, 6.91]],
  [SERIF, "Ångström jumps\nover ÉÇ lazy dogs", [60, 20], [2, 2], true, false, 0, 0, 0, 2, [9.93, 11.69, 5.05, 5.84],
   [58.54, 2.92, 2.92, 3.19]],
  [SERIF, "jigsaw puzzles quietly", [37, 91], [1, 1], true, true, 0, 0, 0, 5, [1.94, 78.94, 5.63, 14.38], [28.19, 7.06, 9.38, 10.63]],
  // Four lines of 30 (4 apart) in 40: the line height and spacing shrink with the text, to 19/64.
  [SANS, "a\n\nb\nccc ddd eee fff ggg hhh", [120, 40], [0, 0], true, false, 30, 4, 0, 4, [2.08, 34.8, 3.56, 3.86], [81.94, 5.27, 3.56, 5.34]],
]) {
  test(`shrink: ${JSON.stringify([font.slice(-12), text.slice(0, 8), box, align, wrap, breakAnywhere, lineHeight, spacing, kerning])}`, () => {
    const label = cc.Label.createWithTTF(config({ fontFilePath: font, fontSize: 24 }), text);
    label.setOverflow(2);
    label.enableWrap(wrap);
    label.setLineBreakWithoutSpace(breakAnywhere);
    if (lineHeight) label.setLineHeight(lineHeight);
    label.setLineSpacing(spacing);
    label.setAdditionalKerning(kerning);
    label.setAlignment(...align);
    label.setDimensions(...box);
    const letters = [];
    for (let i = 0; i < label.getStringLength(); i++) {
      const sprite = label.getLetter(i);
      if (sprite) letters.push([sprite.getPositionX(), sprite.getPositionY(), sprite.getContentSize().width, sprite.getContentSize().height]);
    }
    assert.eq(label.getStringNumLines(), lines);
    assert.near(letters[0], first, 0.006);
    assert.near(letters[letters.length - 1], last, 0.006);
  });
}

test("outline and shadow: sizes, colours and the trailing defaults", () => {
  const plain = mono("aa");
  const label = mono("aa");
  label.enableOutline({ r: 255, g: 0, b: 0, a: 255 }, 2);
  assert.eq([label.getOutlineSize(), label.getLabelEffectType()], [2, 1]);
  assert.eq(size(label), { width: size(plain).width + 8, height: size(plain).height + 4 });
  assert.eq(label.getEffectColor(), { r: 255, g: 0, b: 0, a: 255 });
  label.disableEffect(1);
  assert.eq([label.getOutlineSize(), label.getLabelEffectType(), size(label)], [0, 0, size(plain)]);
  label.enableOutline({ r: 0, g: 0, b: 255, a: 128 });  // size -1: the outline colour only
  assert.eq([label.getOutlineSize(), label.getLabelEffectType()], [0, 1]);
  assert.throws(() => label.enableOutline(), "js_cocos2dx_Label_enableOutline : wrong number of arguments: 0, was expecting 1");
  label.enableShadow();
  assert.eq([label.isShadowEnabled(), label.getShadowOffset(), label.getShadowBlurRadius(), label.getShadowColor()],
            [true, { width: 2, height: -2 }, 0, { r: 0, g: 0, b: 0, a: 255 }]);
  label.enableShadow({ r: 10, g: 20, b: 30, a: 40 }, { width: 3, height: 4 }, 5);
  assert.eq([label.getShadowOffset(), label.getShadowBlurRadius(), label.getShadowColor()],
            [{ width: 3, height: 4 }, 5, { r: 10, g: 20, b: 30, a: 40 }]);
  assert.throws(() => label.enableShadow(1, 2, 3, 4), "js_cocos2dx_Label_enableShadow : wrong number of arguments: 4, was expecting 0");
  label.enableGlow({ r: 1, g: 2, b: 3, a: 4 });
  assert.eq([label.getLabelEffectType(), label.getEffectColor()], [3, { r: 1, g: 2, b: 3, a: 4 }]);
  label.enableItalics();
  assert.eq(label.getSkewX(), 12);
  label.enableBold();
  label.enableUnderline();
  label.enableStrikethrough();
  label.disableEffect();
  assert.eq([label.isShadowEnabled(), label.getLabelEffectType(), label.getSkewX()], [false, 0, 0]);
});

test("colours, blend function, clip margin and the TTF configuration getter", () => {
  const label = mono("x");
  assert.eq(label.getTextColor(), { r: 255, g: 255, b: 255, a: 255 });
  label.setTextColor({ r: 1, g: 2, b: 3, a: 4 });
  assert.eq(label.getTextColor(), { r: 1, g: 2, b: 3, a: 4 });
  label.setBlendFunc({ src: 770, dst: 771 });
  assert.eq(label.getBlendFunc(), { src: 770, dst: 771 });
  label.setClipMarginEnabled(true);
  assert.eq(label.isClipMarginEnabled(), true);
  assert.eq(label.getTTFConfig(), null);
  assert.throws(() => label.getTTFConfig(1), "js_cocos2dx_Label_getTTFConfig : wrong number of arguments: 1, was expecting 0");
  label.updateContent();
  label.removeAllChildrenWithCleanup(true);
  assert.eq(label.getChildrenCount(), 0);
});

test("createWithTTF and setTTFConfig read the configuration record", () => {
  const at18 = mono("ab", { fontSize: 18 });
  assert.eq(size(mono("ab", { fontSize: 18.9 })), size(at18), "the size truncates to 18");
  assert.eq(size(mono("ab", { fontSize: "18" })), size(at18));
  assert.ok(mono("x", { distanceFieldEnable: 1 }) instanceof cc.Label);
  // The custom glyph collection: characters outside it draw nothing.
  const custom = mono("abc", { glyphs: 3, customGlyphs: "ab" });
  assert.eq(size(custom).width, size(mono("ab")).width);
  assert.eq(custom.getLetter(2), null);
  const noGlyphs = config();
  delete noGlyphs.customGlyphs;
  for (const bad of [noGlyphs, config({ fontFilePath: {} }), config({ fontSize: Symbol() }), 5, null])
    assert.throws(() => cc.Label.createWithTTF(bad, "x"), /js_cocos2dx_Label_createWithTTF : Error processing arguments|symbol/);
  assert.throws(() => cc.Label.createWithTTF(config()), "js_cocos2dx_Label_createWithTTF : wrong number of arguments");
  assert.throws(() => cc.Label.createWithTTF(config(), "a", 0, 0, 0), "js_cocos2dx_Label_createWithTTF : wrong number of arguments");
  const wrapped = cc.Label.createWithTTF(config(), "aaa aaa", 2, size(mono("aaaa")).width);
  assert.eq([wrapped.getStringNumLines(), wrapped.getHorizontalAlignment()], [2, 2]);
  // A missing font file: a label without a font, and a log line.
  const r = harness.call(() => cc.Label.createWithTTF(config({ fontFilePath: "fonts/missing.ttf" }), "abc"));
  assert.eq([r.status, size(r.value)], ["ok", { width: 0, height: 0 }]);
  assert.ok(r.logs.some((l) => l.includes("fonts/missing.ttf")), r.logs.join("\n"));
  // Sizes outside 0 < size <= 4096 (NaN reads as the most negative integer) load no font.
  for (const fontSize of [0, -3, 5000, NaN]) {
    const bad = harness.call(() => cc.Label.createWithTTF(config({ fontSize }), "abc"));
    assert.eq([bad.status, size(bad.value)], ["ok", { width: 0, height: 0 }], `size ${fontSize}`);
    assert.ok(bad.logs.length > 0, `size ${fontSize}`);
    assert.eq(cc.Label.createWithSystemFont("abc", "Arial", fontSize || 0), null);
  }
  const label = new cc.Label();
  label.setTTFConfig(config({ fontSize: 18 }));
  label.setString("ab");
  assert.eq(size(label), size(at18));
  assert.throws(() => label.setTTFConfig(), "js_cocos2dx_Label_setTTFConfig : wrong number of arguments");
  assert.throws(() => label.setTTFConfig(1), "js_cocos2dx_Label_setTTFConfig : Error processing arguments");
  assert.throws(() => cc.Label.prototype.setTTFConfig.call(new cc.Node(), config()), "js_cocos2dx_Label_setTTFConfig : Invalid Native Object");
});

test("initWithTTF: only the string forms of 3 to 6 arguments match", () => {
  const label = new cc.Label();
  assert.eq(label.initWithTTF("aa", MONO, 20), true);
  assert.eq(size(label), size(mono("aa")));
  assert.eq(label.initWithTTF("aa", MONO, 20, { width: 100, height: 50 }, 1, 1), true);
  assert.eq([size(label), label.getHorizontalAlignment(), label.getVerticalAlignment()], [{ width: 100, height: 50 }, 1, 1]);
  assert.eq(label.initWithTTF("aa", "fonts/missing.ttf", 20), false);
  for (const args of [["aa", MONO], ["aa", MONO, NaN], [config(), "aa"], []])
    assert.throws(() => label.initWithTTF(...args), "js_cocos2dx_Label_initWithTTF : wrong number of arguments");
});

test("system fonts: a family name resolves to a font file", () => {
  const sys = cc.Label.createWithSystemFont("aa bb", "DejaVu Sans Mono", 20);
  assert.eq(size(sys), size(mono("aa bb")));
  assert.eq([sys.getSystemFontName(), sys.getSystemFontSize(), sys.getLineHeight()], ["DejaVu Sans Mono", 20, 0]);
  sys.setSystemFontSize(40);
  assert.ok(size(sys).width > 1.8 * size(mono("aa bb")).width);
  sys.setSystemFontName(MONO);  // a font file works as a name too
  assert.eq(size(sys), size(mono("aa bb", { fontSize: 40 })));
  const boxed = cc.Label.createWithSystemFont("x", "Arial", 12, { width: 80, height: 30 }, 1, 2);
  assert.eq([size(boxed), boxed.getHorizontalAlignment(), boxed.getVerticalAlignment()], [{ width: 80, height: 30 }, 1, 2]);
  assert.ok(size(cc.Label.createWithSystemFont("Hello", "Arial", 24)).width > 30);
  // A label made with new measures with the default system font.
  const bare = new cc.Label();
  bare.setString("Hello");
  assert.ok(size(bare).width > 0);
  assert.throws(() => cc.Label.createWithSystemFont("a", "Arial"), "js_cocos2dx_Label_createWithSystemFont : wrong number of arguments");
  assert.throws(() => cc.Label.createWithSystemFont("a", "Arial", NaN), "js_cocos2dx_Label_createWithSystemFont : Error processing arguments");
});

test("bitmap fonts: advances, kerning and line height from the .fnt file", () => {
  const label = cc.Label.createWithBMFont("fonts/tiny.fnt", "AB C");
  // A 12 (kerned -2 before B), B 12, space 6, C 12; lines of 20.
  assert.eq(size(label), { width: 40, height: 20 });
  assert.eq([label.getLineHeight(), label.getBMFontFilePath(), label.getBMFontSize()], [20, "fonts/tiny.fnt", 16]);
  assert.eq(label.getLetter(0).getPosition(), { x: 6, y: 11 });
  assert.eq(label.getLetter(0).getContentSize(), { width: 10, height: 14 });
  assert.eq(label.getLetter(2), null, "a space");
  label.setString("A\nB");
  assert.eq(size(label), { width: 12, height: 40 });
  label.setBMFontSize(32);
  assert.eq(size(label), { width: 24, height: 80 });
  const aligned = cc.Label.createWithBMFont("fonts/tiny.fnt", "AAAA AA", 2, 50, { x: 0, y: 0 });
  assert.eq([aligned.getStringNumLines(), aligned.getMaxLineWidth()], [2, 50]);
  const bare = new cc.Label();
  assert.eq(bare.setBMFontFilePath("fonts/tiny.fnt"), true);
  assert.eq(bare.setBMFontFilePath("fonts/tiny.fnt", { x: 1, y: 1 }, 32), true);
  assert.eq(bare.getBMFontSize(), 32);
  for (const file of ["fonts/missing.fnt", "fonts/notafont.fnt"]) {
    const r = harness.call(() => cc.Label.createWithBMFont(file, "A"));
    assert.eq(r.value, null, file);
    assert.ok(r.logs.some((l) => l.includes(file)), r.logs.join("\n"));
  }
  assert.throws(() => cc.Label.createWithBMFont("fonts/tiny.fnt"), "js_cocos2dx_Label_createWithBMFont : wrong number of arguments");
});

test("char maps: item size per character, plist form, the texture form's rules", () => {
  const label = cc.Label.createWithCharMap("fonts/digits.png", 16, 24, 48);
  label.setString("123");
  assert.eq(size(label), { width: 48, height: 24 });
  assert.eq(label.getLetter(1).getPosition(), { x: 24, y: 12 });
  const fromPlist = cc.Label.createWithCharMap("fonts/digits.plist");
  fromPlist.setString("12");
  assert.eq(size(fromPlist), { width: 32, height: 24 });
  assert.eq(cc.Label.createWithCharMap(null, 16, 24, 48), null);
  assert.ok(cc.Label.createWithCharMap(new cc.Texture2D(), 16, 24, 48) instanceof cc.Label);
  assert.throws(() => cc.Label.createWithCharMap({}, 16, 24, 48), "Invalid Native Object");
  const missing = harness.call(() => cc.Label.createWithCharMap("fonts/missing.png", 16, 24, 48));
  assert.eq(missing.value, null);
  assert.ok(missing.logs.length > 0);
  assert.throws(() => cc.Label.createWithCharMap("fonts/digits.png", 16), "js_cocos2dx_Label_createWithCharMap : wrong number of arguments");
  const bare = new cc.Label();
  assert.eq([bare.setCharMap("fonts/digits.png", 8, 12, 48), bare.setCharMap("fonts/missing.plist")], [true, false]);
  bare.setString("00");
  assert.eq(size(bare), { width: 16, height: 12 });
});

test("argument rules of the generated natives", () => {
  const label = mono("x");
  assert.throws(() => label.setString(), "js_cocos2dx_Label_setString : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => label.setDimensions(1, "x"), "js_cocos2dx_Label_setDimensions : Error processing arguments");
  assert.throws(() => label.disableEffect(1, 2), "js_cocos2dx_Label_disableEffect : wrong number of arguments");
  assert.throws(() => cc.Label.prototype.getString.call({}), "js_cocos2dx_Label_getString : Invalid Native Object");
  assert.throws(() => label.setBMFontFilePath(), "js_cocos2dx_Label_setBMFontFilePath : wrong number of arguments: 0, was expecting 1");
  label.setString(5);
  assert.eq(label.getString(), "5");
});

test("an extended label initialises itself in its ctor", () => {
  const Title = cc.Label.extend({
    ctor(text) {
      this._super();
      this.initWithTTF(text, MONO, 20);
    },
  });
  const t = new Title("aa");
  assert.ok(t instanceof cc.Label);
  assert.eq(size(t), size(mono("aa")));
});

// A font file that memory cannot hold is not taken for a bad font: the line
// names the memory; with room again, the same font reads.
test("createWithTTF short of memory names the memory, not the font file", () => {
  if (harness.sanitized) return;  // the address space cannot be limited there
  const r = harness.call(() => harness.shortOfMemory(64 << 20, () => {
    const hog = [];
    try {
      for (;;) hog.push(new Uint8Array(64 << 10));
    } catch (e) {
      // memory is short now
    }
    return cc.Label.createWithTTF(config({ fontSize: 29 }), "short");
  }));
  assert.ok(r.logs.length > 0, "a line");
  for (const line of r.logs) assert.ok(/out of memory/.test(line) && !/cannot read the font file/.test(line), line);
  harness.gc();
  const logs = harness.logs(() => assert.ok(size(mono("room again", { fontSize: 29 })).width > 0));
  assert.eq(logs, []);
});
