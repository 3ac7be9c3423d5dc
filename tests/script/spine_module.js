// sp.Skeleton and sp.SkeletonAnimation: registration, function tables,
// constructor forms, factories and the messages of every native shape.
require("spine_files.js");
const GL = { ZERO: 0, ONE: 1, ONE_MINUS_SRC_COLOR: 0x301, SRC_ALPHA: 0x302, ONE_MINUS_SRC_ALPHA: 0x303, DST_COLOR: 0x306 };
const [SKEL, ATLAS] = spineFiles.write("module");

const SKELETON_TABLE = [
  ["setTimeScale", 1], ["getDebugSlotsEnabled", 0], ["setAttachment", 2], ["setBonesToSetupPose", 0],
  ["initWithData", 1], ["setDebugSlotsEnabled", 1], ["setSlotsToSetupPose", 0], ["setToSetupPose", 0],
  ["getBlendFunc", 0], ["drawSkeleton", 2], ["updateWorldTransform", 0], ["initialize", 0],
  ["setDebugBonesEnabled", 1], ["getDebugBonesEnabled", 0], ["getTimeScale", 0], ["initWithFile", 2],
  ["setBlendFunc", 1], ["setSkin", 1], ["getSkeleton", 0],
  ["findBone", 1], ["findSlot", 1], ["setDebugBones", 1], ["setDebugSolots", 1], ["getAttachment", 1],
];
const ANIMATION_TABLE = [
  ["setStartListener", 1], ["setTrackEventListener", 2], ["getState", 0], ["setTrackCompleteListener", 2],
  ["onTrackEntryEvent", 4], ["setTrackStartListener", 2], ["update", 1], ["setCompleteListener", 1],
  ["setTrackEndListener", 2], ["setEventListener", 1], ["setMix", 3], ["setEndListener", 1], ["initialize", 0],
  ["clearTracks", 0], ["clearTrack", 0], ["onAnimationStateEvent", 4], ["ctor", 0],
  ["getCurrent", 1], ["setAnimation", 3], ["addAnimation", 4],
];

test("classes: names, parents, markers and extend", () => {
  assert.eq(Object.getPrototypeOf(sp.Skeleton.prototype), cc.Node.prototype);
  assert.eq(Object.getPrototypeOf(sp.SkeletonAnimation.prototype), sp.Skeleton.prototype);
  assert.eq(sp.Skeleton.prototype._className, "SkeletonRenderer");
  assert.eq(sp.SkeletonAnimation.prototype._className, "SkeletonAnimation");
  for (const cls of [sp.Skeleton, sp.SkeletonAnimation]) {
    assert.eq(cls.prototype.__nativeObj, true);
    assert.eq(cls.prototype.__is_ref, true);
    assert.eq(typeof cls.create, "function");
  }
  assert.eq(sp.SkeletonAnimation.extend, cc.Class.extend);
  assert.eq(Object.prototype.hasOwnProperty.call(sp.Skeleton, "extend"), false);
});

for (const [cls, table] of [[sp.Skeleton, SKELETON_TABLE], [sp.SkeletonAnimation, ANIMATION_TABLE]]) {
  test(`${cls.prototype._className}: function table order and declared lengths`, () => {
    assert.eq(Object.keys(cls.prototype).filter((k) => typeof cls.prototype[k] === "function"),
              table.map((row) => row[0]));
    for (const [name, length] of table) {
      assert.eq(cls.prototype[name].length, length, name);
      const d = Object.getOwnPropertyDescriptor(cls.prototype, name);
      assert.eq([d.enumerable, d.configurable], [true, false], name);
    }
  });
}

test("constructor forms: none, files, files and scale", () => {
  for (const cls of [sp.Skeleton, sp.SkeletonAnimation]) {
    const empty = new cls();
    assert.eq(empty.getSkeleton(), null);
    assert.eq(empty.findBone("hip"), null);
    const loaded = new cls(SKEL, ATLAS);
    assert.eq(loaded.getSkeleton().boneCount, 3);
    assert.eq(loaded.findBone("hip").y, 40);
    const scaled = new cls(SKEL, ATLAS, 2);
    assert.eq(scaled.findBone("hip").y, 80);
    assert.eq(scaled.findBone("hip").data.length, 20);
  }
});

test("the constructors call _ctor with their arguments", () => {
  const seen = [];
  sp.Skeleton.prototype._ctor = function () { seen.push(Array.from(arguments)); };
  try {
    new sp.Skeleton(SKEL, ATLAS);
  } finally {
    delete sp.Skeleton.prototype._ctor;
  }
  assert.eq(seen, [[SKEL, ATLAS]]);
});

