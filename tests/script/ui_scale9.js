// ccui.Scale9Sprite: factories and initialisers (signature order), insets,
// sizes, frames, state and rendering type, and the slices a frame draws.

const director = cc.Director.getInstance();
const SHEET = "images/sheet.png";  // 64 x 32
cc.SpriteFrameCache.getInstance().addSpriteFrames("images/sheet.plist");
function sheetSprite() {
  const sprite = new cc.Sprite();
  assert.eq(sprite.initWithFile(SHEET), true);
  return sprite;
}
const R16 = { x: 0, y: 0, width: 16, height: 16 };
const CAPS = { x: 4, y: 4, width: 8, height: 8 };
const ZERO = { x: 0, y: 0, width: 0, height: 0 };
const msg = (name, tail = " : wrong number of arguments") => `js_cocos2dx_ui_Scale9Sprite_${name}${tail}`;

// The quads drawn for `nodes` on a fresh scene, lower left corners at the origin.
function drawn(...nodes) {
  const scene = new cc.Scene();
  for (const n of nodes) {
    n.setAnchorPoint(0, 0);
    n.removeFromParent();
    scene.addChild(n);
  }
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  return renderProbe.quads();
}
const facts = (s) => [s.getOriginalSize(), s.getPreferredSize(), s.getCapInsets()];
const size = (width, height) => ({ width, height });

test("factories pick their signature by count and by what converts", () => {
  const cases = [
    [[], [size(0, 0), size(0, 0), ZERO]],
    [[SHEET], [size(64, 32), size(64, 32), ZERO]],
    [[SHEET, R16], [size(16, 16), size(16, 16), ZERO]],  // (file, rect)
    [[CAPS, SHEET], [size(64, 32), size(64, 32), CAPS]],  // (cap insets, file)
    [[SHEET, R16, CAPS], [size(16, 16), size(16, 16), CAPS]],
  ];
  for (const [args, expected] of cases) {
    const s = ccui.Scale9Sprite.create(...args);
    assert.ok(s instanceof ccui.Scale9Sprite, JSON.stringify(args));
    assert.eq(facts(s), expected, JSON.stringify(args));
  }
  assert.eq(ccui.Scale9Sprite.create("missing.png"), null);
  assert.eq(ccui.Scale9Sprite.create(7, R16), null);  // the number is a file name
  for (const args of [[1, 2, 3, 4], [1, 2], [{}], [SHEET, "x", CAPS]])
    assert.throws(() => ccui.Scale9Sprite.create(...args), msg("create"), JSON.stringify(args));
  assert.eq([ccui.Scale9Sprite.create.length, ccui.Scale9Sprite.createWithSpriteFrame.length], [0, 1]);
});

test("frames: by object and by name, with and without cap insets", () => {
  const frame = cc.SpriteFrameCache.getInstance().getSpriteFrame("a.png");
  assert.eq(facts(ccui.Scale9Sprite.createWithSpriteFrame(frame)), [size(16, 16), size(16, 16), ZERO]);
  assert.eq(ccui.Scale9Sprite.createWithSpriteFrame(frame, CAPS).getCapInsets(), CAPS);
  assert.eq(facts(ccui.Scale9Sprite.createWithSpriteFrameName("a.png", CAPS)), [size(16, 16), size(16, 16), CAPS]);
  assert.eq(ccui.Scale9Sprite.createWithSpriteFrameName("nope.png"), null);
  assert.eq(ccui.Scale9Sprite.createWithSpriteFrame(null), null);
  assert.throws(() => ccui.Scale9Sprite.createWithSpriteFrame("a.png"), msg("createWithSpriteFrame"));
  assert.throws(() => ccui.Scale9Sprite.createWithSpriteFrame({}), "Invalid Native Object");

  const s = new ccui.Scale9Sprite();
  assert.eq(s.initWithSpriteFrameName("a.png"), true);
  assert.eq(s.initWithSpriteFrame(frame, CAPS), true);
  assert.eq(s.getCapInsets(), CAPS);
  s.setPreferredSize(size(40, 40));
  s.setSpriteFrame(cc.SpriteFrameCache.getInstance().getSpriteFrame("b.png"));
  assert.eq(facts(s), [size(20, 12), size(40, 40), ZERO], "frame replaced, preferred size kept");
  s.setSpriteFrame(null, CAPS);  // changes nothing
  assert.eq(s.getCapInsets(), ZERO);
  assert.throws(() => s.setSpriteFrame(frame, CAPS, 1), msg("setSpriteFrame", " : wrong number of arguments: 3, was expecting 1"));
  assert.throws(() => s.setSpriteFrame(frame, "x"), msg("setSpriteFrame", " : Error processing arguments"));
});

