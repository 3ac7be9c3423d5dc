// cc.RenderTexture's generated natives without a GL context: the forms,
// the settings it keeps, auto-draw visiting its children, and reads that
// fail (no frame buffer to read).

const director = cc.Director.getInstance();

test("create and init forms; registration facts", () => {
  assert.eq([typeof cc.RenderTexture.extend, cc.RenderTexture.prototype._className], ["function", "RenderTexture"]);
  // The factory, the constructor and an extended class's constructor make the same texture.
  const Extended = cc.RenderTexture.extend({});
  const makers = [["create", (...a) => cc.RenderTexture.create(...a)], ["new", (...a) => new cc.RenderTexture(...a)],
                  ["extended", (...a) => new Extended(...a)]];
  for (const [form, make] of makers) {
    for (const args of [[64, 64], [64, 64, 2], [32, 16, 2, 0x88f0], [8, 4, 4]]) {
      const note = form + JSON.stringify(args);
      const rt = make(...args);
      assert.eq([rt instanceof cc.RenderTexture, rt.getContentSize()], [true, {width: args[0], height: args[1]}], note);
      const texture = rt.getSprite().getTexture();
      assert.eq([texture.getPixelsWide(), texture.getPixelsHigh(), texture.getPixelFormat()],
                [args[0], args[1], args.length > 2 ? args[2] : 2], note);
    }
    // Sizes and formats no texture can have make none, with a log line saying
    // why: the factory gives null, a constructor an object without a texture.
    for (const [args, why] of [[[0, 64], /size of 0 x 64 pixels is refused \(each side 1 to 16384\)/],
                               [[64, -1], /size of 64 x -1 pixels/], [[20000, 4], /size of 20000 x 4 pixels/],
                               [[100000, 100000], /size of 100000 x 100000 pixels/], [[-5, 1e10], /size of -5 x /],
                               [[4, 4, 0], /pixel format 0 cannot be drawn into/],
                               [[4, 4, 2, 12345], /unknown depth-stencil format 0x3039/]]) {
      const note = form + JSON.stringify(args);
      const r = harness.call(() => make(...args));
      assert.eq(r.status, "ok", note);
      if (form === "create") assert.eq(r.value, null, note);
      else assert.eq([r.value instanceof cc.RenderTexture, r.value.getSprite()], [true, null], note);
      assert.eq(r.logs.length, 1, note + JSON.stringify(r.logs));
      assert.ok(why.test(r.logs[0]), r.logs[0]);
    }
  }
  for (const args of [[64], [64, "x"], [1, 2, 3, 4, 5]]) {
    assert.throws(() => cc.RenderTexture.create(...args), "js_cocos2dx_RenderTexture_create : wrong number of arguments");
    // The constructor cannot fail: its object is left without a texture, with one log line.
    const r = harness.call(() => new cc.RenderTexture(...args));
    assert.eq([r.status, r.value.getSprite(), r.logs.length], ["ok", null, 1], JSON.stringify(args));
    assert.ok(/^new cc.RenderTexture: .*wrong number of arguments/.test(r.logs[0]), r.logs[0]);
  }

  const rt = new cc.RenderTexture();
  assert.eq([rt.getSprite(), rt.newImage()], [null, null], "not initialised");
  assert.eq([rt.initWithWidthAndHeight(64, 64, 2), rt.initWithWidthAndHeight(8, 8, 2, 0x81a5)], [true, true]);
  assert.eq(rt.getContentSize(), {width: 8, height: 8});
  assert.eq(rt.initWithWidthAndHeight(0, 8, 2), false);
  assert.throws(() => rt.initWithWidthAndHeight(8, 8), "js_cocos2dx_RenderTexture_initWithWidthAndHeight : wrong number of arguments");

  // ctor links a fresh engine object each time it is called.
  const plain = {};
  cc.RenderTexture.prototype.ctor.call(plain);
  assert.eq(cc.RenderTexture.prototype.getClearFlags.call(plain), 0);
  cc.RenderTexture.prototype.setClearFlags.call(plain, 7);
  cc.RenderTexture.prototype.ctor.call(plain);
  assert.eq(cc.RenderTexture.prototype.getClearFlags.call(plain), 0);
  const Sub = cc.RenderTexture.extend({ctor(w) { this._super(); this.initWithWidthAndHeight(w, w, 2); }});
  assert.eq(new Sub(16).getContentSize(), {width: 16, height: 16});
});

