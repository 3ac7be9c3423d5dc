// Memory that natives make after their wrapper (a text texture made when the
// text changes, recorded vertices, particle arrays grown) is told to the
// collector as it is made and taken back when it goes, so objects dropped
// without any garbageCollect() still start collections.
// harness.nativeMemory(): {engine, counted, collections}.
require("spine_files.js");
require("big_rigs.js");
const director = cc.Director.getInstance();
director.runWithScene(new cc.Scene());

// Draws `node` in the running scene for a frame (a label renders its text
// texture when it is drawn) and takes it out again.
function drawn(node) {
  director.getRunningScene().addChild(node);
  harness.step(1);
  node.removeFromParent();
  return node;
}

// A full collection, then a frame: the autorelease pool lets go of what
// the collected wrappers made.
function collect() {
  harness.gc();
  harness.step(1);
}

images3d.png("memory_heights.png", 33, 33, (x, y) => [(x * 5 + y * 3) % 256, 0, 0, 255]);
images3d.png("memory_image.png", 64, 64, (x, y) => [x, y, 0, 255]);
harness.writeFile("memory_particles.json", JSON.stringify({
  quota: 5000, defaultWidth: 1, defaultHeight: 1,
  emitters: [{ type: "point", rate: 1000000, velocity: 1, direction: [0, 1, 0] }],
}));
const BIG_SKELETON = bigRigs.skeleton(100);
const BIG_ARMATURE = bigRigs.armature("memory_armature", 80);
// Images the texture cache keeps (counted as the game's) are loaded before
// the cases measure.
cc.SpriteFrameCache.getInstance().addSpriteFrames("images/sheet.plist");
for (const path of ["images/quad.png", "fonts/tiny.png", "parts.png"]) director.getTextureCache().addImage(path);

// A node moved over `frames` frames in the running scene, then taken out.
function moved(node, frames) {
  director.getRunningScene().addChild(node);
  for (let i = 0; i < frames; i++) {
    node.setPosition(i * 10, i * 5);
    harness.step(1);
  }
  node.removeFromParent();
  return node;
}

const makers = [
  ["a label's text texture made after the label", () => {
    const label = cc.LabelTTF.create("", "Arial", 64);
    label.setString("a long line of text ".repeat(10));
    return drawn(label);
  }, 64 * 1024],
  ["a draw node's dots recorded after it was made", () => {
    const node = new cc.DrawNode();
    for (let i = 0; i < 2000; i++) node.drawDot({ x: i % 100, y: i % 70 }, 2, { r: 255, g: 0, b: 0, a: 255 });
    return node;
  }, 2000 * 16],
  ["a particle system's arrays grown after it was made", () => {
    const system = new cc.ParticleSystem();
    system.setTotalParticles(5000);
    return system;
  }, 5000 * 32],
  ["a terrain's heights and the chunks it drew", () => {
    const terrain = jsb.Terrain.create({ heightMap: "memory_heights.png", alphaMap: "", detailMap: [],
                                        chunkSize: { width: 8, height: 8 }, mapHeight: 10, mapScale: 1 });
    terrain.setIsEnableFrustumCull(false);
    return drawn(terrain);
  }, 33 * 33 * (4 + 8 * 4)],
  ["particle data's arrays", () => {
    const data = new cc.ParticleData();
    data.init(5000);
    return data;
  }, 5000 * 16],
  ["a 3D particle system's pool filled to its quota", () => {
    const system = jsb.PUParticleSystem3D.create("memory_particles.json");
    system.startParticleSystem();
    system.forceUpdate(1 / 60);
    return system;
  }, 5000 * 48],
  ["a motion streak's points and quads", () =>
    moved(cc.MotionStreak.create(2, 1, 8, { r: 255, g: 255, b: 255 }, "images/quad.png"), 30), 29 * 96],
  ["a bitmap-font label's font description and letters", () => drawn(cc.LabelBMFont.create("ABC", "fonts/tiny.fnt")),
    3 * 96 + 3 * 28 + 4 * 40],
  ["an animation's frames and its Animate's times", () => {
    const cache = cc.SpriteFrameCache.getInstance();
    const frames = [];
    for (let i = 0; i < 8; i++) frames.push(cache.getSpriteFrame("abc"[i % 3] + ".png"));
    const animate = cc.Animate.create(cc.Animation.createWithSpriteFrames(frames, 0.1));
    const sprite = new cc.Sprite();
    sprite.initWithSpriteFrame(frames[0]);
    director.getRunningScene().addChild(sprite);
    sprite.runAction(animate);
    harness.step(1);
    sprite.stopAllActions();
    sprite.removeFromParent();
    return animate;
  }, 8 * 64 + 8 * 4],
  ["a grid's vertices", () => {
    const grid = new cc.Grid3D();
    grid.initWithSize({ width: 40, height: 40 });
    return grid;
  }, 41 * 41 * 32],
  ["a spline's points", () => {
    const points = [];
    for (let i = 0; i < 1000; i++) points.push({ x: i, y: i % 7 });
    return cc.CardinalSplineTo.create(1, points, 0.5);
  }, 1000 * 8],
  ["an image's pixels", () => {
    const image = new cc.Image();
    image.initWithImageFile("memory_image.png");
    return image;
  }, 64 * 64 * 4],
  // (each bone's and slot's record and pose, each key of 2 animations)
  ["a skeleton's data, atlas, bones and slots", () => new sp.SkeletonAnimation(...BIG_SKELETON), 100 * 600],
  // (each bone node with its tween, display manager and skin; the bones',
  // displays' and frames' records, which the armature keeps after the file
  // is removed)
  ["an armature's data and bones", () => {
    const manager = ccs.ArmatureDataManager.getInstance();
    manager.addArmatureFileInfo(BIG_ARMATURE);
    const armature = ccs.Armature.create("memory_armature");
    manager.removeArmatureFileInfo(BIG_ARMATURE);
    return armature;
  }, 80 * 3000],
  // (each body, circle and its share of the space's tree; the space's
  // contact buffers as it steps)
  ["a Chipmunk space, its bodies and shapes", () => {
    const space = bigRigs.space(300);
    space.step(1 / 60);
    return space;
  }, 300 * 1200 + 32 * 1024],
];

