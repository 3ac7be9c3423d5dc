// cc.Sprite: initialisation, texture rectangles, frames, flips, colours and
// what a frame draws (the quads of the renderer, renderProbe).

const director = cc.Director.getInstance();
const NON_PREMULTIPLIED = { src: 0x0302, dst: 0x0303 };

const texture = sizedTexture;

function sprite(t, rect) {
  const s = new cc.Sprite();
  assert.eq(rect ? s.initWithTexture(t, rect) : s.initWithTexture(t), true);
  return s;
}

const drawn = drawnQuads;

test("registration facts: no statics, ctor and extend", () => {
  assert.eq(cc.Sprite.create, undefined);
  assert.eq(typeof cc.Sprite.extend, "function");
  assert.eq([cc.Sprite.prototype._className, cc.Sprite.prototype.__is_ref], ["Sprite", true]);
  const Sub = cc.Sprite.extend({ _ctor(t) { this.made = t; } });
  const s = new Sub(7);
  assert.eq(s.made, 7);
  assert.ok(s instanceof cc.Node);
  // The constructor initialises nothing.
  assert.eq([s.textureLoaded(), s.getTexture(), s.getContentSize()], [false, null, { width: 0, height: 0 }]);
  assert.throws(() => cc.Sprite.prototype.getTexture.call({}), "js_cocos2dx_Sprite_getTexture : Invalid Native Object");
  assert.throws(() => cc.Sprite.prototype.setFlippedX(true), "js_cocos2dx_Sprite_setFlippedX : Invalid Native Object");
});

test("initWithTexture: the whole texture, a rectangle, a rotated rectangle", () => {
  const t = texture(32, 16);
  const whole = sprite(t);
  assert.ok(whole.getTexture() === t);
  assert.eq(whole.textureLoaded(), true);
  assert.eq(whole.getContentSize(), { width: 32, height: 16 });
  assert.eq(whole.getTextureRect(), { x: 0, y: 0, width: 32, height: 16 });
  assert.eq(whole.getAnchorPoint(), { x: 0.5, y: 0.5 });
  const part = sprite(t, { x: 8, y: 4, width: 8, height: 8 });
  assert.eq(part.getContentSize(), { width: 8, height: 8 });
  const s = new cc.Sprite();
  assert.eq(s.initWithTexture(t, { x: 0, y: 0, width: 4, height: 8 }, 1), true);
  assert.eq(s.isTextureRectRotated(), true);
  // A null texture: the engine's answer, a sprite without texture.
  assert.eq(s.initWithTexture(null), true);
  assert.eq([s.getTexture(), s.textureLoaded()], [null, false]);
  const msg = "js_cocos2dx_Sprite_initWithTexture : wrong number of arguments";
  for (const args of [[t, "x"], [5], [], [t, {}, true, 4]]) assert.throws(() => s.initWithTexture(...args), msg);
  assert.throws(() => s.initWithTexture({}), "Invalid Native Object");
  assert.throws(() => s.initWithTexture(new cc.Node()), "Invalid Native Object");
});

test("initWithFile: a missing file fails without an error", () => {
  const s = new cc.Sprite();
  assert.eq(s.initWithFile("no/such.png"), false);
  assert.eq(s.initWithFile("no/such.png", { x: 0, y: 0, width: 1, height: 1 }), false);
  assert.throws(() => s.initWithFile(), "js_cocos2dx_Sprite_initWithFile : wrong number of arguments");
  assert.throws(() => s.initWithFile("a", 5), "js_cocos2dx_Sprite_initWithFile : wrong number of arguments");
});

test("setTextureRect: both forms, NaN passes, other counts refused", () => {
  const s = sprite(texture(32, 32));
  s.setTextureRect({ x: 2, y: 2, width: 10, height: 6 });
  assert.eq(s.getTextureRect(), { x: 2, y: 2, width: 10, height: 6 });
  assert.eq(s.getContentSize(), { width: 10, height: 6 });
  s.setTextureRect({ x: 0, y: 0, width: 8, height: 4 }, true, { width: 12, height: 10 });
  assert.eq([s.isTextureRectRotated(), s.getContentSize()], [true, { width: 12, height: 10 }]);
  // The rectangle is centred in the untrimmed size.
  assert.eq(s.getOffsetPosition(), { x: 2, y: 3 });
  s.setTextureRect({ x: 1, y: 2, width: 3 });
  assert.ok(Number.isNaN(s.getTextureRect().height));
  for (const args of [[{ x: 0, y: 0, width: 1, height: 1 }, false], [], [5]])
    assert.throws(() => s.setTextureRect(...args), "js_cocos2dx_Sprite_setTextureRect : wrong number of arguments");
  s.setVertexRect({ x: 0, y: 0, width: 2, height: 2 });
  assert.eq(s.getTextureRect(), { x: 0, y: 0, width: 2, height: 2 });
});