for (const [name, cls] of [["SkeletonRenderer", sp.Skeleton], ["SkeletonAnimation", sp.SkeletonAnimation]]) {
  test(`${name} constructor: counts and conversions that fit no form`, () => {
    const message = `js_cocos2dx_spine_${name}_constructor : wrong number of arguments`;
    for (const args of [[SKEL], [SKEL, ATLAS, 1, 2], [SKEL, ATLAS, NaN], [SKEL, ATLAS, "x"]]) {
      const r = assert.throws(() => new cls(...args), message);
      assert.eq(r.logs, [], "raised without a log line");
    }
  });
  test(`${name} constructor: files that cannot load raise an error naming the file`, () => {
    for (const [skel, atlas] of [["missing.json", ATLAS], [SKEL, "missing.atlas.json"]]) {
      const missing = skel === SKEL ? atlas : skel;
      assert.throws(() => new cls(skel, atlas), new RegExp(`^js_cocos2dx_spine_${name}_constructor : .*"${missing}"`));
    }
  });
  test(`${name}.create: forms, null for files that cannot load, count message`, () => {
    const node = cls.create(SKEL, ATLAS);
    assert.ok(node instanceof cls);
    assert.eq(node.findBone("hip").y, 40);
    assert.eq(cls.create(SKEL, ATLAS, 0.5).findBone("hip").y, 20);
    assert.eq(cls.create("missing.json", ATLAS), null);
    const message = `js_cocos2dx_spine_${name}_createWithFile : wrong number of arguments`;
    for (const args of [[], [SKEL], [SKEL, ATLAS, NaN], [SKEL, ATLAS, 1, 1]]) {
      const r = assert.throws(() => cls.create(...args), message);
      assert.eq(r.logs, []);
    }
  });
}

// Files that do not load: not JSON, or naming what does not exist.
const BROKEN = [
  ["not JSON", "{", undefined],
  ["a bone's unknown parent", { bones: [{ name: "a", parent: "nobody" }] }, undefined],
  ["a slot's unknown bone", { bones: [{ name: "root" }], slots: [{ name: "s", bone: "nobody" }] }, undefined],
  ["an unknown region", { bones: [{ name: "root" }], slots: [{ name: "s", bone: "root" }],
                          skins: { default: { s: { a: { region: "nowhere", width: 1, height: 1 } } } } }, undefined],
  ["an animation of an unknown bone", { animations: { a: { bones: { nobody: { rotate: [] } } } } }, undefined],
  ["an atlas that is not JSON", undefined, "[1, 2"],
  ["an atlas image that does not load", undefined, { pages: [{ image: "none.png", regions: {} }] }],
];
for (const [what, skeleton, atlas] of BROKEN) {
  test(`files that cannot load: ${what}`, () => {
    const [skel, at] = spineFiles.write("broken", skeleton, atlas);
    assert.eq(sp.SkeletonAnimation.create(skel, at), null);
    assert.throws(() => new sp.Skeleton(skel, at), /^js_cocos2dx_spine_SkeletonRenderer_constructor : cannot load/);
    const node = new sp.Skeleton(SKEL, ATLAS);
    assert.throws(() => node.initWithFile(skel, at), /^js_cocos2dx_spine_SkeletonRenderer_initWithFile : cannot load .*broken/);
    assert.eq(node.findBone("hip").y, 40, "the node keeps its skeleton");
  });
}

test("initWithFile: loads another skeleton; counts and scale", () => {
  const node = new sp.SkeletonAnimation();
  assert.eq(node.initWithFile(SKEL, ATLAS, 3), undefined);
  assert.eq(node.findBone("hip").y, 120);
  assert.ok(node.setAnimation(0, "walk", true));
  const message = "js_cocos2dx_spine_SkeletonRenderer_initWithFile : wrong number of arguments";
  for (const args of [[SKEL], [SKEL, ATLAS, NaN], [SKEL, ATLAS, 1, 1]]) assert.throws(() => node.initWithFile(...args), message);
});

test("ctor of a class made with extend links its node to the new object", () => {
  const Hero = sp.SkeletonAnimation.extend({
    ctor: function (skel, atlas) {
      this.made = sp.SkeletonAnimation.prototype.ctor.call(this, skel, atlas);
    },
  });
  const hero = new Hero(SKEL, ATLAS);
  assert.ok(hero.made === hero);
  assert.eq(hero.findBone("hip").y, 40);
  assert.ok(hero.setAnimation(0, "walk", false));
  assert.throws(() => sp.SkeletonAnimation.prototype.ctor.call(new Hero(SKEL, ATLAS), SKEL),
                "js_cocos2dx_spine_SkeletonAnimation_ctor : wrong number of arguments");
  assert.throws(() => sp.SkeletonAnimation.prototype.ctor.call(new Hero(SKEL, ATLAS), "missing.json", ATLAS),
                /^js_cocos2dx_spine_SkeletonAnimation_ctor : cannot load the skeleton "missing.json"/);
});

