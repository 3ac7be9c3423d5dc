// cc.Texture2D: construction, text textures, formats, parameters and the
// natives' argument handling. Textures from image files: texture_cache.js.

const A8 = 5, RGBA8888 = 2, RGB888 = 3, RGB565 = 4, AI88 = 7;

function textTexture(text, ...rest) {
  const t = new cc.Texture2D();
  assert.eq(t.initWithString(text, ...rest), true);
  return t;
}

test("registration facts: own constructor, no ctor, no extend", () => {
  let ctorArgs = null;
  cc.Texture2D.prototype._ctor = function (...a) { ctorArgs = a; };
  const t = new cc.Texture2D(1, "x");
  delete cc.Texture2D.prototype._ctor;
  assert.eq(ctorArgs, [1, "x"]);
  assert.ok(t instanceof cc.Texture2D);
  assert.eq(cc.Texture2D.extend, undefined);
  assert.eq(cc.Texture2D.prototype.ctor, undefined);
  assert.eq([cc.Texture2D.prototype._className, cc.Texture2D.prototype.__is_ref], ["Texture2D", true]);
  // An empty texture: no pixels, no format, no GL name.
  assert.eq([t.getPixelsWide(), t.getPixelsHigh(), t.getName(), t.getPixelFormat()], [0, 0, 0, -1]);
  assert.eq(t.getStringForFormat(), null);
  assert.eq(t.getContentSize(), { width: 0, height: 0 });
  assert.eq(t.getShaderProgram(), null);
  for (const name of ["retain", "release"]) assert.eq(t[name](), undefined);
});

test("initWithString renders text into an A8 texture of the measured size", () => {
  const t = textTexture("Hello", "Arial", 20);
  assert.eq(t.getPixelFormat(), A8);
  assert.eq(t.getStringForFormat(), "A8");
  assert.eq(t.getBitsPerPixelForFormat(), 8);
  const w = t.getPixelsWide(), h = t.getPixelsHigh();
  assert.ok(w > 20 && w < 120 && h >= 20 && h < 40, `${w} x ${h}`);
  assert.eq(t.getContentSize(), { width: w, height: h });
  assert.eq(t.getContentSizeInPixels(), { width: w, height: h });
  assert.eq([t.getMaxS(), t.getMaxT()], [1, 1]);
  assert.eq(t.hasPremultipliedAlpha(), false);
  // Some glyph pixels are covered, the corners are not.
  let covered = 0;
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) if (renderProbe.pixel(t, x, y)[3] > 128) covered++;
  assert.ok(covered > 20, `covered ${covered}`);
  assert.eq(renderProbe.pixel(t, 0, 0), [255, 255, 255, 0]);
  // Longer text, wider texture; two lines, taller.
  assert.ok(textTexture("Hello, world", "Arial", 20).getPixelsWide() > w);
  assert.ok(textTexture("Hello\nworld", "Arial", 20).getPixelsHigh() >= 2 * h);
});

test("initWithString: defaults of the font-definition and the positional forms", () => {
  const defined = textTexture("Ab", {});
  const positional = textTexture("Ab", "Arial", 32);
  assert.eq(defined.getContentSize(), positional.getContentSize());
  const small = textTexture("Ab", { fontName: "Arial", fontSize: 12 });
  assert.ok(small.getPixelsHigh() < defined.getPixelsHigh());
  // Dimensions fix the size; the text is placed by the alignments.
  const boxed = textTexture("i", "Arial", 16, { width: 64, height: 32 });
  assert.eq(boxed.getContentSize(), { width: 64, height: 32 });
  const column = (t) => {
    for (let x = 0; x < t.getPixelsWide(); x++)
      for (let y = 0; y < t.getPixelsHigh(); y++) if (renderProbe.pixel(t, x, y)[3] > 100) return x;
    return -1;
  };
  const left = textTexture("i", "Arial", 16, { width: 64, height: 32 }, 0, 0);
  const right = textTexture("i", "Arial", 16, { width: 64, height: 32 }, 2, 0);
  assert.ok(column(left) < 8 && column(boxed) > 24 && column(boxed) < 40 && column(right) > 50,
            `${column(left)} ${column(boxed)} ${column(right)}`);
  const row = (t) => {
    for (let y = 0; y < t.getPixelsHigh(); y++)
      for (let x = 0; x < t.getPixelsWide(); x++) if (renderProbe.pixel(t, x, y)[3] > 100) return y;
    return -1;
  };
  const bottom = textTexture("i", "Arial", 16, { width: 64, height: 64 }, 1, 2);
  assert.ok(row(bottom) > row(textTexture("i", "Arial", 16, { width: 64, height: 64 }, 1, 0)) + 20);
});

test("initWithString: refused forms", () => {
  const t = new cc.Texture2D();
  const msg = "js_cocos2dx_Texture2D_initWithString : wrong number of arguments";
  for (const args of [["a", "Arial", NaN], ["a"], [], ["a", "Arial", 12, { width: 1, height: 1 }, 0, 0, 7],
                      ["a", "Arial", 12, 5]])
    assert.throws(() => t.initWithString(...args), msg);
  assert.throws(() => t.initWithString("a", null), /Not a valid JS object|wrong number of arguments/);
  // A primitive font definition reads as an object without properties.
  assert.eq(t.initWithString("a", 5), true);
  // A font size that is not positive renders nothing.
  assert.eq(t.initWithString("a", "Arial", 0), false);
});

