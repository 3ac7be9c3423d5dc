// cc.Image: real PNG and JPEG decoding, saving that decodes back, and the
// natives without a script form.

const fu = cc.FileUtils.getInstance();
const scratch = fu.getWritablePath() + "image/";
fu.createDirectory(scratch);

const PNG = 1, JPG = 0, RGBA8888 = 2, RGB888 = 3, I8 = 6, AI88 = 7;

function load(path) {
  const image = new cc.Image();
  assert.ok(image.initWithImageFile(path), path);
  return image;
}

function facts(image) {
  return {
    w: image.getWidth(), h: image.getHeight(), bpp: image.getBitPerPixel(), len: image.getDataLen(),
    alpha: image.hasAlpha(), pre: image.hasPremultipliedAlpha(), type: image.getFileType(),
    format: image.getRenderFormat(),
  };
}

test("a new image is empty and bound to its script object", () => {
  const image = new cc.Image();
  assert.ok(image instanceof cc.Image);
  assert.ok(image.__hook !== undefined);
  assert.eq([image.getWidth(), image.getHeight(), image.getDataLen(), image.getFilePath()], [0, 0, 0, ""]);
  assert.eq(image.saveToFile(scratch + "empty.png"), false);
});

test("PNG decoding: size, format, alpha and path", () => {
  const cases = [
    ["res/rgba_2x2.png", { w: 2, h: 2, bpp: 32, len: 16, alpha: true, pre: false, type: PNG, format: RGBA8888 }],
    ["res/rgb_3x1.png", { w: 3, h: 1, bpp: 24, len: 9, alpha: false, pre: false, type: PNG, format: RGB888 }],
    ["res/grey_2x1.png", { w: 2, h: 1, bpp: 8, len: 2, alpha: false, pre: false, type: PNG, format: I8 }],
  ];
  for (const [path, expected] of cases) {
    const image = load(path);
    assert.eq(facts(image), expected, path);
    assert.eq(image.getFilePath(), fu.fullPathForFilename(path));
    assert.eq([image.isCompressed(), image.getNumberOfMipmaps()], [false, 0]);
  }
});

test("files found through the resolution directories", () => {
  const orders = fu.getSearchResolutionsOrder();
  assert.eq(load("res/pick.png").getWidth(), 2);
  fu.setSearchResolutionsOrder(["hd"]);
  assert.eq(load("res/pick.png").getWidth(), 3, "res/hd/pick.png first");
  fu.setSearchResolutionsOrder(orders);
});

test("missing, damaged and foreign files fail with false and a log line; the image keeps its pixels", () => {
  const image = load("res/rgb_3x1.png");
  for (const path of ["res/none.png", "res/truncated.png", "res/not_an_image.png", "res/sample.plist"]) {
    const r = harness.call(() => image.initWithImageFile(path));
    assert.eq([r.status, r.value], ["ok", false], path);
    assert.ok(r.logs.length >= 1, path);
  }
  assert.eq(facts(image).w, 3);
  assert.eq(image.getFilePath(), fu.fullPathForFilename("res/rgb_3x1.png"));
});

// A PNG signature and header chunk of w x h pixels (8-bit RGBA), then `rest`.
const pngHead = (w, h, rest = []) => [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52,
  w >>> 24, (w >> 16) & 255, (w >> 8) & 255, w & 255, h >>> 24, (h >> 16) & 255, (h >> 8) & 255, h & 255, 8, 6, 0, 0, 0,
  0, 0, 0, 0, ...rest];

