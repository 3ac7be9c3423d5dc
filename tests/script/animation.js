// Frame animation: animation frames, animations, the animation cache (shared
// and separate, property lists of formats 1 and 2 over a loaded sprite
// sheet) and Animate showing frames on a sprite through real frames.

const sheet = cc.SpriteFrameCache.getInstance();
const textures = cc.Director.getInstance().getTextureCache();
const step = actionFrames.step;
sheet.addSpriteFrames("images/sheet.plist");
const A = sheet.getSpriteFrame("a.png");
const B = sheet.getSpriteFrame("b.png");
const C = sheet.getSpriteFrame("c.png");

const frame = (sf, units = 1, info = null) => cc.AnimationFrame.create(sf, units, info);
// A sprite on a fresh stage showing a frame of its own.
function sprite() {
  const s = new cc.Sprite();
  s.initWithFile("images/quad.png");
  actionFrames.stage(s);
  return s;
}
// The sheet name of the frame a sprite shows ("-" for none of them).
const shown = (s) => [["a", A], ["b", B], ["c", C]].find(([, f]) => s.isFrameDisplayed(f))?.[0] ?? "-";

// --- cc.AnimationFrame ---------------------------------------------------------------

test("an animation frame: sprite frame, delay units and user info", () => {
  const f = frame(A, 2.5, { name: "hit", power: 3 });
  assert.ok(f instanceof cc.AnimationFrame);
  assert.ok(f.getSpriteFrame() === A);
  assert.eq(f.getDelayUnits(), 2.5);
  const info = f.getUserInfo();
  assert.eq([info.name, info.power], ["hit", 3]);
  f.setUserInfo(null);
  assert.eq(Object.keys(f.getUserInfo()).length, 0);
  f.setUserInfo({ level: "two" });
  assert.eq(f.getUserInfo().level, "two");
  f.setDelayUnits(0.1);
  assert.eq(f.getDelayUnits(), Math.fround(0.1));
  f.setSpriteFrame(B);
  assert.ok(f.getSpriteFrame() === B);
  f.setSpriteFrame(null);
  assert.eq(f.getSpriteFrame(), null);
  assert.eq(frame(null, 1).getSpriteFrame(), null);
});