test("initialisers: signature order, first-argument checks, sprites", () => {
  const s = new ccui.Scale9Sprite();
  assert.eq(s.initWithFile(CAPS, SHEET), true);  // first two-argument form fails, second takes it
  assert.eq(facts(s), [size(64, 32), size(64, 32), CAPS]);
  assert.eq(s.initWithFile(SHEET, R16), true);
  assert.eq(s.getOriginalSize(), size(16, 16));
  assert.eq(s.initWithFile("missing.png"), false);
  const sprite = sheetSprite();
  assert.eq(s.init(sprite, R16, CAPS), true);
  assert.ok(s.getSprite() === sprite);
  assert.eq(s.init(sprite, R16, false, CAPS), true);
  assert.eq(s.init(sprite, R16, true, { x: 1, y: 1 }, size(20, 20), CAPS), true);
  assert.eq(s.getOriginalSize(), size(20, 20));
  assert.eq(s.updateWithSprite(sprite, R16, false, ZERO), true);
  assert.eq(s.updateWithSprite(null, R16, false, ZERO), false);
  assert.throws(() => s.init(sprite, R16, false, CAPS, 1), msg("init"));
  assert.throws(() => s.init({}, R16, CAPS), "Invalid Native Object");
  assert.throws(() => s.init(5, R16, CAPS), msg("init"));
  assert.throws(() => s.updateWithSprite("x", R16, false, CAPS), msg("updateWithSprite"));
  assert.throws(() => ccui.Scale9Sprite.prototype.initWithFile.call({}, SHEET), msg("initWithFile", " : Invalid Native Object"));
  assert.eq(
    ["init", "updateWithSprite", "initWithFile", "initWithSpriteFrame", "initWithSpriteFrameName", "setSpriteFrame"].map(
      (n) => ccui.Scale9Sprite.prototype[n].length),
    [3, 4, 1, 1, 1, 1]);
});

test("cap insets and the four insets follow each other", () => {
  const s = ccui.Scale9Sprite.create(SHEET, R16);
  const insets = () => [s.getInsetLeft(), s.getInsetTop(), s.getInsetRight(), s.getInsetBottom()];
  assert.near(insets(), [16 / 3, 16 / 3, 16 / 3, 16 / 3], 1e-5);  // zero insets: thirds
  s.setCapInsets({ x: 2, y: 3, width: 10, height: 8 });
  assert.eq(insets(), [2, 3, 4, 5]);
  s.setInsetLeft(1);
  s.setInsetBottom(6);
  assert.eq(s.getCapInsets(), { x: 1, y: 3, width: 11, height: 7 });
  assert.throws(() => s.setInsetLeft(NaN), msg("setInsetLeft", " : Error processing arguments"));
  assert.throws(() => s.setInsetLeft("abc"), msg("setInsetLeft", " : Error processing arguments"));
  s.setCapInsets({ x: 1 });  // missing members pass on as NaN; nothing breaks
  assert.eq(s.getCapInsets().x, 1);
  assert.ok(Array.isArray(drawn(s)));
  const r = s.resizableSpriteWithCapInsets(CAPS);
  assert.ok(r instanceof ccui.Scale9Sprite && r !== s);
  assert.eq([r.getCapInsets(), r.getOriginalSize()], [CAPS, size(16, 16)]);
  assert.ok(r.getSprite() === s.getSprite());
});

test("state, rendering type, flips, blending", () => {
  const s = ccui.Scale9Sprite.create(SHEET, R16, CAPS);
  assert.eq([s.getState(), s.getRenderingType(), s.isScale9Enabled()], [0, 1, true]);
  assert.eq([new ccui.Scale9Sprite().getAnchorPoint(), s.getAnchorPoint()], [{ x: 0.5, y: 0.5 }, { x: 0.5, y: 0.5 }]);
  s.setScale9Enabled(false);
  assert.eq([s.getRenderingType(), s.isScale9Enabled()], [0, false]);
  s.setRenderingType(1);
  s.setState(1);
  s.setFlippedX(1);
  assert.eq([s.getState(), s.isScale9Enabled(), s.isFlippedX(), s.isFlippedY()], [1, true, true, false]);
  s.setBlendFunc({ src: 1, dst: 771 });
  assert.eq(s.getBlendFunc(), { src: 1, dst: 771 });
  assert.ok(s.getSprite() instanceof cc.Sprite && s.getSprite() === s.getSprite());
  s.resetRender();
  assert.eq([s.getSprite(), s.getOriginalSize()], [null, size(0, 0)]);
  assert.eq(drawn(s).length, 0);
});

// Region 16 x 16 at the sheet's origin, insets 4 (left), 4 (top), 4, 4, drawn at
// 100 x 60: corners keep 4 x 4, edges and centre stretch.
test("sliced: nine quads, corners kept, centre stretched", () => {
  const s = ccui.Scale9Sprite.create(SHEET, R16, CAPS);
  s.setPreferredSize(size(100, 60));
  const quads = drawn(s);
  assert.eq(quads.length, 9);
  const boxes = quads.map((q) => [q.bl[0], q.bl[1], q.tr[0], q.tr[1]]);
  assert.eq(boxes, [
    [0, 56, 4, 60], [4, 56, 96, 60], [96, 56, 100, 60],  // top row first
    [0, 4, 4, 56], [4, 4, 96, 56], [96, 4, 100, 56],
    [0, 0, 4, 4], [4, 0, 96, 4], [96, 0, 100, 4],
  ]);
  // Texture coordinates (tl, bl, tr, br) of the top left corner and the centre.
  assert.eq(quads[0].uv, [[0, 0], [0, 0.125], [0.0625, 0], [0.0625, 0.125]]);
  assert.eq(quads[4].uv, [[0.0625, 0.125], [0.0625, 0.375], [0.1875, 0.125], [0.1875, 0.375]]);
});