test("clear settings: colours on both scales, depth, stencil, flags, auto-draw", () => {
  const rt = cc.RenderTexture.create(4, 4);
  assert.eq([rt.getClearColor(), rt.getClearDepth(), rt.getClearStencil(), rt.getClearFlags(), rt.isAutoDraw()],
    [{r: 0, g: 0, b: 0, a: 0}, 0, 0, 0, false]);
  rt.beginWithClear(1, 0, 0, 1);
  rt.end();
  assert.eq([rt.getClearColor(), rt.getClearFlags()], [{r: 255, g: 0, b: 0, a: 255}, 0x4000]);
  rt.beginWithClear(0, 0.5, 0, 1, 0.25);
  rt.end();
  assert.eq([rt.getClearColor(), rt.getClearDepth(), rt.getClearFlags()], [{r: 0, g: 127, b: 0, a: 255}, 0.25, 0x4100]);
  rt.beginWithClear(1, 0, 0, 1, 1, 0);
  rt.end();
  assert.eq([rt.getClearStencil(), rt.getClearFlags()], [0, 0x4500]);
  rt.setClearColor({r: 0, g: 0, b: 255, a: 128});
  rt.setClearDepth(0.5);
  rt.setClearStencil(3);
  rt.setClearFlags(-1);
  rt.setAutoDraw(1);
  rt.setKeepMatrix(true);
  assert.eq([rt.getClearColor(), rt.getClearDepth(), rt.getClearStencil(), rt.getClearFlags(), rt.isAutoDraw()],
    [{r: 0, g: 0, b: 255, a: 128}, 0.5, 3, 4294967295, true]);
  rt.clear(0, 0, 0, 0);
  rt.clearDepth(1);
  rt.clearStencil(2);
  assert.eq([rt.getClearDepth(), rt.getClearStencil()], [1, 2]);
  rt.setVirtualViewport({x: 0, y: 0}, {x: 0, y: 0, width: 8, height: 8}, {x: 0, y: 0, width: 4, height: 4});
  // An end without its begin changes nothing.
  rt.end();
  rt.endToLua();
  harness.step(1);

  for (const [fn, message] of [
    [() => rt.beginWithClear(1, 0, 0), "js_cocos2dx_RenderTexture_beginWithClear : wrong number of arguments"],
    [() => rt.beginWithClear(1, 0, 0, NaN), "js_cocos2dx_RenderTexture_beginWithClear : wrong number of arguments"],
    [() => rt.clear(1, 0, 0), "js_cocos2dx_RenderTexture_clear : wrong number of arguments: 3, was expecting 4"],
    [() => rt.setClearColor(5), "js_cocos2dx_RenderTexture_setClearColor : Error processing arguments"],
    [() => rt.setVirtualViewport({x: 0}, 1, 2), "js_cocos2dx_RenderTexture_setVirtualViewport : Error processing arguments"],
    [() => rt.newImage(1, 2), "js_cocos2dx_RenderTexture_newImage : wrong number of arguments: 2, was expecting 0"],
    [() => rt.setSprite(new cc.Node()), "Invalid Native Object"],
  ]) assert.throws(fn, message);
});

test("auto-draw draws the children through the texture; the sprite shows it", () => {
  const t = sizedTexture(4, 4);
  const rt = cc.RenderTexture.create(16, 16);
  rt.setPosition(100, 100);
  const child = new cc.Sprite();
  child.initWithTexture(t);
  child.setPosition(2, 2);
  rt.addChild(child);
  const scene = new cc.Scene();
  scene.addChild(rt);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  // Without auto-draw only the texture's sprite (centred on the node) is drawn.
  const corners = () => renderProbe.quads().map((q) => q.bl);
  assert.eq(corners(), [[92, 92]]);
  rt.setAutoDraw(true);
  harness.step(1);
  assert.eq(corners(), [[100, 100], [92, 92]]);
  // A node visited on its own goes into the frame too (between begin and end).
  rt.setAutoDraw(false);
  rt.begin();
  child.visit();
  rt.end();
  harness.step(1);
  assert.eq(corners(), [[0, 0], [92, 92]]);
  // A replaced sprite shows instead; null shows nothing.
  rt.setSprite(null);
  harness.step(1);
  assert.eq([corners(), rt.getSprite()], [[], null]);
});

test("between begin and end the projection maps world points to texture pixels", () => {
  const seen = [];
  const node = new (cc.GLNode.extend({draw() { seen.push(director.getMatrix(1)); }}))();
  const rt = cc.RenderTexture.create(16, 8);
  rt.begin();
  node.visit();
  rt.end();
  node.visit();
  harness.step(1);
  const size = director.getWinSize();
  const ortho = (w, h) => [2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1 / 1024, 0, -1, -1, 0, 1];
  assert.eq(seen.length, 2);
  assert.near(seen[0], ortho(16, 8), 1e-7);
  assert.near(seen[1], ortho(size.width, size.height), 1e-7);
});

test("without a GL context there is nothing to read or save", () => {
  const rt = cc.RenderTexture.create(4, 4);
  assert.eq([rt.newImage(), rt.newImage(false), rt.saveToFile("headless.png")], [null, null, false]);
});