test("an animation frame: clone, new + init, messages", () => {
  const f = frame(A, 3, { k: 1 });
  const copy = f.clone();
  assert.ok(copy instanceof cc.AnimationFrame && copy !== f);
  assert.eq([copy.getDelayUnits(), copy.getUserInfo().k], [3, 1]);
  assert.ok(copy.getSpriteFrame() === A);
  copy.setDelayUnits(9);
  assert.eq(f.getDelayUnits(), 3);
  const n = new cc.AnimationFrame();
  assert.eq([n.getSpriteFrame(), n.getDelayUnits()], [null, 0]);
  assert.eq(n.initWithSpriteFrame(C, 4, undefined), true);
  assert.eq([n.getSpriteFrame() === C, n.getDelayUnits()], [true, 4]);
  assert.throws(() => f.getUserInfo(1), "js_cocos2dx_AnimationFrame_getUserInfo : wrong number of arguments");
  assert.throws(() => f.setUserInfo(5), "js_cocos2dx_AnimationFrame_setUserInfo : Error processing arguments");
  assert.throws(() => f.setDelayUnits(), "js_cocos2dx_AnimationFrame_setDelayUnits : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => cc.AnimationFrame.create(A, 1), "js_cocos2dx_AnimationFrame_create : wrong number of arguments");
  assert.throws(() => cc.AnimationFrame.create(A, NaN, null), "js_cocos2dx_AnimationFrame_create : Error processing arguments");
  assert.throws(() => cc.AnimationFrame.create({}, 1, null), "Invalid Native Object");
  assert.throws(() => cc.AnimationFrame.prototype.getDelayUnits.call({}),
    "js_cocos2dx_AnimationFrame_getDelayUnits : Invalid Native Object");
  assert.eq(cc.AnimationFrame.create.length, 3);
});

// --- cc.Animation ----------------------------------------------------------------------

test("createWithAnimationFrames: empty, with one loop, with loops; other forms fail", () => {
  const empty = cc.Animation.createWithAnimationFrames();
  assert.ok(empty instanceof cc.Animation);
  assert.eq([empty.getFrames().length, empty.getLoops(), empty.getDelayPerUnit(), empty.getDuration()], [0, 1, 0, 0]);
  const f1 = frame(A), f2 = frame(B, 3);
  const two = cc.Animation.createWithAnimationFrames([f1, f2], 0.1);
  assert.eq(two.getFrames().length, 2);
  assert.ok(two.getFrames()[0] === f1 && two.getFrames()[1] === f2);
  assert.eq([two.getLoops(), two.getTotalDelayUnits()], [1, 4]);
  assert.eq(two.getDelayPerUnit(), Math.fround(0.1));
  assert.eq(two.getDuration(), Math.fround(Math.fround(0.1) * 4));
  assert.eq(cc.Animation.createWithAnimationFrames([f1], 0.1, 3).getLoops(), 3);
  const msg = "js_cocos2dx_Animation_create : wrong number of arguments";
  for (const args of [[f1, 0.1], [[f1]], [[f1], NaN], [[f1], 0.1, NaN], [[f1], 0.1, 1, 1]]) {
    const r = harness.call(() => cc.Animation.createWithAnimationFrames(...args));
    assert.eq([r.status, r.message], ["threw", msg]);
  }
  assert.eq(cc.Animation.createWithAnimationFrames.length, 0);
});

test("createWithSpriteFrames and initWithSpriteFrames: defaults delay 0 and loops 1", () => {
  const anim = cc.Animation.createWithSpriteFrames([A, {}, B]);
  assert.eq(anim.getFrames().length, 2, "elements without a native are skipped");
  assert.eq([anim.getDelayPerUnit(), anim.getLoops(), anim.getTotalDelayUnits()], [0, 1, 2]);
  assert.ok(anim.getFrames()[1].getSpriteFrame() === B);
  assert.eq(anim.getFrames()[0].getDelayUnits(), 1);
  const timed = cc.Animation.createWithSpriteFrames([A, B, C], 0.5, 4);
  assert.eq([timed.getDelayPerUnit(), timed.getLoops(), timed.getDuration()], [0.5, 4, 1.5]);
  assert.throws(() => cc.Animation.createWithSpriteFrames(A), "js_cocos2dx_Animation_createWithSpriteFrames : Error processing arguments");
  assert.throws(() => cc.Animation.createWithSpriteFrames(), "js_cocos2dx_Animation_createWithSpriteFrames : wrong number of arguments");
  assert.eq(cc.Animation.createWithSpriteFrames.length, 1);
  const n = new cc.Animation();
  assert.eq(n.initWithSpriteFrames([C, C], 0.25), true);
  assert.eq([n.getFrames().length, n.getDuration(), n.getLoops()], [2, 0.5, 1]);
  assert.eq(n.initWithSpriteFrames([A]), true);
  assert.eq([n.getFrames().length, n.getDelayPerUnit()], [1, 0], "init starts over");
  assert.throws(() => n.initWithSpriteFrames(), "js_cocos2dx_Animation_initWithSpriteFrames : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => n.initWithSpriteFrames([A], "x"), "js_cocos2dx_Animation_initWithSpriteFrames : Error processing arguments");
});

test("loops, delay, restore flag and their conversions", () => {
  const anim = new cc.Animation();
  assert.eq([anim.getLoops(), anim.getRestoreOriginalFrame(), anim.getFrames().length], [1, false, 0]);
  anim.setLoops(4294967295);
  assert.eq(anim.getLoops(), 4294967295);
  assert.throws(() => anim.setLoops(NaN), "js_cocos2dx_Animation_setLoops : Error processing arguments");
  assert.eq(anim.getLoops(), 4294967295);
  anim.setRestoreOriginalFrame("yes");
  assert.eq(anim.getRestoreOriginalFrame(), true);
  anim.setRestoreOriginalFrame(0);
  assert.eq(anim.getRestoreOriginalFrame(), false);
  anim.setDelayPerUnit("0.25");
  assert.eq(anim.getDelayPerUnit(), 0.25);
  assert.throws(() => anim.getLoops(1), "js_cocos2dx_Animation_getLoops : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => anim.setFrames(A), "js_cocos2dx_Animation_setFrames : Error processing arguments");
  assert.throws(() => cc.Animation.prototype.getDuration.call({}), "js_cocos2dx_Animation_getDuration : Invalid Native Object");
});

test("frames added one by one, replaced, and the totals follow them", () => {
  const anim = cc.Animation.createWithSpriteFrames([A], 0.5);
  anim.addSpriteFrame(B);
  anim.addSpriteFrameWithTexture(textures.addImage("images/sheet.png"), { x: 0, y: 16, width: 8, height: 8 });
  anim.addSpriteFrameWithFile("images/quad.png");
  const frames = anim.getFrames();
  assert.eq(frames.length, 4);
  assert.ok(frames[1].getSpriteFrame() === B);
  assert.eq(frames[2].getSpriteFrame().getRect(), { x: 0, y: 16, width: 8, height: 8 });
  const quad = textures.addImage("images/quad.png");
  assert.ok(frames[3].getSpriteFrame().getTexture() === quad);
  assert.eq(frames[3].getSpriteFrame().getRect(), { x: 0, y: 0, ...quad.getContentSize() });
  assert.eq([anim.getTotalDelayUnits(), anim.getDuration()], [4, 2]);
  // A missing file or a null texture is logged and adds nothing.
  assert.ok(harness.logs(() => anim.addSpriteFrameWithFile("images/none.png")).length > 0);
  anim.addSpriteFrameWithTexture(null, { x: 0, y: 0, width: 1, height: 1 });
  assert.eq(anim.getFrames().length, 4);
  // Delay units changed later count.
  frames[0].setDelayUnits(3);
  assert.eq(anim.getTotalDelayUnits(), 6);
  anim.setFrames([frame(C, 2), 5, frame(A, 0.5)]);
  assert.eq([anim.getFrames().length, anim.getTotalDelayUnits()], [2, 2.5]);
  assert.eq(anim.init(), true);
  assert.eq([anim.getFrames().length, anim.getDuration()], [0, 0]);
  assert.eq(anim.initWithAnimationFrames([frame(A, 2)], 0.5, 2), true);
  assert.eq([anim.getDuration(), anim.getLoops()], [1, 2]);
  assert.throws(() => anim.initWithAnimationFrames([frame(A)], 0.5),
    "js_cocos2dx_Animation_initWithAnimationFrames : wrong number of arguments: 2, was expecting 3");
});

test("clone copies the frames; retain and release do nothing", () => {
  const anim = cc.Animation.createWithAnimationFrames([frame(A, 2, { tag: "x" }), frame(B)], 0.25, 3);
  anim.setRestoreOriginalFrame(true);
  const copy = anim.clone();
  assert.ok(copy instanceof cc.Animation && copy !== anim);
  assert.eq([copy.getLoops(), copy.getDelayPerUnit(), copy.getRestoreOriginalFrame(), copy.getTotalDelayUnits()], [3, 0.25, true, 3]);
  assert.ok(copy.getFrames()[0] !== anim.getFrames()[0]);
  assert.eq(copy.getFrames()[0].getUserInfo().tag, "x");
  copy.getFrames()[0].setDelayUnits(10);
  assert.eq(anim.getTotalDelayUnits(), 3);
  assert.eq([anim.retain(), anim.release()], [undefined, undefined]);
  assert.eq([cc.Animation.prototype.retain.length, cc.Animation.prototype.release.length], [0, 0]);
});

// --- cc.AnimationCache -------------------------------------------------------------------

test("the shared cache and separate caches", () => {
  const shared = cc.AnimationCache.getInstance();
  assert.ok(shared === cc.AnimationCache.getInstance());
  assert.ok(shared instanceof cc.AnimationCache);
  assert.throws(() => cc.AnimationCache.getInstance(1), "js_cocos2dx_AnimationCache_getInstance : wrong number of arguments");
  const own = new cc.AnimationCache();
  assert.ok(own !== shared);
  assert.eq(own.init(), true);
  const anim = cc.Animation.createWithSpriteFrames([A]);
  own.addAnimation(anim, "mine");
  assert.ok(own.getAnimation("mine") === anim);
  assert.eq(shared.getAnimation("mine"), null);
  own.removeAnimation("mine");
  assert.eq(own.getAnimation("mine"), null);
});

test("named animations: add, replace, look up (names are strings), remove", () => {
  const cache = new cc.AnimationCache();
  const one = cc.Animation.createWithSpriteFrames([A]);
  const two = cc.Animation.createWithSpriteFrames([B]);
  cache.addAnimation(one, "run");
  cache.addAnimation(two, 7);
  assert.ok(cache.getAnimation("run") === one);
  assert.ok(cache.getAnimation(7) === two && cache.getAnimation("7") === two);
  assert.eq(cache.getAnimation("none"), null);
  cache.addAnimation(two, "run");
  assert.ok(cache.getAnimation("run") === two);
  cache.addAnimation(null, "gone");
  assert.eq(cache.getAnimation("gone"), null);
  cache.removeAnimation("run");
  cache.removeAnimation("never there");
  assert.eq(cache.getAnimation("run"), null);
  assert.throws(() => cache.addAnimation(one, {}), "js_cocos2dx_AnimationCache_addAnimation : Error processing arguments");
  assert.throws(() => cache.getAnimation(), "js_cocos2dx_AnimationCache_getAnimation : wrong number of arguments: 0, was expecting 1");
  // A cached animation outlives its script objects.
  cache.addAnimation(cc.Animation.createWithSpriteFrames([C, C, C]), "kept");
  harness.gc();
  assert.eq(cache.getAnimation("kept").getFrames().length, 3);
});

test("format 1: frame names of the loaded sheet, one unit each", () => {
  const cache = new cc.AnimationCache();
  const logs = harness.logs(() => cache.addAnimations("images/anims_v1.plist"));
  const walk = cache.getAnimation("walk");
  assert.ok(walk instanceof cc.Animation);
  assert.eq(walk.getFrames().map((f) => f.getSpriteFrame()), [A, B, C]);
  assert.eq([walk.getDelayPerUnit(), walk.getLoops(), walk.getTotalDelayUnits(), walk.getRestoreOriginalFrame()],
            [0.25, 1, 3, false]);
  const partial = cache.getAnimation("partial");
  assert.eq(partial.getFrames().length, 1, "unknown frame names are skipped");
  assert.eq(cache.getAnimation("missing"), null, "no frame at all: not added");
  assert.ok(logs.some((l) => l.includes("nothing.png")));
});

test("format 2: sprite sheets loaded by the list, frames with units and notifications", () => {
  const cache = new cc.AnimationCache();
  sheet.removeSpriteFramesFromFile("images/sheet.plist");
  assert.eq(sheet.getSpriteFrame("a.png"), null);
  cache.addAnimations("images/anims_v2.plist");
  assert.ok(sheet.getSpriteFrame("a.png") instanceof cc.SpriteFrame, "the list loaded its sheet");
  const hop = cache.getAnimation("hop");
  const fr = hop.getFrames();
  assert.eq(fr.map((f) => f.getDelayUnits()), [1, 2, 1]);
  assert.eq(fr.map((f) => f.getSpriteFrame()), ["a.png", "b.png", "c.png"].map((n) => sheet.getSpriteFrame(n)));
  assert.eq([hop.getDelayPerUnit(), hop.getLoops(), hop.getRestoreOriginalFrame(), hop.getDuration()], [0.25, 2, true, 1]);
  assert.eq([fr[1].getUserInfo().name, fr[1].getUserInfo().power], ["land", 3]);
  assert.eq(Object.keys(fr[0].getUserInfo()).length, 0);
  const still = cache.getAnimation("still");
  assert.eq([still.getLoops(), still.getRestoreOriginalFrame(), still.getDuration()], [1, false, 0.5]);
  assert.eq(cache.getAnimation("ghost"), null);
});

test("dictionaries, missing files and bad lists are refused without harm", () => {
  const cache = new cc.AnimationCache();
  cache.addAnimationsWithDictionary({ animations: { blink: { frames: ["a.png", "c.png"], delay: 0.1 } } }, "x.plist");
  assert.eq(cache.getAnimation("blink").getFrames().length, 2);
  const parsed = cc.PlistParser.getInstance().parse("<plist><dict><key>properties</key><dict><key>format</key><integer>2</integer></dict>" +
      "<key>animations</key><dict><key>one</key><dict><key>frames</key><array><dict>" +
      "<key>spriteframe</key><string>b.png</string><key>delayUnits</key><real>4</real></dict></array>" +
      "<key>delayPerUnit</key><real>0.5</real></dict></dict></dict></plist>");
  cache.addAnimationsWithDictionary(parsed, "images/x.plist");
  assert.eq(cache.getAnimation("one").getDuration(), 2);
  for (const [dict, note] of [[{}, "no animations"], [{ animations: 5 }, "not a dictionary"],
                              [{ properties: { format: 7 }, animations: { z: { frames: ["a.png"] } } }, "format 7"]]) {
    const logs = harness.logs(() => cache.addAnimationsWithDictionary(dict, "bad.plist"));
    assert.ok(logs.length > 0, note);
  }
  assert.eq(cache.getAnimation("z"), null);
  assert.ok(harness.logs(() => cache.addAnimations("images/none.plist")).length > 0);
  assert.ok(harness.logs(() => cache.addAnimations("")).length > 0);
  assert.throws(() => cache.addAnimations({}), "js_cocos2dx_AnimationCache_addAnimationsWithFile : Error processing arguments");
  assert.throws(() => cache.addAnimationsWithDictionary(5, "a"),
    "js_cocos2dx_AnimationCache_addAnimationsWithDictionary : Error processing arguments");
});

test("destroyInstance: the next getInstance is a new, empty cache", () => {
  const first = cc.AnimationCache.getInstance();
  first.addAnimation(cc.Animation.createWithSpriteFrames([A]), "old");
  cc.AnimationCache.destroyInstance();
  const second = cc.AnimationCache.getInstance();
  assert.ok(second !== first);
  assert.eq(second.getAnimation("old"), null);
  assert.ok(first.getAnimation("old") instanceof cc.Animation, "the old cache lives while script holds it");
  assert.throws(() => cc.AnimationCache.destroyInstance(1), "js_cocos2dx_AnimationCache_destroyInstance : wrong number of arguments");
});

// --- cc.Animate ------------------------------------------------------------------------

test("Animate.create and its messages", () => {
  const anim = cc.Animation.createWithSpriteFrames([A, B], 0.5);
  const act = cc.Animate.create(anim);
  assert.ok(act instanceof cc.Animate && act instanceof cc.ActionInterval);
  assert.ok(act.getAnimation() === anim);
  assert.eq([act.getDuration(), act.getCurrentFrameIndex()], [1, 0]);
  assert.eq(cc.Animate.create(null), null, "a null animation is refused");
  assert.throws(() => cc.Animate.create(3), "js_cocos2dx_Animate_create : Error processing arguments");
  assert.throws(() => cc.Animate.create({}), "Invalid Native Object");
  assert.throws(() => cc.Animate.create(), "js_cocos2dx_Animate_create : wrong number of arguments");
  assert.throws(() => act.getAnimation(1), "js_cocos2dx_Animate_getAnimation : wrong number of arguments");
  assert.throws(() => act.getCurrentFrameIndex(1),
    "js_cocos2dx_Animate_getCurrentFrameIndex : wrong number of arguments: 1, was expecting 0");
  const n = new cc.Animate();
  assert.eq(n.getAnimation(), null);
  assert.eq(n.initWithAnimation(null), false);
  assert.eq(n.initWithAnimation(anim), true);
  assert.eq(n.getDuration(), 1);
  const other = cc.Animation.createWithSpriteFrames([C]);
  n.setAnimation(other);
  assert.ok(n.getAnimation() === other);
});

test("Animate shows each frame from its start, loop after loop, then restores the original", () => {
  const cache = new cc.AnimationCache();
  cache.addAnimations("images/anims_v2.plist");
  const s = sprite();
  // Units 1, 2, 1 of 0.25 s, two loops: a at 0, b at 0.25, c at 0.75 of each loop.
  const act = cc.Animate.create(cache.getAnimation("hop"));
  assert.eq(act.getDuration(), 2);
  const seen = actionFrames.trace(s, act, 9, (node) => [shown(node), act.getCurrentFrameIndex()]);
  assert.eq(seen.slice(0, 8), [["a", 0], ["b", 1], ["b", 1], ["c", 2], ["a", 0], ["b", 1], ["b", 1], ["c", 2]]);
  // The end: the action stops and, with the restore flag, the sprite shows its own frame again.
  assert.eq(seen[8][0], "-");
  assert.ok(s.getTexture() === textures.addImage("images/quad.png"));
  assert.eq(s.getNumberOfRunningActions(), 0);
});

test("without the restore flag the last frame stays; the texture rectangle follows the frames", () => {
  const s = sprite();
  const anim = cc.Animation.createWithSpriteFrames([A, B, C], 0.25);
  const rects = actionFrames.trace(s, cc.Animate.create(anim), 4, (node) => node.getTextureRect());
  assert.eq(rects, [A.getRect(), B.getRect(), C.getRect(), C.getRect()]);
  assert.ok(s.isFrameDisplayed(C));
  assert.ok(s.getTexture() === A.getTexture());
});

test("a long frame step shows the frame of its time, skipping those in between", () => {
  const s = sprite();
  const anim = cc.Animation.createWithSpriteFrames([A, B, C, A, B], 0.25);
  const act = cc.Animate.create(anim);
  s.runAction(act);
  harness.step(1, 0.25);
  harness.step(1, 0.8);
  // Starts at 0, 0.2, 0.4, 0.6, 0.8: time 0.64 shows the fourth frame.
  assert.eq([shown(s), act.getCurrentFrameIndex()], ["a", 3]);
  harness.step(1, 10);
  assert.eq([shown(s), act.getCurrentFrameIndex()], ["b", 4]);
});

test("empty animations, zero delays and plain nodes run without showing anything wrong", () => {
  // No frames: an action that shows nothing and ends.
  const s = sprite();
  const empty = cc.Animate.create(cc.Animation.createWithAnimationFrames());
  assert.ok(empty instanceof cc.Animate);
  s.runAction(empty);
  step(2);
  assert.eq([shown(s), s.getNumberOfRunningActions()], ["-", 0]);
  // No time: every frame at once, the last one stays.
  const instant = cc.Animate.create(cc.Animation.createWithSpriteFrames([A, B]));
  s.runAction(instant);
  step(2);
  assert.eq(shown(s), "b");
  // Frames of zero units only.
  const zero = cc.Animate.create(cc.Animation.createWithAnimationFrames([frame(C, 0), frame(A, 0)], 1));
  s.runAction(zero);
  step(2);
  assert.eq(shown(s), "a", "zero units");
  // A node that is no sprite is only timed.
  const node = actionFrames.stage();
  const timed = cc.Animate.create(cc.Animation.createWithSpriteFrames([A, B], 0.25));
  node.runAction(timed);
  step(3);
  assert.eq([node.getNumberOfRunningActions(), timed.getCurrentFrameIndex()], [0, 1]);
  // No animation at all (new without init).
  const bare = new cc.Animate();
  node.runAction(bare);
  step(2);
  assert.eq(node.getNumberOfRunningActions(), 0, "no animation");
  assert.eq([bare.clone(), bare.reverse()], [null, null]);
});

test("frames changed while an Animate runs never reach past its frames", () => {
  const s = sprite();
  const anim = cc.Animation.createWithSpriteFrames([A, B], 0.25);
  const act = cc.Animate.create(anim);
  s.runAction(act);
  step(1);
  anim.setFrames([frame(C)]);
  step(1);
  anim.addSpriteFrame(B);
  anim.addSpriteFrame(A);
  step(2);
  act.setAnimation(null);
  step(2);
  assert.eq(s.getNumberOfRunningActions(), 0);
});

test("reverse plays the frames backwards; clone plays them again", () => {
  const anim = cc.Animation.createWithSpriteFrames([A, B, C], 0.25, 1);
  anim.setRestoreOriginalFrame(false);
  const act = cc.Animate.create(anim);
  const back = act.reverse();
  assert.ok(back instanceof cc.Animate && back.getAnimation() !== anim);
  assert.eq(back.getDuration(), 0.75);
  assert.eq(actionFrames.trace(sprite(), back, 3, shown), ["c", "b", "a"]);
  const copy = act.clone();
  assert.ok(copy.getAnimation() !== anim);
  assert.eq(actionFrames.trace(sprite(), copy, 3, shown), ["a", "b", "c"]);
});

test("a frame with user info sends the frame-displayed event each time it is shown", () => {
  const cache = new cc.AnimationCache();
  cache.addAnimations("images/anims_v2.plist");
  const dispatcher = cc.Director.getInstance().getEventDispatcher();
  const events = [];
  // The listener keeps the events: they outlive their dispatch.
  const listener = dispatcher.addCustomListener("CCAnimationFrameDisplayedNotification", (e) => events.push(e));
  try {
    const s = sprite();
    s.runAction(cc.Animate.create(cache.getAnimation("hop")));
    step(3);
    assert.eq(events.length, 1, "b shown once in the first loop");
    step(6);
    assert.eq(events.length, 2, "and once in the second");
    s.runAction(cc.Animate.create(cc.Animation.createWithSpriteFrames([A, B], 0.25)));
    step(3);
    assert.eq(events.length, 2, "frames without user info send nothing");
    harness.gc();
    assert.eq(events.map((e) => e.getEventName()), ["CCAnimationFrameDisplayedNotification", "CCAnimationFrameDisplayedNotification"]);
  } finally {
    dispatcher.removeListener(listener);
  }
});

test("an eased Animate and an eased move together", () => {
  const s = sprite();
  const anim = cc.Animation.createWithSpriteFrames([A, B, C, A], 0.25);
  const both = cc.Spawn.create(cc.EaseSineIn.create(cc.Animate.create(anim)), cc.EaseSineOut.create(testActions.moveBy(1, 100, 0)));
  const seen = actionFrames.trace(s, both, 5, (n) => [shown(n), Math.round(n.getPositionX() * 100) / 100]);
  // Sine-in time: 0, 0.076, 0.293, 0.617, 1 -> frames 0, 0, 1, 2, 3.
  assert.eq(seen.map((x) => x[0]), ["a", "a", "b", "c", "a"]);
  assert.near(seen.map((x) => x[1]), [0, 38.27, 70.71, 92.39, 100], 0.01);
});

test("a sprite shows a frame of a cached animation by name", () => {
  const shared = cc.AnimationCache.getInstance();
  shared.addAnimation(cc.Animation.createWithSpriteFrames([A, B, C]), "abc");
  const s = sprite();
  s.setDisplayFrameWithAnimationName("abc", 1);
  assert.eq(shown(s), "b");
  s.setDisplayFrameWithAnimationName("abc", 2);
  assert.eq(shown(s), "c");
  for (const [name, index] of [["abc", 3], ["abc", -1], ["nope", 0]]) {
    assert.ok(harness.logs(() => s.setDisplayFrameWithAnimationName(name, index)).length > 0);
    assert.eq(shown(s), "c");
  }
  shared.removeAnimation("abc");
});