for (const [why, bytes, reason] of [
  ["over the pixel limit", pngHead(100000, 100000), "a PNG image of 100000 x 100000 pixels is over the limit of 67108864 pixels"],
  // The largest sides a header can give are weighed without overflow.
  ["of the largest sides", pngHead(4294967295, 4294967295),
   "a PNG image of 4294967295 x 4294967295 pixels is over the limit of 67108864 pixels"],
  ["one pixel high and as wide as can be", pngHead(4294967295, 1),
   "a PNG image of 4294967295 x 1 pixels is over the limit of 67108864 pixels"],
  ["without pixels", pngHead(0, 16), "a PNG image of 0 x 16 pixels has no pixels"],
  ["damaged", pngHead(4, 4, [1, 2, 3, 4, 5, 6]), "a damaged PNG stream"],
  ["of another kind", [0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0], "neither a PNG nor a JPEG stream"],
]) {
  test(`a refused image (${why}) says why in its log line`, () => {
    harness.writeBytes("refused.png", bytes);
    const r = harness.call(() => new cc.Image().initWithImageFile("refused.png"));
    harness.removeFile("refused.png");
    assert.eq(r.value, false);
    assert.eq(r.logs.filter((l) => l.startsWith("Image: ")).map((l) => l.replace(/^Image: "[^"]*" /, "")),
              [`is not a readable PNG or JPEG image: ${reason}`]);
  });
}

test("saveToFile writes PNGs that decode back to the same pixels", () => {
  // With alpha kept (to RGB false), as RGB (default and true), and grey.
  const rgba = load("res/rgba_2x2.png");
  assert.ok(rgba.saveToFile(scratch + "keep.png", false));
  const kept = load(scratch + "keep.png");
  assert.eq(facts(kept), facts(rgba));
  assert.eq(fu.getDataFromFile(scratch + "keep.png").length > 8, true);

  for (const args of [[scratch + "rgb1.png"], [scratch + "rgb2.png", true], [scratch + "rgb3.png", "yes"]]) {
    assert.ok(rgba.saveToFile(...args), args[0]);
    const back = load(args[0]);
    assert.eq([back.getRenderFormat(), back.getBitPerPixel(), back.hasAlpha()], [RGB888, 24, false], args[0]);
  }
  const grey = load("res/grey_2x1.png");
  assert.ok(grey.saveToFile(scratch + "grey.png", 0));
  assert.eq(facts(load(scratch + "grey.png")), facts(grey));
});

test("saveToFile writes JPEGs by extension; a truncated JPEG is refused", () => {
  const rgb = load("res/rgb_3x1.png");
  assert.ok(rgb.saveToFile(scratch + "a.jpg"));
  const back = load(scratch + "a.jpg");
  assert.eq(facts(back), { w: 3, h: 1, bpp: 24, len: 9, alpha: false, pre: false, type: JPG, format: RGB888 });
  assert.ok(load("res/rgba_2x2.png").saveToFile(scratch + "b.JPEG", false), "alpha dropped");
  assert.eq(load(scratch + "b.JPEG").getBitPerPixel(), 24);
  assert.ok(load("res/grey_2x1.png").saveToFile(scratch + "g.jpg"));
  assert.eq(load(scratch + "g.jpg").getRenderFormat(), I8);

  const bytes = fu.getDataFromFile(scratch + "a.jpg");
  assert.ok(fu.writeDataToFile(bytes.subarray(0, bytes.length >> 1), scratch + "cut.jpg"));
  const r = harness.call(() => new cc.Image().initWithImageFile(scratch + "cut.jpg"));
  assert.eq(r.value, false);
  assert.ok(r.logs.some((l) => /is not a readable PNG or JPEG image: a damaged JPEG stream/.test(l)), JSON.stringify(r.logs));
  // Another extension, or a directory that does not exist: false.
  assert.eq(rgb.saveToFile(scratch + "x.bmp"), false);
  assert.eq(rgb.saveToFile(scratch + "no/dir/x.png"), false);
});

test("natives without script form, statics and messages", () => {
  const image = load("res/rgba_2x2.png");
  assert.eq(image.getData(), null);
  assert.eq(image.getMipmaps(), null);
  const cases = [
    [() => image.getData(1), "js_cocos2dx_Image_getData : wrong number of arguments: 1, was expecting 0"],
    [() => image.initWithRawData(new Uint8Array(16), 16, 2, 2, 8), "js_cocos2dx_Image_initWithRawData : Error processing arguments"],
    [() => image.initWithRawData(new Uint8Array(16), 16, 2, 2, 8, true), "js_cocos2dx_Image_initWithRawData : Error processing arguments"],
    [() => image.initWithRawData(), "js_cocos2dx_Image_initWithRawData : wrong number of arguments: 0, was expecting 5"],
    [() => image.saveToFile(), "js_cocos2dx_Image_saveToFile : wrong number of arguments: 0, was expecting 1"],
    [() => image.initWithImageFile({ toString: null, valueOf: null }), "js_cocos2dx_Image_initWithImageFile : Error processing arguments"],
    [() => cc.Image.setPVRImagesHavePremultipliedAlpha(), "js_cocos2dx_Image_setPVRImagesHavePremultipliedAlpha : wrong number of arguments"],
    [() => image.getWidth.call(new cc.Node()), "js_cocos2dx_Image_getWidth : Invalid Native Object"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  const r = harness.call(() => image.initWithRawData(null, 16, 2, 2, 8));
  assert.ok(r.logs.some((l) => l.startsWith("jsb: ERROR")), "the failure is logged");
  assert.eq(facts(image).w, 2, "the engine was not called");
  assert.eq(cc.Image.setPVRImagesHavePremultipliedAlpha(""), undefined);
  assert.eq(cc.Image.setPVRImagesHavePremultipliedAlpha({}), undefined);
});

test("the constructor calls _ctor with its arguments", () => {
  let seen = null;
  cc.Image.prototype._ctor = function (...args) { seen = args; };
  try {
    const image = new cc.Image("a", 2);
    assert.eq(seen, ["a", 2]);
    assert.eq(image.getWidth(), 0);
  } finally {
    delete cc.Image.prototype._ctor;
  }
});

test("scratch files removed", () => {
  assert.ok(fu.removeDirectory(scratch));
});
