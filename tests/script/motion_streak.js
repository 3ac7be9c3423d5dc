// cc.MotionStreak: the trail follows its position over frames, fades over its
// time, draws as a strip with its stroke, colour and texture; reset clears it.

const director = cc.Director.getInstance();
const textures = director.getTextureCache();
const WHITE = { r: 255, g: 255, b: 255 };

function stage(node) {
  const scene = new cc.Scene();
  scene.addChild(node);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1, 0);
}

// Moves the streak's head along `points`, one frame of `dt` each.
function trace(streak, points, dt) {
  for (const [x, y] of points) {
    streak.setPosition(x, y);
    harness.step(1, dt);
  }
}

test("create forms", () => {
  const bare = cc.MotionStreak.create(0.5, 3, 16, WHITE, null);
  assert.eq(bare._className, "MotionStreak");
  assert.eq(bare.getTexture(), null);
  const t = textures.addImage("images/quad.png");
  assert.eq(cc.MotionStreak.create(0.5, 3, 16, WHITE, t).getTexture(), t);
  assert.eq(cc.MotionStreak.create(0.5, 3, 16, WHITE, "images/quad.png").getTexture(), t);
  let seven;
  const logs = harness.logs(() => { seven = cc.MotionStreak.create(0.5, 3, 16, WHITE, 7); });
  assert.eq(seven.getTexture(), null);
  assert.ok(logs.some((l) => l.includes("\"7\"")));
  assert.eq(bare.getStroke(), 16);
  assert.eq(bare.isFastMode(), true);
  assert.eq(bare.isStartingPositionInitialized(), false);
  assert.eq(typeof cc.MotionStreak.extend, "function");
});

for (const [name, call, message] of [
  ["NaN fade", () => cc.MotionStreak.create(NaN, 3, 16, WHITE, null), "js_cocos2dx_MotionStreak_create : wrong number of arguments"],
  ["four arguments", () => cc.MotionStreak.create(0.5, 3, 16, WHITE), "js_cocos2dx_MotionStreak_create : wrong number of arguments"],
  ["bare texture object", () => cc.MotionStreak.create(0.5, 3, 16, WHITE, {}), "Invalid Native Object"],
  ["setStroke NaN", () => new cc.MotionStreak().setStroke(NaN), "js_cocos2dx_MotionStreak_setStroke : Error processing arguments"],
  ["initWithFade count", () => new cc.MotionStreak().initWithFade(1, 2), "js_cocos2dx_MotionStreak_initWithFade : wrong number of arguments"],
]) {
  test(`refused: ${name}`, () => assert.throws(call, message));
}

test("a fade of zero is refused by the engine", () => {
  assert.eq(cc.MotionStreak.create(0, 3, 16, WHITE, null), null);
});

test("follows its positions and draws a strip of its stroke", () => {
  const streak = cc.MotionStreak.create(1, 1, 10, { r: 300, g: 0, b: 0 }, textures.addImage("images/quad.png"));
  stage(streak);
  trace(streak, [[0, 0], [20, 0], [40, 0], [40, 0]], 0.1);
  const quads = renderProbe.quads();
  assert.eq(quads.length, 2);  // the last position added no point
  assert.near([quads[0].bl, quads[0].tl, quads[1].tr], [[0, -5], [0, 5], [40, 5]], 1e-3);
  assert.eq(quads[0].color.slice(0, 3), [44, 0, 0]);
  assert.eq(streak.getPosition(), { x: 40, y: 0 });
});

test("points fade over the fade time and go", () => {
  const streak = cc.MotionStreak.create(0.5, 1, 4, WHITE, textures.addImage("images/quad.png"));
  stage(streak);
  trace(streak, [[0, 0], [10, 0]], 0.1);
  const alpha = renderProbe.quads()[0].color[3];
  assert.ok(alpha < 255 && alpha > 150, String(alpha));
  harness.step(6, 0.1);
  assert.eq(renderProbe.quads().length, 0);
});

test("reset clears the trail; tint changes its colour", () => {
  const streak = cc.MotionStreak.create(2, 1, 4, WHITE, textures.addImage("images/quad.png"));
  stage(streak);
  trace(streak, [[0, 0], [10, 0], [20, 0]], 0.1);
  assert.eq(renderProbe.quads().length, 2);
  streak.tintWithColor({ r: 0, g: 255, b: 0 });
  harness.step(1, 0);
  assert.eq(renderProbe.quads()[0].color.slice(0, 3), [0, 255, 0]);
  streak.reset();
  harness.step(1, 0);
  assert.eq(renderProbe.quads().length, 0);
});

test("a script subclass's inherited ctor binds a fresh native", () => {
  const Trail = cc.MotionStreak.extend({ ctor() { this._super(); } });
  const t = new Trail();
  assert.eq(t.initWithFade(1, 2, 3, WHITE, null), true);
  assert.eq(t.getStroke(), 3);
  t.setBlendFunc({ src: 1, dst: 1 });
  assert.eq(t.getBlendFunc(), { src: 1, dst: 1 });
});
