// cc.TextFieldTTF: placeholder, text, secure entry, cursor and the input method.

const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const width = (node) => node.getContentSize().width;
const monoWidth = (text) =>
  cc.Label.createWithTTF({ fontFilePath: MONO, fontSize: 20, outlineSize: 0, glyphs: 0, customGlyphs: "" }, text).getContentSize().width;
const field = () => cc.TextFieldTTF.create("type here", "DejaVu Sans Mono", 20);

test("registration and the two create forms", () => {
  assert.eq([cc.TextFieldTTF.create.length, cc.TextFieldTTF.prototype._className], [3, "TextFieldTTF"]);
  const lengths = { getCharCount: 0, setCursorChar: 1, initWithPlaceHolder: 3, setColorSpaceHolder: 1, setCursorFromPoint: 2,
                    setCursorPosition: 1, attachWithIME: 0, detachWithIME: 0, appendString: 1 };
  for (const [k, n] of Object.entries(lengths)) assert.eq(cc.TextFieldTTF.prototype[k].length, n, k);
  const f = field();
  assert.ok(f instanceof cc.TextFieldTTF && f instanceof cc.Label);
  assert.eq([f.getPlaceHolder(), f.getString(), f.getCharCount(), width(f)], ["type here", "", 0, monoWidth("type here")]);
  const boxed = cc.TextFieldTTF.create("p", { width: 200, height: 40 }, 1, "DejaVu Sans Mono", 20);
  assert.eq([boxed.getContentSize(), boxed.getHorizontalAlignment()], [{ width: 200, height: 40 }, 1]);
  for (const args of [["p", "f", 20, 1], ["p", "f", NaN], ["p"]])
    assert.throws(() => cc.TextFieldTTF.create(...args), "js_cocos2dx_TextFieldTTF_textFieldWithPlaceHolder : wrong number of arguments");
  const bare = new cc.TextFieldTTF();
  assert.eq(bare.initWithPlaceHolder("x", { width: 10 }, 0, "DejaVu Sans Mono", 20), true, "a size without height still reads");
  const other = new cc.TextFieldTTF();
  assert.eq(other.initWithPlaceHolder("abc", MONO, 20), true, "a font file");
  assert.eq(width(other), monoWidth("abc"));
  assert.throws(() => bare.initWithPlaceHolder("x", "f"), "js_cocos2dx_TextFieldTTF_initWithPlaceHolder : wrong number of arguments");
});

test("text in UTF-8: character count, append, the placeholder while empty", () => {
  const f = field();
  f.appendString("héllo");
  assert.eq([f.getString(), f.getCharCount(), width(f)], ["héllo", 5, monoWidth("héllo")]);
  f.appendString("日本");
  assert.eq([f.getString(), f.getCharCount()], ["héllo日本", 7]);
  f.setString("");
  assert.eq([f.getCharCount(), width(f)], [0, monoWidth("type here")]);
  f.setPlaceHolder("name?");
  assert.eq([f.getPlaceHolder(), width(f)], ["name?", monoWidth("name?")]);
  // A line break ends the input.
  f.appendString("ab\ncd");
  assert.eq(f.getString(), "ab");
});

test("placeholder colour: four channels, or three keeping the alpha", () => {
  const f = field();
  assert.eq(f.getColorSpaceHolder(), { r: 127, g: 127, b: 127, a: 255 });
  f.setColorSpaceHolder({ r: 1, g: 2, b: 3, a: 4 });
  assert.eq(f.getColorSpaceHolder(), { r: 1, g: 2, b: 3, a: 4 });
  assert.eq(f.getTextColor(), { r: 1, g: 2, b: 3, a: 4 }, "the placeholder is shown in its colour");
  f.setColorSpaceHolder({ r: 10, g: 20, b: 30 });
  assert.eq(f.getColorSpaceHolder(), { r: 10, g: 20, b: 30, a: 4 });
  f.setColorSpaceHolder({ r: 10, g: 20, b: 30, a: undefined });
  assert.eq(f.getColorSpaceHolder().a, 0, "an object with \"a\" is a four-channel colour");
  for (const bad of [[5], ["red"], [], [{ r: 1, g: 2, b: 3 }, 1]])
    assert.throws(() => f.setColorSpaceHolder(...bad), "js_cocos2dx_TextFieldTTF_setColorSpaceHolder : wrong number of arguments");
  assert.throws(() => cc.TextFieldTTF.prototype.setColorSpaceHolder.call(new cc.Label(), { r: 1, g: 1, b: 1 }),
                "js_cocos2dx_TextFieldTTF_setColorSpaceHolder : Invalid Native Object");
});