test("setSpriteFrame: object form first, then the name form", () => {
  const t = texture(32, 32);
  const s = sprite(t);
  const frame = cc.SpriteFrame.createWithTexture(t, { x: 0, y: 0, width: 8, height: 4 });
  s.setSpriteFrame(frame);
  assert.eq(s.getContentSize(), { width: 8, height: 4 });
  assert.ok(s.getSpriteFrame() === frame);
  assert.eq(s.isFrameDisplayed(frame), true);
  assert.eq(s.setSpriteFrame(null), undefined);
  assert.throws(() => s.setSpriteFrame({}), "Invalid Native Object");
  // The name form: the cache's frame of that name (a number as its text).
  const cache = cc.SpriteFrameCache.getInstance();
  cache.addSpriteFrame(cc.SpriteFrame.createWithTexture(t, { x: 0, y: 0, width: 5, height: 7 }), "7");
  s.setSpriteFrame(7);
  assert.eq(s.getContentSize(), { width: 5, height: 7 });
  s.setSpriteFrame("no such frame");
  assert.eq(s.getContentSize(), { width: 5, height: 7 });
  for (const args of [[], [undefined], [true]])
    assert.throws(() => s.setSpriteFrame(...args), "js_cocos2dx_Sprite_setSpriteFrame : wrong number of arguments");
  assert.eq(s.initWithSpriteFrameName("7"), true);
  assert.eq([s.getResourceType(), s.getResourceName()], [1, "7"]);
  assert.eq(s.initWithSpriteFrameName("no such frame"), false);
  assert.eq(s.initWithSpriteFrame(null), false);
  cache.removeSpriteFrameByName("7");
});

test("getSpriteFrame: a frame of what is shown; isFrameDisplayed compares", () => {
  const t = texture(16, 16);
  const s = sprite(t, { x: 4, y: 4, width: 8, height: 8 });
  const frame = s.getSpriteFrame();
  assert.ok(frame instanceof cc.SpriteFrame);
  assert.ok(s.getSpriteFrame() === frame);
  assert.eq(frame.getRect(), { x: 4, y: 4, width: 8, height: 8 });
  assert.ok(frame.getTexture() === t);
  assert.eq(s.isFrameDisplayed(frame), true);
  s.setTextureRect({ x: 0, y: 0, width: 8, height: 8 });
  assert.eq(s.isFrameDisplayed(frame), false);
  assert.eq(s.isFrameDisplayed(null), false);
});

test("setTexture: object and file forms", () => {
  const a = texture(8, 8), b = texture(16, 4);
  const s = sprite(a);
  s.setTexture(b);
  assert.ok(s.getTexture() === b);
  s.setTexture(null);
  assert.eq(s.getTexture(), null);
  s.setTexture("no/such.png");  // the file form: nothing loads
  assert.eq([s.getTexture(), s.getTextureRect()], [null, { x: 0, y: 0, width: 0, height: 0 }]);
  for (const args of [[true], [], [undefined]])
    assert.throws(() => s.setTexture(...args), "js_cocos2dx_Sprite_setTexture : wrong number of arguments");
  assert.throws(() => s.setTexture({}), "Invalid Native Object");
});

test("rotation skews, flips and the blend function", () => {
  const s = sprite(texture(8, 8));
  s.setRotationSkewX("45");
  s.setRotationSkewY(30);
  assert.eq([s.getRotationX(), s.getRotationY()], [45, 30]);
  for (const bad of [NaN, "abc"])
    assert.throws(() => s.setRotationSkewX(bad), "js_cocos2dx_Sprite_setRotationSkewX : Error processing arguments");
  s.setFlippedX("false");
  s.setFlippedY(0);
  assert.eq([s.isFlippedX(), s.isFlippedY()], [true, false]);
  // Text textures are not premultiplied.
  assert.eq(s.getBlendFunc(), NON_PREMULTIPLIED);
  s.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(s.getBlendFunc(), { src: 1, dst: 0 });
  assert.eq([s.isDirty(), s.getAtlasIndex(), s.getBatchNode(), s.getTextureAtlas()], [false, -1, null, null]);
  s.setDirty(true);
  s.setAtlasIndex(3);
  assert.eq([s.isDirty(), s.getAtlasIndex()], [true, 3]);
  s.setTextureAtlas(null);
  assert.throws(() => s.setDisplayFrameWithAnimationName("x", NaN),
                "js_cocos2dx_Sprite_setDisplayFrameWithAnimationName : Error processing arguments");
});