test("formats: bits per pixel, names, the default alpha format", () => {
  const t = textTexture("x", "Arial", 10);
  assert.eq(t.getBitsPerPixelForFormat(), t.getBitsPerPixelForFormat(t.getPixelFormat()));
  for (const [format, bpp] of [[RGBA8888, 32], [RGB888, 24], [RGB565, 16], [A8, 8], [AI88, 16], [0, 0], [99, 0]])
    assert.eq(t.getBitsPerPixelForFormat(format), bpp, `format ${format}`);
  assert.throws(() => t.getBitsPerPixelForFormat("x"),
                "js_cocos2dx_Texture2D_getBitsPerPixelForFormat : wrong number of arguments");
  assert.throws(() => t.getBitsPerPixelForFormat(1, 2),
                "js_cocos2dx_Texture2D_getBitsPerPixelForFormat : wrong number of arguments");
  assert.eq(cc.Texture2D.getDefaultAlphaPixelFormat(), RGBA8888);
  cc.Texture2D.setDefaultAlphaPixelFormat(RGB565);
  assert.eq(cc.Texture2D.getDefaultAlphaPixelFormat(), RGB565);
  cc.Texture2D.setDefaultAlphaPixelFormat(RGBA8888);
  assert.throws(() => cc.Texture2D.setDefaultAlphaPixelFormat(),
                "js_cocos2dx_Texture2D_setDefaultAlphaPixelFormat : wrong number of arguments");
  const r = harness.call(() => cc.Texture2D.setDefaultAlphaPixelFormat({ valueOf() { throw new Error("no"); } }));
  assert.eq(r.status, "threw");
  assert.eq(cc.Texture2D.getDefaultAlphaPixelFormat(), RGBA8888);
});

test("maxS and maxT: numbers, NaN refused", () => {
  const t = new cc.Texture2D();
  t.setMaxS("0.5");
  t.setMaxT(0.25);
  assert.eq([t.getMaxS(), t.getMaxT()], [0.5, 0.25]);
  assert.throws(() => t.setMaxS({}), "js_cocos2dx_Texture2D_setMaxS : Error processing arguments");
  assert.throws(() => t.setMaxT(NaN), "js_cocos2dx_Texture2D_setMaxT : Error processing arguments");
  assert.eq(t.getMaxS(), 0.5);
});

test("filtering, mipmaps and tex parameters", () => {
  const t = textTexture("x", "Arial", 10);
  t.setAliasTexParameters();
  t.setAntiAliasTexParameters();
  assert.eq(t.hasMipmaps(), false);
  t.generateMipmap();  // not a power of two: refused, logged
  assert.eq(t.hasMipmaps(), false);
  const square = textTexture("x", "Arial", 10, { width: 16, height: 16 });
  square.generateMipmap();
  assert.eq(square.hasMipmaps(), true);
  assert.eq(square.setTexParameters(0x2600, 0x2600, 0x2901, 0x2901), undefined);
  assert.throws(() => square.setTexParameters(1, 2, 3), "wrong number of arguments: 3, was expecting 4");
  assert.throws(() => square.setTexParameters(1, 2, 3, {}), "Error processing arguments");
  assert.throws(() => cc.Texture2D.prototype.setTexParameters.call({}, 1, 2, 3, 4), "Invalid Native Object");
  assert.ok(/^<Texture2D \| Name = 0 \| Dimensions = 16 x 16/.test(square.getDescription()));
});

test("initWithMipmaps always fails", () => {
  const t = new cc.Texture2D();
  assert.throws(() => t.initWithMipmaps(null, 1, 2, 4, 4), "js_cocos2dx_Texture2D_initWithMipmaps : Error processing arguments");
  assert.throws(() => t.initWithMipmaps(1),
                "js_cocos2dx_Texture2D_initWithMipmaps : wrong number of arguments: 1, was expecting 5");
});

test("initWithImage: forms and refusals", () => {
  const t = new cc.Texture2D();
  assert.eq(t.initWithImage(null), false);
  assert.eq(t.initWithImage(new cc.Image()), false);  // an image without pixels
  assert.eq(t.initWithImage(null, RGBA8888), false);
  assert.throws(() => t.initWithImage(5), "js_cocos2dx_Texture2D_initWithImage : wrong number of arguments");
  assert.throws(() => t.initWithImage(null, "x"), "js_cocos2dx_Texture2D_initWithImage : wrong number of arguments");
  assert.throws(() => t.initWithImage({}), "Invalid Native Object");
  assert.throws(() => t.initWithImage(new cc.Node()), "Invalid Native Object");
});

test("shader program: null in, null out; engine names in messages", () => {
  const t = new cc.Texture2D();
  t.setShaderProgram(null);
  assert.eq(t.getShaderProgram(), null);
  assert.throws(() => cc.Texture2D.prototype.getShaderProgram.call({}), "js_cocos2dx_Texture2D_getGLProgram : Invalid Native Object");
  assert.throws(() => t.setShaderProgram(), /^js_cocos2dx_Texture2D_setGLProgram : wrong number of arguments: 0, was expecting 1$/);
});

test("drawing without a GL context does nothing", () => {
  const t = textTexture("x", "Arial", 10);
  t.drawAtPoint({ x: 1, y: 2 });
  t.drawInRect({ x: 0, y: 0, width: 4, height: 4 });
  assert.throws(() => t.drawAtPoint({ x: NaN, y: 0 }), "js_cocos2dx_Texture2D_drawAtPoint : Error processing arguments");
  t.releaseGLTexture();
  assert.eq(t.getName(), 0);
});
