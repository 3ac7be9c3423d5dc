// jsb.PolygonInfo and jsb.AutoPolygon: polygons traced from the alpha of
// PNG images (tests/fixtures/game/res/poly_*.png, made by
// make_polygon_pngs.py there), simplified and cut into triangles.

const R = (x, y, width, height) => ({x, y, width, height});
const gen = (...args) => jsb.AutoPolygon.generatePolygon(...args);
const counts = (p) => [p.getVertCount(), p.getTrianglesCount(), p.getArea()];

test("outlines and areas come from the image", () => {
  for (const [file, expected] of [
    ["res/poly_rect.png", [4, 2, 200]],   // one 20 x 10 block
    ["res/poly_two.png", [8, 4, 128]],    // two 8 x 8 blocks
    ["res/poly_frame.png", [4, 2, 400]],  // a frame: its hole is covered
    ["res/poly_l.png", [6, 4, 80]],       // a concave L
  ]) {
    const p = gen(file);
    assert.ok(p instanceof jsb.PolygonInfo, file);
    assert.eq(counts(p), expected, file);
    assert.eq(p.getTriaglesCount(), p.getTrianglesCount(), file);
  }
});

test("the polygon names its file and the whole image for a zero rect", () => {
  const p = gen("res/poly_rect.png");
  assert.eq(p.filename, "res/poly_rect.png");
  assert.eq(p.rect, {x: 0, y: 0, width: 32, height: 24});
});

test("the threshold decides which pixels are seen", () => {
  // Left half alpha 100 (0.39), right half opaque.
  for (const [threshold, area] of [[0.05, 256], [0.3, 256], [0.5, 128], [0.99, 128], [1, 0], [-1, 256]]) {
    assert.eq(gen("res/poly_alpha.png", R(0, 0, 0, 0), 2, threshold).getArea(), area, String(threshold));
  }
});

test("a rect limits the outline to its pixels (y from the top)", () => {
  for (const [rect, area] of [
    [R(0, 0, 15, 20), 64],        // the first block only
    [R(0, 0, 6, 20), 32],         // half of it
    [R(18, 0, 22, 20), 64],       // the second block
    [R(0, 0, 40, 6), 32],         // the first block's top four rows
    [R(100, 100, 10, 10), 0],     // outside the image
    [R(-10, -10, 100, 100), 128], // beyond it: clipped
  ]) {
    const p = gen("res/poly_two.png", rect);
    assert.eq(p.getArea(), area, JSON.stringify(rect));
  }
  assert.eq(gen("res/poly_two.png", R(0, 0, 6, 20)).rect, {x: 0, y: 0, width: 6, height: 20});
});

test("a disc: few points, its area within a few percent", () => {
  const coarse = gen("res/poly_disc_512.png");
  const fine = gen("res/poly_disc_512.png", R(0, 0, 0, 0), 0.5);
  const exact = Math.PI * 200 * 200;
  for (const p of [coarse, fine]) {
    assert.ok(Math.abs(p.getArea() - exact) / exact < 0.02, String(p.getArea()));
    assert.eq(p.getTrianglesCount(), p.getVertCount() - 2);
  }
  assert.ok(coarse.getVertCount() >= 16 && coarse.getVertCount() < 200, String(coarse.getVertCount()));
  assert.ok(fine.getVertCount() > coarse.getVertCount());
  // Without simplification every step of the outline stays.
  const exactOutline = gen("res/poly_disc_512.png", R(0, 0, 0, 0), 0);
  assert.ok(exactOutline.getVertCount() > fine.getVertCount());
  // A negative epsilon simplifies nothing; an infinite one leaves no outline.
  assert.eq(counts(gen("res/poly_disc_512.png", R(0, 0, 0, 0), -3)), counts(exactOutline));
  assert.eq(counts(gen("res/poly_disc_512.png", R(0, 0, 0, 0), Infinity)), [0, 0, 0]);
});

test("a missing or undecodable image gives an empty polygon and a log line", () => {
  for (const file of ["res/no_such.png", "res/not_an_image.png", "res/truncated.png", ""]) {
    const r = harness.call(() => gen(file));
    assert.eq(r.status, "ok", file);
    assert.eq(counts(r.value), [0, 0, 0], file);
    assert.ok(r.logs.some((l) => l.startsWith("AutoPolygon: ")), file);
  }
});

test("generatePolygon: one to four arguments", () => {
  for (const args of [[], ["res/poly_rect.png", R(0, 0, 0, 0), 2, 0.05, 5]]) {
    const r = harness.call(() => gen(...args));
    assert.eq([r.status, r.message, r.logs], ["threw", "js_cocos2dx_AutoPolygon_generatePolygon : wrong number of arguments", []]);
  }
  for (const args of [[{}], ["res/poly_rect.png", "rect"], ["res/poly_rect.png", R(0, 0, 0, 0), NaN],
    ["res/poly_rect.png", R(0, 0, 0, 0), 2, "x"]]) {
    const r = harness.call(() => gen(...args));
    assert.eq([r.status, r.message], ["threw", "js_cocos2dx_AutoPolygon_generatePolygon : Error processing arguments"],
      JSON.stringify(args));
    assert.eq(r.logs.length, 2);
  }
  // The defaults: the zero rect, epsilon 2, threshold 0.05.
  assert.eq(counts(gen("res/poly_disc_512.png")), counts(gen("res/poly_disc_512.png", R(0, 0, 0, 0), 2, 0.05)));
});

