// cc.SpriteFrame and cc.SpriteFrameCache: frames in points and pixels,
// rotated and trimmed frames, sprite sheets in their formats, aliases and
// removal.

const frames = cc.SpriteFrameCache.getInstance();
const textures = cc.Director.getInstance().getTextureCache();
const rect = (x, y, width, height) => ({ x, y, width, height });

test("create and createWithTexture: short and full forms", () => {
  const t = textures.addImage("images/sheet.png");
  const short = cc.SpriteFrame.createWithTexture(t, rect(0, 0, 16, 16));
  assert.ok(short instanceof cc.SpriteFrame);
  assert.eq([short.getRect(), short.getRectInPixels(), short.isRotated()], [rect(0, 0, 16, 16), rect(0, 0, 16, 16), false]);
  assert.eq([short.getOffset(), short.getOriginalSize()], [{ x: 0, y: 0 }, { width: 16, height: 16 }]);
  assert.ok(short.getTexture() === t);
  const full = cc.SpriteFrame.createWithTexture(t, rect(32, 0, 8, 16), true, { x: 1, y: -2 }, { width: 10, height: 20 });
  assert.eq([full.isRotated(), full.getOffsetInPixels(), full.getOriginalSizeInPixels()],
            [true, { x: 1, y: -2 }, { width: 10, height: 20 }]);
  // By file name: the texture is loaded on first use.
  const byFile = cc.SpriteFrame.create("images/sheet.png", rect(16, 0, 16, 8));
  assert.ok(byFile.getTexture() === t);
  assert.eq(cc.SpriteFrame.createWithTexture(null, rect(0, 0, 1, 1)).getTexture(), null);
  const msg = "js_cocos2dx_SpriteFrame_create : wrong number of arguments";
  for (const args of [["a", rect(0, 0, 1, 1), true], ["a", rect(0, 0, 1, 1), true, { x: 0, y: 0 }],
                      ["a", rect(0, 0, 1, 1), true, { x: 0, y: NaN }, { width: 1, height: 1 }], ["a", 5]])
    assert.throws(() => cc.SpriteFrame.create(...args), msg);
  // A size without height passes NaN.
  const nan = cc.SpriteFrame.create("a", rect(0, 0, 1, 1), false, { x: 0, y: 0 }, { width: 1 });
  assert.ok(Number.isNaN(nan.getOriginalSizeInPixels().height));
  assert.throws(() => cc.SpriteFrame.createWithTexture({}, rect(0, 0, 1, 1)), "Invalid Native Object");
  assert.throws(() => cc.SpriteFrame.createWithTexture(5, rect(0, 0, 1, 1)),
                "js_cocos2dx_SpriteFrame_createWithTexture : wrong number of arguments");
});

test("the content scale factor separates points from pixels", () => {
  const director = cc.Director.getInstance();
  director.setContentScaleFactor(2);
  try {
    const f = cc.SpriteFrame.create("images/sheet.png", rect(1, 2, 8, 4));
    assert.eq([f.getRect(), f.getRectInPixels()], [rect(1, 2, 8, 4), rect(2, 4, 16, 8)]);
    f.setRectInPixels(rect(0, 0, 4, 4));
    assert.eq(f.getRect(), rect(0, 0, 2, 2));
    f.setOffset({ x: 1, y: 1 });
    assert.eq(f.getOffsetInPixels(), { x: 2, y: 2 });
    f.setOffsetInPixels({ x: 4, y: 0 });
    assert.eq(f.getOffset(), { x: 2, y: 0 });
    // The original sizes are set one at a time.
    f.setOriginalSize({ width: 3, height: 3 });
    assert.eq(f.getOriginalSizeInPixels(), { width: 16, height: 8 });
    f.setOriginalSizeInPixels({ width: 9, height: 9 });
    assert.eq(f.getOriginalSize(), { width: 3, height: 3 });
    assert.eq(textures.addImage("images/sheet.png").getContentSize(), { width: 32, height: 16 });
  } finally {
    director.setContentScaleFactor(1);
  }
});