test("polygon natives: null refused, objects without a native refused", () => {
  const s = sprite(texture(8, 8));
  assert.throws(() => s.initWithPolygon(null), "js_cocos2dx_Sprite_initWithPolygon : Error processing arguments");
  assert.throws(() => s.initWithPolygon({}), "Invalid Native Object");
  assert.throws(() => s.setPolygonInfo(3), "js_cocos2dx_Sprite_setPolygonInfo : Error processing arguments");
  assert.throws(() => s.setPolygonInfo(), "js_cocos2dx_Sprite_setPolygonInfo : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => cc.Sprite.prototype.textureLoaded.call({}), "Invalid Native Object");
  assert.eq(s.textureLoaded(1, 2), true);
});

// --- drawing -----------------------------------------------------------------------------

test("a sprite draws one quad at its place, anchored at its centre", () => {
  const s = sprite(texture(20, 10));
  s.setPosition(100, 50);
  const [q, ...rest] = drawn(s);
  assert.eq(rest.length, 0);
  assert.eq([q.bl, q.br, q.tl, q.tr], [[90, 45], [110, 45], [90, 55], [110, 55]]);
  assert.eq(q.uv, [[0, 0], [0, 1], [1, 0], [1, 1]]);  // tl, bl, tr, br: rows from the top
  assert.eq(q.color, [255, 255, 255, 255]);
  const [batch] = renderProbe.batches();
  assert.eq([batch.count, batch.src, batch.dst], [1, NON_PREMULTIPLIED.src, NON_PREMULTIPLIED.dst]);
  assert.ok(batch.texture === s.getTexture());
});

test("flips mirror the texture coordinates; a texture rectangle picks its part", () => {
  const t = texture(20, 10);
  const flipped = sprite(t, { x: 10, y: 0, width: 10, height: 5 });
  flipped.setFlippedX(true);
  flipped.setFlippedY(true);
  const [q] = drawn(flipped);
  // Unflipped: left 0.5, right 1, top 0, bottom 0.5.
  assert.eq(q.uv, [[1, 0.5], [1, 0], [0.5, 0.5], [0.5, 0]]);
});

test("colour, opacity, transforms and tree order reach the quads", () => {
  const t = texture(10, 10);
  const parent = sprite(t), child = sprite(t), below = sprite(t);
  parent.setPosition(100, 100);
  parent.setScale(2);
  parent.setRotation(90);
  parent.setColor({ r: 255, g: 0, b: 0 });
  parent.setOpacity(128);
  child.setPosition(0, 0);
  parent.addChild(child, 1);
  parent.addChild(below, -1);
  const quads = drawn(parent);
  assert.eq(quads.length, 3);
  // Negative z first, then the parent, then the others.
  const [first, middle, last] = quads;
  assert.eq(middle.color, [255, 0, 0, 128]);
  assert.eq(first.color, [255, 255, 255, 255]);
  // Parent: a 20 x 20 square around (100, 100), turned a quarter clockwise.
  assert.eq([middle.bl, middle.tr], [[90, 110], [110, 90]]);
  // The child sits on the parent's bottom left corner: its own bottom left
  // corner (-5, -5) is 10 units further out on both axes, scaled by 2 and
  // turned a quarter clockwise.
  assert.eq(last.bl, [80, 120]);
});

test("what is not drawn: invisible nodes, sprites without texture", () => {
  const a = sprite(texture(10, 10)), hidden = sprite(texture(10, 10)), empty = new cc.Sprite();
  hidden.setVisible(false);
  empty.initWithTexture(null);
  assert.eq(drawn(a, hidden, empty).length, 1);
  assert.eq(renderProbe.batches().length, 1);
});

test("sprites of one texture and blend function share a batch", () => {
  const t = texture(10, 10);
  const a = sprite(t), b = sprite(t), c = sprite(texture(10, 10)), d = sprite(t);
  d.setBlendFunc({ src: 1, dst: 0x0303 });
  drawn(a, b, c, d);
  assert.eq(renderProbe.batches().map((b) => b.count), [2, 1, 1]);
});