for (const [name, make, least] of makers) {
  test(`${name}: counted as made, taken back when it goes`, () => {
    collect();
    const before = harness.nativeMemory();
    let made = make();
    const held = harness.nativeMemory();
    const grown = held.engine - before.engine;
    assert.ok(grown >= least, `the engine counted ${grown} bytes`);
    assert.ok(held.counted - before.counted >= grown, `the collector was told ${held.counted - before.counted} of ${grown}`);
    made = null;
    collect();
    const after = harness.nativeMemory();
    assert.eq(after.engine, before.engine);
    assert.eq(after.counted, before.counted);
  });
}

test("a text texture changed while the label is kept is counted at its new size", () => {
  const label = cc.LabelTTF.create("short", "Arial", 32);
  director.getRunningScene().addChild(label);
  harness.step(1);
  const small = harness.nativeMemory();
  label.setString("a much longer line of text than the first ".repeat(4));
  harness.step(1);
  const large = harness.nativeMemory();
  assert.ok(large.engine > small.engine && large.counted - small.counted === large.engine - small.engine);
  label.setString("short");
  harness.step(1);
  const again = harness.nativeMemory();
  label.removeFromParent();
  assert.ok(again.engine < large.engine && again.counted - small.counted === again.engine - small.engine);
});

test("natives dropped every frame, their memory made after their wrappers, are collected without asking", () => {
  collect();
  const base = harness.liveRefs();
  const before = harness.nativeMemory();
  // 40 frames, each dropping a particle system grown to 20,000 particles
  // (MBs each) and a draw node of dots.
  let made = 0;
  for (let frame = 0; frame < 40; frame++) {
    const was = harness.nativeMemory().engine;
    const system = new cc.ParticleSystem();
    system.setTotalParticles(20000);
    made += harness.nativeMemory().engine - was;
    const node = new cc.DrawNode();
    for (let i = 0; i < 200; i++) node.drawDot({ x: i, y: i }, 2, { r: 0, g: 0, b: 255, a: 255 });
    harness.step(1);
  }
  harness.step(20);  // a collection under way goes on a slice a frame
  const after = harness.nativeMemory();
  assert.ok(after.collections > before.collections, "no collection ran");
  const kept = harness.liveRefs() - base;
  assert.ok(kept < 40, `${kept} objects of 80 are still alive`);
  const held = after.engine - before.engine;
  assert.ok(held < made / 2, `${held} bytes of ${made} still held`);
});

test("sprites running a sheet's Animate, each removed by its action, are collected without asking", () => {
  // The second collection finds what the first left to free gone.
  collect();
  collect();
  const before = harness.nativeMemory();
  const children = director.getRunningScene().getChildrenCount();
  const cache = cc.SpriteFrameCache.getInstance();
  const frames = [];
  for (let i = 0; i < 8; i++) frames.push(cache.getSpriteFrame("abc"[i % 3] + ".png"));
  // 400 a frame for 50 frames: 20,000 sprites, 60 MB with what their
  // animations and actions hold. Each is gone after 0.2 s.
  for (let frame = 0; frame < 50; frame++) {
    for (let i = 0; i < 400; i++) {
      const sprite = new cc.Sprite();
      sprite.initWithSpriteFrame(frames[0]);
      director.getRunningScene().addChild(sprite);
      const animation = cc.Animation.createWithSpriteFrames(frames, 0.2 / 8);
      sprite.runAction(cc.Sequence.create(cc.Animate.create(animation), cc.RemoveSelf.create()));
    }
    harness.step(1);
  }
  harness.step(30);
  assert.ok(harness.nativeMemory().collections > before.collections, "no collection ran");
  assert.eq(director.getRunningScene().getChildrenCount(), children);
});

test("what wrappers are estimated to hold starts the host's collections as the engine's memory does", () => {
  collect();
  const before = harness.nativeMemory();
  // 30 frames of 1,500 dropped nodes: 45 MB of estimates, no engine memory.
  for (let frame = 0; frame < 30; frame++) {
    for (let i = 0; i < 1500; i++) new cc.Node();
    harness.step(1);
  }
  harness.step(20);
  const after = harness.nativeMemory();
  assert.ok(after.started > before.started, "the host started no collection");
});

test("dropped Chipmunk spaces are freed a few a frame, all of them in the end", () => {
  collect();
  let spaces = [];
  for (let i = 0; i < 8; i++) spaces.push(bigRigs.space(300));
  const before = cpTest.freed();
  spaces = null;
  harness.gc();
  // Each space is itself, its 300 bodies and 301 shapes.
  const perSpace = 602;
  const counts = [cpTest.freed() - before];
  while (counts.reduce((a, b) => a + b) < 8 * perSpace && counts.length < 20) {
    const was = cpTest.freed();
    harness.step(1);
    counts.push(cpTest.freed() - was);
  }
  assert.eq(counts.reduce((a, b) => a + b), 8 * perSpace, `freed ${counts}`);
  // At most 2,048 members a frame, and at least one space.
  for (const count of counts) assert.ok(count <= 4 * perSpace, `freed ${counts}`);
  assert.ok(counts.length >= 3, `freed ${counts}`);
});