test("init forms, flags, anchor points and clone", () => {
  const t = textures.addImage("images/sheet.png");
  const f = new cc.SpriteFrame();
  assert.eq(f.initWithTexture(t, rect(0, 0, 4, 4), 0, { x: 0, y: 0 }, { width: 4, height: 4 }), true);
  assert.eq(f.isRotated(), false);
  assert.eq(f.initWithTexture(t, rect(0, 0, 4, 4), "0", { x: 0, y: 0 }, { width: 4, height: 4 }), true);
  assert.eq(f.isRotated(), true);
  assert.eq(f.initWithTextureFilename("images/sheet.png", rect(0, 0, 2, 2)), true);
  assert.throws(() => f.initWithTexture(t, rect(0, 0, 1, 1), true),
                "js_cocos2dx_SpriteFrame_initWithTexture : wrong number of arguments");
  f.setRotated(true);
  assert.eq(f.isRotated(), true);
  assert.eq(f.hasAnchorPoint(), false);
  f.setAnchorPoint({ x: 0.25, y: 1 });
  assert.eq([f.hasAnchorPoint(), f.getAnchorPoint()], [true, { x: 0.25, y: 1 }]);
  const c = f.clone();
  assert.ok(c !== f && c instanceof cc.SpriteFrame);
  assert.eq([c.getRect(), c.isRotated(), c.getAnchorPoint()], [f.getRect(), true, { x: 0.25, y: 1 }]);
  assert.ok(c.getTexture() === f.getTexture());
  f.setTexture(null);
  f.setRect(rect(1, 1, 1, 1));
  assert.eq(f.getRect(), rect(1, 1, 1, 1));
  for (const name of ["retain", "release"]) assert.eq(f[name](), undefined);
  const Sub = cc.SpriteFrame.extend({ _ctor() { this.ok = true; } });
  assert.eq(new Sub().ok, true);
});

test("the cache: one instance, no script constructor", () => {
  assert.ok(cc.SpriteFrameCache.getInstance() === frames);
  assert.eq([cc.SpriteFrameCache.prototype._className, cc.SpriteFrameCache.extend], ["SpriteFrameCache", undefined]);
  assert.eq(frames.init(), true);
  assert.throws(() => cc.SpriteFrameCache.getInstance(1), "js_cocos2dx_SpriteFrameCache_getInstance : wrong number of arguments");
  assert.throws(() => cc.SpriteFrameCache.destroyInstance(1), "js_cocos2dx_SpriteFrameCache_destroyInstance : wrong number of arguments");
  assert.stops(() => new cc.SpriteFrameCache());
  assert.eq(frames.getSpriteFrame("never added"), null);
});

test("a sheet of format 2: frames, offsets, rotation, texture from the metadata", () => {
  frames.addSpriteFrames("images/sheet.plist");
  assert.eq(frames.isSpriteFramesWithFileLoaded("images/sheet.plist"), true);
  const a = frames.getSpriteFrame("a.png"), b = frames.getSpriteFrame("b.png"), c = frames.getSpriteFrame("c.png");
  assert.ok(a.getTexture() === textures.addImage("images/sheet.png"));
  assert.eq([b.getRect(), b.getOffset(), b.getOriginalSize()], [rect(16, 0, 16, 8), { x: 2, y: -1 }, { width: 20, height: 12 }]);
  assert.eq([c.isRotated(), c.getRect()], [true, rect(32, 0, 8, 16)]);
  // A sprite of the trimmed frame: the untrimmed size, the rectangle at its offset.
  const s = new cc.Sprite();
  assert.eq(s.initWithSpriteFrameName("b.png"), true);
  assert.eq(s.getContentSize(), { width: 20, height: 12 });
  assert.eq(s.getOffsetPosition(), { x: 4, y: 1 });
  assert.ok(s.getSpriteFrame() === b);
  // The rotated frame is drawn upright: its top left corner is the stored
  // rectangle's top right (stored turned a quarter clockwise).
  const rotated = new cc.Sprite();
  rotated.initWithSpriteFrameName("c.png");
  assert.eq(rotated.getContentSize(), { width: 8, height: 16 });
  const scene = new cc.Scene();
  scene.addChild(rotated);
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(2);
  const [q] = renderProbe.quads();
  assert.eq(q.uv, [[0.75, 0], [0.5, 0], [0.75, 0.25], [0.5, 0.25]]);  // tl, bl, tr, br
  assert.eq([q.tr[0] - q.bl[0], q.tr[1] - q.bl[1]], [8, 16]);
  frames.removeSpriteFramesFromFile("images/sheet.plist");
  assert.eq([frames.getSpriteFrame("a.png"), frames.isSpriteFramesWithFileLoaded("images/sheet.plist")], [null, false]);
});

test("a sheet of format 0 with its texture given, and of format 3 with aliases", () => {
  frames.addSpriteFrames("images/sheet_v0.plist", "images/sheet.png");
  const old = frames.getSpriteFrame("old_a.png");
  assert.eq([old.getRect(), old.getOffset(), old.getOriginalSize()],
            [rect(0, 0, 16, 16), { x: 1, y: 2 }, { width: 18, height: 20 }]);
  assert.ok(old.getTexture() === textures.addImage("images/sheet.png"));
  frames.addSpriteFrames("images/sheet_v3.plist");
  const hero = frames.getSpriteFrame("hero.png");
  assert.ok(frames.getSpriteFrame("player") === hero && frames.getSpriteFrame("avatar") === hero);
  assert.eq([hero.getRect(), hero.getOriginalSize()], [rect(16, 0, 16, 8), { width: 18, height: 10 }]);
  frames.removeSpriteFrameByName("player");
  assert.eq([frames.getSpriteFrame("player"), frames.getSpriteFrame("hero.png")], [null, null]);
  frames.removeSpriteFrames();
  assert.eq(frames.getSpriteFrame("old_a.png"), null);
});