test("jsb.PolygonInfo made with new: empty, with its accessors", () => {
  const p = new jsb.PolygonInfo();
  assert.eq(counts(p), [0, 0, 0]);
  assert.eq([p.rect, p.filename, p.__nativeObj], [{x: 0, y: 0, width: 0, height: 0}, "", true]);
  p.rect = R(1, 2, 3, 4);
  p.filename = "a.png";
  assert.eq([p.rect, p.filename], [{x: 1, y: 2, width: 3, height: 4}, "a.png"]);
  // Values that are not a rect or a name leave them as they were.
  p.rect = 5;
  p.filename = {};
  assert.eq([p.rect, p.filename], [{x: 1, y: 2, width: 3, height: 4}, "a.png"]);
  assert.throws(() => { p.rect = {get x() { throw new Error("x"); }, y: 0, width: 0, height: 0}; }, "x");
});

test("jsb.PolygonInfo: _ctor gets the constructor's arguments", () => {
  jsb.PolygonInfo.prototype._ctor = function (...args) { this.args = args; };
  try {
    assert.eq(new jsb.PolygonInfo(1, "two").args, [1, "two"]);
  } finally {
    delete jsb.PolygonInfo.prototype._ctor;
  }
});

test("jsb.PolygonInfo: receivers and counts", () => {
  const proto = jsb.PolygonInfo.prototype;
  for (const [name, fn] of [["js_get_PolygonInfo_rect", () => Object.getOwnPropertyDescriptor(proto, "rect").get.call({})],
    ["js_set_PolygonInfo_rect", () => Object.getOwnPropertyDescriptor(proto, "rect").set.call(new cc.Node(), R(0, 0, 1, 1))],
    ["js_get_PolygonInfo_filename", () => Object.getOwnPropertyDescriptor(proto, "filename").get.call(5)],
    ["js_set_PolygonInfo_filename", () => Object.getOwnPropertyDescriptor(proto, "filename").set.call({}, "a")]]) {
    const r = harness.call(fn);
    assert.eq([r.status, r.message, r.logs], ["threw", `${name} : Invalid native object.`, []]);
  }
  for (const [name, native] of [["getArea", "getArea"], ["getTrianglesCount", "getTrianglesCount"],
    ["getTriaglesCount", "getTrianglesCount"], ["getVertCount", "getVertCount"]]) {
    assert.throws(() => proto[name].call(new jsb.AutoPolygon("res/poly_rect.png")),
      `js_cocos2dx_PolygonInfo_${native} : Invalid Native Object`);
    assert.throws(() => new jsb.PolygonInfo()[name](1),
      `js_cocos2dx_PolygonInfo_${native} : wrong number of arguments: 1, was expecting 0`);
    assert.eq(proto[name].length, 0);
  }
});

test("jsb.AutoPolygon: made from a file name", () => {
  const a = new jsb.AutoPolygon("res/poly_rect.png");
  assert.eq([a.__nativeObj, Object.getPrototypeOf(a) === jsb.AutoPolygon.prototype], [true, true]);
  assert.eq(jsb.AutoPolygon.generatePolygon.length, 1);
  for (const bad of [[{}], []]) {
    const r = harness.call(() => new jsb.AutoPolygon(...bad));
    assert.eq([r.status, r.message], ["threw", "js_cocos2dx_AutoPolygon_constructor : Error processing arguments"]);
  }
  const r = harness.call(() => new jsb.AutoPolygon("res/no_such.png"));
  assert.eq(r.status, "ok");
});

test("polygons die with their script objects", () => {
  const make = () => { for (let i = 0; i < 200; ++i) { gen("res/poly_two.png"); new jsb.PolygonInfo(); new jsb.AutoPolygon("res/poly_l.png"); } };
  make();
  harness.gc();
  harness.gc(true);
  make();
  harness.gc();
  assert.eq(counts(gen("res/poly_rect.png")), [4, 2, 200]);
});

test("a sprite made from a polygon shows the polygon's rect of its file", () => {
  const s = new cc.Sprite();
  assert.eq(s.initWithPolygon(gen("res/poly_two.png", R(18, 0, 22, 20))), true);
  assert.eq([s.textureLoaded(), s.getTextureRect(), s.getContentSize()],
    [true, {x: 18, y: 0, width: 22, height: 20}, {width: 22, height: 20}]);
  const other = new cc.Sprite();
  assert.eq(other.setPolygonInfo(gen("res/poly_rect.png")), undefined);
  // A polygon of no image gives no texture.
  assert.eq(new cc.Sprite().initWithPolygon(gen("res/no_such.png")), false);
  assert.eq(new cc.Sprite().initWithPolygon(new jsb.PolygonInfo()), false);
});

function relinkPolygons(n) {
  for (let i = 0; i < n; ++i) {
    cc.Node.prototype.ctor.call(new jsb.PolygonInfo());
    cc.Sprite.prototype.ctor.call(new jsb.AutoPolygon("res/poly_rect.png"));
    cc.Node.prototype.ctor.call(gen("res/poly_l.png"));
  }
}

test("a polygon object relinked by another class's ctor frees only what it made", () => {
  harness.gc();
  harness.step();
  const before = harness.liveRefs();
  relinkPolygons(30);
  harness.gc();
  harness.gc(true);
  harness.step();
  assert.eq(harness.liveRefs(), before);
});