test("secure text shows the password character per character", () => {
  const f = field();
  f.setString("abcd");
  f.setSecureTextEntry(true);
  assert.eq([f.isSecureTextEntry(), f.getString(), f.getPasswordTextStyle()], [true, "abcd", "\u2022"]);
  assert.eq(width(f), monoWidth("\u2022\u2022\u2022\u2022"));
  f.setPasswordTextStyle("*");
  assert.eq([f.getPasswordTextStyle(), width(f)], ["*", monoWidth("****")]);
  const long = harness.call(() => f.setPasswordTextStyle("*".repeat(17)));
  assert.eq([long.status, f.getPasswordTextStyle()], ["ok", "*"], "a style longer than 16 bytes is refused");
  assert.ok(long.logs.length === 1, long.logs.join("\n"));
  f.setPasswordTextStyle("");
  assert.eq(f.getPasswordTextStyle(), "*");
  f.setSecureTextEntry(0);
  assert.eq(width(f), monoWidth("abcd"));
});

test("cursor: character, position and enabled state", () => {
  const f = field();
  f.setString("abcd");
  f.setCursorEnabled(true);
  assert.eq(width(f), monoWidth("abcd"), "no cursor on a field never attached");
  f.attachWithIME();
  assert.eq(width(f), monoWidth("abcd|"), "the cursor shows after the text while attached");
  f.setCursorChar(95);
  assert.eq(width(f), monoWidth("abcd_"));
  f.setCursorChar(380);  // the low 8 bits: 124, "|"
  f.setCursorPosition(2);
  f.appendString("X");
  assert.eq([f.getString(), f.getCharCount()], ["abXcd", 5], "text goes in at the cursor");
  f.setCursorPosition("1.9");
  f.appendString("Y");
  assert.eq(f.getString(), "aYbXcd");
  for (const bad of [-1, 7, NaN, "x"])
    assert.throws(() => f.setCursorPosition(bad), "js_cocos2dx_TextFieldTTF_setCursorPosition : Error processing arguments");
  assert.throws(() => f.setCursorPosition(), "js_cocos2dx_TextFieldTTF_setCursorPosition : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => f.setCursorChar("x"), "js_cocos2dx_TextFieldTTF_setCursorChar : Error processing arguments");
  f.setCursorChar("124");
  assert.eq(width(f), monoWidth("aYbX|cd"));
  f.detachWithIME();
  assert.eq(width(f), monoWidth("aYbXcd"), "no cursor once detached");
  f.setString("abc");
  assert.eq(width(f), monoWidth("abc"), "nor after a new string");
  f.attachWithIME();
  f.setCursorEnabled(false);
  assert.eq(width(f), monoWidth("abc"));
  f.detachWithIME();
});

test("setCursorFromPoint puts the cursor at the nearest gap", () => {
  const f = field();
  f.setString("abcdef");
  f.setCursorEnabled(true);
  f.setPosition(0, 0);
  f.setAnchorPoint(0, 0);
  const w = monoWidth("a");
  f.setCursorFromPoint({ x: 3.2 * w, y: 5 }, null);
  f.appendString("Z");
  assert.eq(f.getString(), "abcZdef");
  assert.throws(() => f.setCursorFromPoint({ x: 1, y: 1 }), "js_cocos2dx_TextFieldTTF_setCursorFromPoint : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => f.setCursorFromPoint({ x: 1, y: 1 }, undefined), "js_cocos2dx_TextFieldTTF_setCursorFromPoint : Error processing arguments");
  assert.throws(() => f.setCursorFromPoint({ x: 1, y: 1 }, {}), "Invalid Native Object");
});

test("attach and detach through the input method", () => {
  const f = field();
  assert.eq(f.detachWithIME(), false, "not attached yet");
  assert.eq(f.attachWithIME(), true);
  assert.eq(f.detachWithIME(), true);
  assert.eq(f.detachWithIME(), false);
  assert.throws(() => f.attachWithIME(1), "js_cocos2dx_TextFieldTTF_attachWithIME : wrong number of arguments: 1, was expecting 0");
});

test("typing key by key lays the letters out as the whole text does, in proportional and kerned fonts", () => {
  const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const text = "AVA To Wa  fly.";
  for (const [font, secure] of [[SANS, false], ["DejaVu Sans Mono", false], [SANS, true]]) {
    const typed = cc.TextFieldTTF.create("p", font, 20);
    typed.setSecureTextEntry(secure);
    const whole = cc.TextFieldTTF.create("p", font, 20);
    whole.setSecureTextEntry(secure);
    for (const c of text) typed.appendString(c);
    whole.setString(text);
    assert.eq([typed.getString(), typed.getStringLength()], [whole.getString(), whole.getStringLength()], font);
    assert.eq(typed.getContentSize(), whole.getContentSize(), `${font} ${secure}`);
    for (let i = 0; i < typed.getStringLength(); i++) {
      const a = typed.getLetter(i), b = whole.getLetter(i);
      assert.eq(a === null, b === null, `letter ${i}`);
      if (a) assert.near([a.getPositionX(), a.getPositionY()], [b.getPositionX(), b.getPositionY()], 1e-4, `letter ${i}`);
    }
  }
});