test("natives that always fail: after the receiver and count checks", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const prefix = "js_cocos2dx_spine_SkeletonAnimation_";
  for (const [name, args] of [["setTrackStartListener", [0, () => {}]], ["setTrackEndListener", [0, () => {}]],
                              ["setTrackCompleteListener", [0, () => {}]], ["setTrackEventListener", [0, () => {}]],
                              ["onTrackEntryEvent", [0, 1, null, 2]], ["onAnimationStateEvent", [0, 1, null, 2]]]) {
    const r = assert.throws(() => node[name](...args), `${prefix}${name} : Error processing arguments`);
    assert.ok(r.logs.length > 0, "logged");
    assert.throws(() => node[name](), new RegExp(`^${prefix}${name} : wrong number of arguments: 0, was expecting`));
  }
  assert.throws(() => node.initWithData({}), "js_cocos2dx_spine_SkeletonRenderer_initWithData : Error processing arguments");
  assert.throws(() => node.initWithData({}, true), "js_cocos2dx_spine_SkeletonRenderer_initWithData : Error processing arguments");
  assert.throws(() => node.initWithData(), "js_cocos2dx_spine_SkeletonRenderer_initWithData : wrong number of arguments: 0, was expecting 1");
});

test("count messages of the generated natives", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  assert.throws(() => node.setCompleteListener(), "js_cocos2dx_spine_SkeletonAnimation_setCompleteListener : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => node.clearTrack(0, 1), "js_cocos2dx_spine_SkeletonAnimation_clearTrack : wrong number of arguments: 2, was expecting 0");
  assert.throws(() => node.setTimeScale(NaN), "js_cocos2dx_spine_SkeletonRenderer_setTimeScale : Error processing arguments");
  assert.throws(() => node.setSkin(), "js_cocos2dx_spine_SkeletonRenderer_setSkin : wrong number of arguments");
  assert.throws(() => node.setAttachment("body"), "js_cocos2dx_spine_SkeletonRenderer_setAttachment : wrong number of arguments");
});

test("count messages of the hand-written natives: bare, with counts", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  for (const [name, args, expected] of [["findBone", [], 1], ["findSlot", ["a", "b"], 1], ["setDebugBones", [], 1],
                                        ["setDebugSolots", [1, 2], 1], ["getAttachment", ["body"], 2],
                                        ["getCurrent", [0, 1], 1], ["setAnimation", [0, "walk"], 3],
                                        ["addAnimation", [0], 3], ["addAnimation", [0, "walk", true, 1, 2], 3]]) {
    const r = assert.throws(() => node[name](...args), `wrong number of arguments: ${args.length}, was expecting ${expected}`);
    assert.eq(r.logs, [], name);
  }
});

test("receivers without a native of the class", () => {
  const plain = new cc.Node();
  assert.throws(() => sp.Skeleton.prototype.getTimeScale.call(plain), "js_cocos2dx_spine_SkeletonRenderer_getTimeScale : Invalid Native Object");
  assert.throws(() => sp.SkeletonAnimation.prototype.update.call(new sp.Skeleton(SKEL, ATLAS), 1),
                "js_cocos2dx_spine_SkeletonAnimation_update : Invalid Native Object");
  for (const name of ["findBone", "findSlot", "getCurrent", "setAnimation"]) {
    const proto = name === "findBone" || name === "findSlot" ? sp.Skeleton.prototype : sp.SkeletonAnimation.prototype;
    const r = assert.throws(() => proto[name].call(plain, "hip"), "Invalid Native Object");
    assert.ok(r.logs.length > 0, "logged");
  }
  assert.throws(() => sp.SkeletonAnimation.prototype.getCurrent.call(new sp.Skeleton(SKEL, ATLAS)), "Invalid Native Object");
});

test("conversion failures of the hand-written natives: bare and logged", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const bad = { toString() { throw new Error("no"); } };
  for (const [name, args] of [["findBone", [bad]], ["getCurrent", [NaN]], ["setAnimation", ["x", "walk", true]],
                              ["addAnimation", [0, bad, true]]]) {
    const r = assert.throws(() => node[name](...args), "Error processing arguments");
    assert.ok(r.logs.length > 0, name);
  }
});

test("simple accessors", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setTimeScale(2.5);
  assert.eq(node.getTimeScale(), 2.5);
  node.setDebugBonesEnabled(true);
  node.setDebugSlotsEnabled(1);
  assert.eq([node.getDebugBonesEnabled(), node.getDebugSlotsEnabled()], [true, true]);
  for (const [value, expected] of [[false, false], [1, true], [0, false], ["", false], ["x", true], [{}, true]]) {
    node.setDebugBones(value);
    node.setDebugSolots(value);
    assert.eq([node.getDebugBonesEnabled(), node.getDebugSlotsEnabled()], [expected, expected], String(value));
  }
  node.setBlendFunc({ src: GL.ONE, dst: GL.ONE });
  assert.eq(node.getBlendFunc(), { src: GL.ONE, dst: GL.ONE });
  node.initialize();
  assert.eq(node.getTimeScale(), 1);
  assert.eq(node.getState(), { timeScale: 1, trackCount: 0 });
});