test("sliced smaller than its corners, simple, flipped, gray, rotated frames", () => {
  const small = ccui.Scale9Sprite.create(SHEET, R16, CAPS);
  small.setPreferredSize(size(6, 16));
  const boxes = drawn(small).map((q) => [q.bl[0], q.tr[0]]);
  assert.eq(boxes.slice(0, 2), [[0, 3], [3, 6]], "corners shrink in proportion, no centre column");

  const simple = ccui.Scale9Sprite.create(SHEET, R16, CAPS);
  simple.setRenderingType(0);
  simple.setPreferredSize(size(50, 20));
  const [q] = drawn(simple);
  assert.eq([q.bl, q.tr, q.uv[0], q.uv[3]], [[0, 0], [50, 20], [0, 0], [0.25, 0.5]]);

  const flipped = ccui.Scale9Sprite.create(SHEET, R16, CAPS);
  flipped.setPreferredSize(size(100, 60));
  flipped.setFlippedX(true);
  assert.eq(drawn(flipped)[0].bl, [100, 56], "the top left slice lands at the right");

  // Gray: a grayscale copy of the texture (alpha kept), the colour's luminance.
  const gray = ccui.Scale9Sprite.create(SHEET, R16);
  gray.setColor({ r: 255, g: 0, b: 0 });
  gray.setState(1);
  assert.eq(drawn(gray)[0].color.slice(0, 3), [76, 76, 76]);
  const original = gray.getSprite().getTexture(), copy = renderProbe.batches()[0].texture;
  assert.ok(copy !== original);
  for (const [x, y] of [[0, 0], [5, 3], [20, 10], [40, 2], [63, 31]]) {
    const [r, g, b, a] = renderProbe.pixel(copy, x, y), o = renderProbe.pixel(original, x, y);
    assert.ok(r === g && g === b && a === o[3], `pixel ${x},${y}: ${[r, g, b, a]} from ${o}`);
    assert.near(r, 0.299 * o[0] + 0.587 * o[1] + 0.114 * o[2], 1);
  }
  gray.setState(0);
  harness.step(2);
  assert.ok(renderProbe.batches()[0].texture === original);

  // c.png: 8 x 16, stored turned by 90 degrees at (32, 0) of the sheet.
  const turned = ccui.Scale9Sprite.createWithSpriteFrameName("c.png");
  turned.setRenderingType(0);
  const [t] = drawn(turned);
  assert.eq([t.tr, t.uv], [[8, 16], [[0.75, 0], [0.5, 0], [0.75, 0.25], [0.5, 0.25]]]);
});

test("trimmed frames: the region sits at its offset in the untrimmed image, as a sprite draws it", () => {
  // b.png: 16 x 8 of a 20 x 12 image, offset (2, -1).
  const frame = cc.SpriteFrameCache.getInstance().getSpriteFrame("b.png");
  const sprite = new cc.Sprite();
  sprite.initWithSpriteFrame(frame);
  const simple = ccui.Scale9Sprite.createWithSpriteFrame(frame);
  simple.setRenderingType(0);
  const sliced = ccui.Scale9Sprite.createWithSpriteFrameName("b.png");
  const [fromSprite] = drawn(sprite);
  const [fromSimple] = drawn(simple);
  assert.eq([fromSimple.bl, fromSimple.tr, fromSimple.uv], [fromSprite.bl, fromSprite.tr, fromSprite.uv]);
  assert.eq([fromSprite.bl, fromSprite.tr], [[4, 1], [20, 9]]);
  const pieces = drawn(sliced);
  const xs = pieces.flatMap((q) => [q.bl[0], q.tr[0]]), ys = pieces.flatMap((q) => [q.bl[1], q.tr[1]]);
  assert.near([Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)], [4, 1, 20, 9], 1e-4);
  assert.eq(sliced.getInsetLeft(), Math.fround(20 / 3), "insets on the untrimmed size");
  // Stretched to twice the size, the trimmed margins stretch with it.
  simple.setPreferredSize(size(40, 24));
  const [big] = drawn(simple);
  assert.eq([big.bl, big.tr], [[8, 2], [40, 18]]);
});

test("a sprite handed in outlives the scale-9 sprite and the other way round", () => {
  let sprite = sheetSprite();
  let s = ccui.Scale9Sprite.create();
  s.init(sprite, R16, CAPS);
  sprite = null;
  harness.gc();
  assert.ok(s.getSprite() instanceof cc.Sprite);
  const kept = s.getSprite();
  s = null;
  harness.gc();
  harness.step();
  assert.eq(kept.getTextureRect(), { x: 0, y: 0, width: 64, height: 32 });
});