test("addSpriteFrames: the texture forms and their refusals", () => {
  const t = textures.addImage("images/sheet.png");
  frames.addSpriteFrames("images/sheet_v0.plist", t);
  assert.ok(frames.getSpriteFrame("old_a.png").getTexture() === t);
  frames.removeSpriteFrames();
  // A number is a texture file name; null a null texture.
  harness.logs(() => frames.addSpriteFrames("images/sheet_v0.plist", 5));
  assert.eq(frames.getSpriteFrame("old_a.png"), null);
  frames.addSpriteFrames("images/sheet_v0.plist", null);
  assert.eq(frames.getSpriteFrame("old_a.png").getTexture(), null);
  const msg = "js_cocos2dx_SpriteFrameCache_addSpriteFramesWithFile : wrong number of arguments";
  for (const args of [["images/sheet_v0.plist", true], [], ["a", "b", "c"]]) assert.throws(() => frames.addSpriteFrames(...args), msg);
  assert.throws(() => frames.addSpriteFrames("images/sheet_v0.plist", {}), "Invalid Native Object");
  // A missing sheet adds nothing.
  harness.logs(() => frames.addSpriteFrames("images/none.plist"));
  frames.removeSpriteFrames();
});

test("sheets from text, removal by texture and unused frames", () => {
  const t = textures.addImage("images/quad.png");
  const plist = `<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>
    <key>q1</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict>
    <key>q2</key><dict><key>frame</key><string>{{2,2},{2,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
    <key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>`;
  frames.addSpriteFramesWithFileContent(plist, t);
  assert.eq(frames.getSpriteFrame("q2").getRect(), rect(2, 2, 2, 2));
  assert.ok(frames.getSpriteFrame("q1").getTexture() === t);
  frames.removeSpriteFramesFromFileContent(plist);
  assert.eq(frames.getSpriteFrame("q1"), null);
  frames.addSpriteFramesWithFileContent(plist, t);
  frames.removeSpriteFramesFromTexture(t);
  assert.eq(frames.getSpriteFrame("q2"), null);
  frames.addSpriteFramesWithFileContent(plist, null);
  frames.removeSpriteFramesFromTexture(null);
  assert.eq(frames.getSpriteFrame("q2"), null);
  // Unused frames: those only the cache holds.
  frames.addSpriteFramesWithFileContent(plist, t);
  let held = frames.getSpriteFrame("q1");
  harness.gc();
  frames.removeUnusedSpriteFrames();
  assert.ok(frames.getSpriteFrame("q1") === held);
  assert.eq(frames.getSpriteFrame("q2"), null);
  assert.throws(() => frames.addSpriteFramesWithFileContent(plist, 5),
                "js_cocos2dx_SpriteFrameCache_addSpriteFramesWithFileContent : Error processing arguments");
  assert.throws(() => frames.addSpriteFrame(5, "x"), "js_cocos2dx_SpriteFrameCache_addSpriteFrame : Error processing arguments");
  frames.addSpriteFrame(held, "again");
  assert.ok(frames.getSpriteFrame("again") === held);
  frames.removeSpriteFrames();
});

test("reloadTexture: only for a loaded sheet", () => {
  assert.eq(frames.reloadTexture("images/sheet.plist"), false);
  frames.addSpriteFrames("images/sheet.plist");
  assert.eq(frames.reloadTexture("images/sheet.plist"), true);
  assert.ok(frames.getSpriteFrame("a.png") !== null);
  frames.removeSpriteFrames();
});

test("destroyInstance: getInstance then wraps the engine's new cache", () => {
  frames.addSpriteFrame(cc.SpriteFrame.create("images/sheet.png", rect(0, 0, 1, 1)), "kept");
  cc.SpriteFrameCache.destroyInstance();
  const fresh = cc.SpriteFrameCache.getInstance();
  assert.ok(fresh !== frames && fresh === cc.SpriteFrameCache.getInstance());
  assert.eq(fresh.getSpriteFrame("kept"), null);
  // The old cache lives on while its script object does.
  assert.ok(frames.getSpriteFrame("kept") instanceof cc.SpriteFrame);
  const s = new cc.Sprite();
  assert.eq(s.initWithSpriteFrameName("kept"), false);
});
