// cc.Texture2D and cc.TextureCache: construction, textures from image files
// and from text, formats, parameters, the cache and its asynchronous loads,
// and the natives' argument handling.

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

// --- textures from images and the cache -----------------------------------------------------

const cache = cc.Director.getInstance().getTextureCache();

test("a PNG through the cache: size, format, pixels, one texture per path", () => {
  const t = cache.addImage("images/quad.png");
  assert.ok(t instanceof cc.Texture2D);
  assert.eq([t.getPixelsWide(), t.getPixelsHigh(), t.getPixelFormat(), t.getStringForFormat()], [4, 4, RGBA8888, "RGBA8888"]);
  assert.eq(t.getContentSize(), { width: 4, height: 4 });
  assert.eq(t.hasPremultipliedAlpha(), false);
  // Rows from the top: red top left, white bottom right.
  assert.eq([renderProbe.pixel(t, 0, 0), renderProbe.pixel(t, 3, 0), renderProbe.pixel(t, 0, 3), renderProbe.pixel(t, 3, 3)],
            [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [255, 255, 255, 255]]);
  assert.ok(cache.addImage("images/quad.png") === t);
  const path = cache.getTextureFilePath(t);
  assert.ok(path.endsWith("/images/quad.png") && path.startsWith("/"), path);
  assert.eq(t.getPath(), path);
  assert.ok(cache.getTextureForKey(path) === t);
  assert.ok(cache.getTextureForKey("images/quad.png") === t);
});

test("image formats: colour without alpha and grey keep their formats", () => {
  const rgb = cache.addImage("images/rgb.png");
  assert.eq([rgb.getPixelFormat(), rgb.getBitsPerPixelForFormat()], [RGB888, 24]);
  assert.eq(renderProbe.pixel(rgb, 2, 1), [20, 20, 30, 255]);
  const gray = cache.addImage("images/gray.png");
  assert.eq(gray.getStringForFormat(), "I8");
  assert.eq(renderProbe.pixel(gray, 1, 1), [103, 103, 103, 255]);
});

test("initWithImage: the image's format, or a converted one", () => {
  const image = new cc.Image();
  assert.eq(image.initWithImageFile("images/quad.png"), true);
  const t = new cc.Texture2D();
  assert.eq(t.initWithImage(image), true);
  assert.eq(t.getPixelFormat(), RGBA8888);
  assert.eq(t.initWithImage(image, RGB565), true);
  assert.eq([t.getPixelFormat(), t.getBitsPerPixelForFormat()], [RGB565, 16]);
  assert.eq(renderProbe.pixel(t, 3, 0), [0, 255, 0, 255]);
  assert.eq(t.initWithImage(image, A8), true);
  assert.eq(renderProbe.pixel(t, 0, 0), [255, 255, 255, 255]);
  // The default alpha format applies to images with alpha.
  cc.Texture2D.setDefaultAlphaPixelFormat(AI88);
  assert.eq(t.initWithImage(image), true);
  assert.eq(t.getPixelFormat(), AI88);
  cc.Texture2D.setDefaultAlphaPixelFormat(RGBA8888);
});

test("missing and broken files give null, and a log line", () => {
  for (const file of ["images/none.png", "images/broken.png"]) {
    const r = harness.call(() => cache.addImage(file));
    assert.eq([r.status, r.value], ["ok", null], file);
    assert.ok(r.logs.length >= 1, file);
  }
  assert.eq(cache.getTextureForKey("images/none.png"), null);
  assert.throws(() => cache.addImage(true, "k"), "js_cocos2dx_TextureCache_addImage : wrong number of arguments");
  assert.throws(() => cache.addImage(), "js_cocos2dx_TextureCache_addImage : wrong number of arguments");
  assert.throws(() => cache.addImage({}, "k"), "Invalid Native Object");
  assert.eq(cache.addImage(null, "k"), null);
});

test("addImage(image, key): the key names the texture", () => {
  const mine = new cc.TextureCache();
  const image = new cc.Image();
  image.initWithImageFile("images/rgb.png");
  const t = mine.addImage(image, "my key");
  assert.ok(mine.getTextureForKey("my key") === t);
  assert.eq(mine.getTextureFilePath(t), "my key");
  mine.renameTextureWithKey("my key", "images/quad.png");
  assert.eq(mine.getTextureForKey("my key"), null);
  assert.eq(t.getPixelsWide(), 4);  // the same texture, now holding the other file
  assert.ok(mine.getTextureForKey("images/quad.png") === t);
  assert.throws(() => mine.renameTextureWithKey("a"),
                "js_cocos2dx_TextureCache_renameTextureWithKey : wrong number of arguments: 1, was expecting 2");
});

test("removal: by texture, by key, unused, all", () => {
  const mine = new cc.TextureCache();
  const a = mine.addImage("images/quad.png"), b = mine.addImage("images/rgb.png");
  mine.addImage("images/gray.png");
  assert.ok(/Number of textures = 3/.test(mine.getDescription()));
  const info = mine.getCachedTextureInfo();
  assert.ok(info.includes("images/quad.png") && /3 textures/.test(info), info);
  mine.removeTexture(a);
  mine.removeTextureForKey("images/rgb.png");
  assert.eq([mine.getTextureForKey("images/quad.png"), mine.getTextureForKey("images/rgb.png")], [null, null]);
  assert.ok(mine.getTextureForKey("images/gray.png") !== null);
  // Only textures that the cache alone holds go: gray's script object is gone.
  const kept = mine.addImage("images/quad.png");
  harness.gc();
  mine.removeUnusedTextures();
  assert.ok(mine.getTextureForKey("images/quad.png") === kept);
  assert.eq(mine.getTextureForKey("images/gray.png"), null);
  mine.removeAllTextures();
  assert.eq(mine.getTextureForKey("images/quad.png"), null);
  assert.eq(mine.reloadTexture("images/quad.png"), true);
  assert.eq(mine.reloadTexture("images/none.png"), false);
  assert.ok(b.getPixelsWide() === 3);
});

test("addImageAsync calls back during a later frame with the texture, this = the cache", () => {
  const mine = new cc.TextureCache();
  const calls = [];
  mine.addImageAsync("images/quad.png", function (t) { calls.push([this, t]); });
  mine.addImageAsync("images/none.png", function (t) { calls.push([this, t]); });
  assert.eq(calls.length, 0);
  assert.ok(stepUntil(() => calls.length === 2));
  assert.ok(calls[0][0] === mine && calls[0][1] instanceof cc.Texture2D);
  assert.ok(calls[0][1] === mine.getTextureForKey("images/quad.png"));
  assert.eq([calls[1][0] === mine, calls[1][1]], [true, null]);
  // Cached already: no decoding, still during a later frame.
  let later = null;
  mine.addImageAsync("images/quad.png", (t) => { later = t; });
  assert.eq(later, null);
  assert.ok(stepUntil(() => later !== null));
  assert.ok(later === calls[0][1]);
});

test("addImageAsync: no callback, unbound callbacks, a throwing callback", () => {
  const mine = new cc.TextureCache();
  let called = 0;
  mine.addImageAsync("images/rgb.png", undefined);
  mine.addImageAsync("images/gray.png", () => called++);
  mine.unbindImageAsync("images/gray.png");
  mine.addImageAsync("images/sheet.png", () => { throw new Error("callback failed"); });
  let after = null;
  mine.addImageAsync("images/quad.png", (t) => { after = t; });
  assert.ok(stepUntil(() => after !== null));
  // The failure was reported (the reporter's text), and loading went on.
  assert.ok(after instanceof cc.Texture2D);
  assert.ok(String(harness.lastFormattedLog()).includes("callback failed"), String(harness.lastFormattedLog()));
  assert.eq(called, 0);
  assert.ok(mine.getTextureForKey("images/rgb.png") !== null);
  assert.ok(mine.getTextureForKey("images/gray.png") !== null);
  // Unbinding everything: even a cached file's callback is dropped.
  mine.addImageAsync("images/gray.png", () => called++);
  mine.unbindAllImageAsync();
  mine.waitForQuit();
  harness.step(3);
  assert.eq(called, 0);
});

test("addImageAsync: a load that fails calls back with null and one line naming the file and why", () => {
  harness.writeFile("tex_empty.png", "");
  const fu = cc.FileUtils.getInstance();
  const cases = [
    ["tex_missing.png", "tex_missing.png: not found"],
    ["tex_empty.png", `${fu.fullPathForFilename("tex_empty.png")}: it cannot be read, or is empty`],
    ["images/broken.png",
     `${fu.fullPathForFilename("images/broken.png")}: it is not a readable PNG or JPEG image: a damaged PNG stream`],
    ["images/sheet.plist",
     `${fu.fullPathForFilename("images/sheet.plist")}: it is not a readable PNG or JPEG image: neither a PNG nor a JPEG stream`],
  ];
  const mine = new cc.TextureCache();
  const calls = [];
  const logs = harness.logs(() => {
    for (const [file] of cases) mine.addImageAsync(file, (t) => calls.push([file, t]));
    stepUntil(() => calls.length === cases.length);
  });
  harness.removeFile("tex_empty.png");
  assert.eq(calls, cases.map(([file]) => [file, null]));
  assert.eq(logs, cases.map(([, line]) => "TextureCache: cannot load " + line));
});

test("addImageAsync: argument handling", () => {
  assert.throws(() => cache.addImageAsync("images/quad.png"),
                "js_cocos2dx_TextureCache_addImageAsync : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => cache.addImageAsync(undefined, () => {}),
                "js_cocos2dx_TextureCache_addImageAsync : Error processing arguments");
  let ctorArgs = null;
  cc.TextureCache.prototype._ctor = function (...a) { ctorArgs = a; };
  const own = new cc.TextureCache(3);
  delete cc.TextureCache.prototype._ctor;
  assert.eq(ctorArgs, [3]);
  assert.ok(own !== cache && own.getTextureForKey("images/quad.png") === null);
  assert.eq([cc.TextureCache.extend, cc.TextureCache.prototype.ctor], [undefined, undefined]);
});

// A cache made by script with loads pending is kept by whoever keeps it, not
// by its loads: kept, it delivers them (also the loads of a delivery that a
// scheduler dropped, once it loads again); let go of, its loads end with it,
// their callbacks uncalled. Each row makes caches in a function of its own
// (tests/script/user_object_loops.js says why) and gives what it expects.
const director = cc.Director.getInstance();
const pendingCache = (calls) => {
  const mine = new cc.TextureCache();
  mine.addImageAsync("images/quad.png", (t) => calls.push(t));
  mine.addImageAsync("images/rgb.png", function (t) { calls.push(this === mine && t); });
  return mine;
};
// Its delivery scheduled on a scheduler that then drops everything.
const unscheduledCache = (calls) => {
  const old = director.getScheduler(), own = new cc.Scheduler();
  director.setScheduler(own);
  const mine = pendingCache(calls);
  director.setScheduler(old);
  own.unscheduleAll();
  return mine;
};
const CACHES = [
  ["loads pending", pendingCache],
  ["loads pending, their delivery unscheduled", unscheduledCache],
];
for (const [name, make] of CACHES) {
  test(`a cache made by script, ${name}: kept, delivers`, () => {
    const calls = [];
    const mine = make(calls);
    harness.gc();
    mine.addImageAsync("images/gray.png", (t) => calls.push(t));
    assert.ok(stepUntil(() => calls.length === 3), `${calls.length} callbacks`);
    assert.ok(calls[0] === mine.getTextureForKey("images/quad.png") && calls[0] instanceof cc.Texture2D);
    assert.ok(calls[1] instanceof cc.Texture2D);
  });

  test(`a cache made by script, ${name}: 5 dropped go with their loads, forced collections`, () => {
    const before = settledRefs();
    const calls = [];
    for (let i = 0; i < 5; i++) make(calls);
    assert.eq(settledRefs() - before, 0);
    harness.step(10);
    assert.eq(calls, []);
  });

  test(`a cache made by script, ${name}: 5 dropped go with their loads, the host's own collections`, () => {
    if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
    flushScenes();
    const before = harness.liveRefs();
    for (let i = 0; i < 5; i++) make([]);
    flushScenes();
    assert.ok(stepUntil(() => harness.liveRefs() <= before), `${harness.liveRefs() - before} live references left`);
  });
}

test("text textures past the size limit are refused", () => {
  const t = new cc.Texture2D();
  const r = harness.call(() => t.initWithString("a", "Arial", 12, { width: 100000, height: 100000 }));
  assert.eq([r.status, r.value], ["ok", false]);
  assert.eq(t.initWithString("a", "Arial", 1e9), false);
  assert.eq(t.initWithString("x".repeat(1000), "Arial", 12), true);
});
