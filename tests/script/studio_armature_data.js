// Armature bindings: function tables, messages, armature files in the data
// manager, the data records' field accessors and the frames' easing lists.

const ownFunctions = (o) => Object.getOwnPropertyNames(o)
  .filter((k) => typeof Object.getOwnPropertyDescriptor(o, k).value === "function" && k !== "constructor");
const table = (o) => ownFunctions(o).map((n) => [n, o[n].length]);
const manager = () => ccs.ArmatureDataManager.getInstance();

// An armature file: one armature of two bones showing frames of the sheet
// fixture, one movement, one texture with a contour.
function writeHero(path, extra = {}) {
  harness.writeFile(path, JSON.stringify(Object.assign({
    version: 1.5, spriteSheets: ["images/sheet.plist"],
    armatures: [{ name: "dataHero", bones: [
      { name: "body", x: 10, y: 20, displays: [{ name: "a.png" }] },
      { name: "arm", parent: "body", x: 5, scaleX: 2, displays: [{ name: "c.png" }] }] }],
    animations: [{ name: "dataHero", movements: [
      { name: "walk", duration: 10, loop: true, bones: [{ name: "body", frames: [{ frameIndex: 0 }, { frameIndex: 10, x: 100 }] }] },
      { name: "idle", duration: 3, scale: 0.5, durationTo: 2, durationTween: 4, loop: false, tweenEasing: 3 }] }],
    textures: [{ name: "a", width: 16, height: 16, pivotX: 0, pivotY: 0.25,
      contourDataList: [{ vertexList: [{ x: 0, y: 0 }, { x: 16, y: 0 }, { x: 16, y: 16 }] }] }],
  }, extra)));
}

test("tables of the armature classes: names in order and declared lengths", () => {
  assert.eq(table(ccs.Armature.prototype), [
    ["getBone", 1], ["changeBoneParent", 2], ["setAnimation", 1], ["getBoneAtPoint", 2], ["getArmatureTransformDirty", 0],
    ["setVersion", 1], ["updateOffsetPoint", 0], ["getParentBone", 0], ["removeBone", 2], ["getBatchNode", 0],
    ["init", 1], ["setParentBone", 1], ["setBatchNode", 1], ["getBlendFunc", 0], ["setArmatureData", 1], ["addBone", 2],
    ["getArmatureData", 0], ["boundingBox", 0], ["getVersion", 0], ["getAnimation", 0], ["getOffsetPoints", 0],
    ["setBlendFunc", 1], ["getBoneDic", 0], ["ctor", 0]]);
  assert.eq(table(ccs.Armature).filter(([n]) => n === "create"), [["create", 0]]);
  assert.eq(table(ccs.ArmatureAnimation.prototype).map(([n, l]) => n + l).join(" "),
    "getSpeedScale0 play1 gotoAndPause1 playWithIndexes1 setAnimationData1 setSpeedScale1 getAnimationData0 " +
    "gotoAndPlay1 init1 playWithNames1 getMovementCount0 playWithIndex1 getCurrentMovementID0 " +
    "setMovementEventCallFunc2 setFrameEventCallFunc2");
  assert.eq(table(ccs.ProcessBase.prototype).length, 16);
  assert.eq(table(ccs.Tween.prototype).map(([n]) => n),
    ["getAnimation", "gotoAndPause", "play", "gotoAndPlay", "init", "setAnimation"]);
  assert.eq(table(ccs.ArmatureDataManager.prototype).map(([n, l]) => n + l).join(" "),
    "getAnimationDatas0 removeAnimationData1 addArmatureData2 addArmatureFileInfo1 removeArmatureFileInfo1 " +
    "getTextureData1 getArmatureData1 getAnimationData1 addAnimationData2 init0 removeArmatureData1 " +
    "getArmatureDatas0 removeTextureData1 addTextureData2 isAutoLoadSpriteFile0 addSpriteFrameFromFile2 " +
    "addArmatureFileInfoAsync3");
  assert.eq(table(ccs.ArmatureDataManager), [["destroyInstance", 0], ["getInstance", 0]]);
  assert.eq(table(ccs.Bone.prototype).length, 32);
  assert.eq(table(ccs.DisplayManager.prototype).length, 22);
  assert.eq(table(ccs.DecorativeDisplay.prototype).length, 7);
  assert.eq(table(ccs.ColliderDetector.prototype).length, 8);
  assert.eq(table(ccs.Skin.prototype).map(([n]) => n),
    ["getBone", "getNodeToWorldTransformAR", "getDisplayName", "updateArmatureTransform", "setBone"]);
  assert.eq(table(ccs.ColliderBody.prototype), [["getCalculatedVertexList", 0]]);
  assert.eq(table(ccs.ContourData.prototype), [["init", 0], ["addVertex", 1]]);
  assert.eq(table(ccs.TextureData.prototype), [["getContourData", 1], ["init", 0], ["addContourData", 1]]);
  assert.eq(table(ccs.Frame.prototype).slice(-2), [["setEasingParams", 1], ["getEasingParams", 0]]);
  for (const cls of [ccs.BatchNode, ccs.AnimationData, ccs.BaseData, ccs.ContourData, ccs.MovementData, ccs.TextureData,
    ccs.DecorativeDisplay]) {
    assert.ok(cls.create() instanceof cls, cls.prototype._className);
  }
});

test("messages of the generated natives", () => {
  const arm = new ccs.Armature();
  const anim = arm.getAnimation();
  assert.ok(anim instanceof ccs.ArmatureAnimation);
  for (const args of [[], ["a", 1, 2, 3]]) {
    assert.throws(() => anim.play(...args),
      `js_cocos2dx_studio_ArmatureAnimation_play : wrong number of arguments: ${args.length}, was expecting 1`);
  }
  const listed = harness.call(() => anim.playWithNames(["a", 3]));
  assert.eq([listed.message, listed.logs[1]],
    ["not supported type in array", "js_cocos2dx_studio_ArmatureAnimation_playWithNames : Error processing arguments"]);
  const m = manager();
  for (const args of [["a", "b"], [{}]]) {
    const r = harness.call(() => m.addArmatureFileInfo(...args));
    assert.eq([r.message, r.logs.length], ["js_cocos2dx_studio_ArmatureDataManager_addArmatureFileInfo : wrong number of arguments", 0]);
  }
  assert.throws(() => m.addAnimationData("id", 5), "js_cocos2dx_studio_ArmatureDataManager_addAnimationData : Error processing arguments");
  assert.throws(() => m.addAnimationData("id", {}), "Invalid Native Object");
  assert.throws(() => ccs.Armature.create("hero", 5), "js_cocos2dx_studio_Armature_create : wrong number of arguments");
  assert.ok(ccs.Armature.create() instanceof ccs.Armature);
  assert.eq(Object.keys(arm.boundingBox()), ["x", "y", "width", "height"]);
  assert.eq(ccs.Armature.prototype.hasOwnProperty("getBoundingBox"), false);
  assert.ok(m === manager());
  anim.setSpeedScale(0.1);
  assert.eq(anim.getSpeedScale(), 0.10000000149011612);
  assert.throws(() => arm.setVersion(NaN), "js_cocos2dx_studio_Armature_setVersion : Error processing arguments");
  arm.setVersion("2");
  assert.eq(arm.getVersion(), 2);
  assert.throws(() => arm.removeBone(null), "js_cocos2dx_studio_Armature_removeBone : wrong number of arguments: 1, was expecting 2");
  anim.setIsPause("");
  assert.eq(anim.isPause(), false);
  const bone = ccs.Bone.create("b");
  assert.throws(() => bone.removeFromParent(), "js_cocos2dx_studio_Bone_removeFromParent : wrong number of arguments: 0, was expecting 1");
  bone.addDisplay(ccs.Skin.create(), 0);
  bone.addDisplay(null, 1);
  for (const args of [[new cc.Sprite()], [5, 0]]) {
    assert.throws(() => bone.addDisplay(...args), "js_cocos2dx_studio_Bone_addDisplay : wrong number of arguments");
  }
  assert.throws(() => bone.addDisplay({}, 0), "Invalid Native Object");
  const dm = bone.getDisplayManager();
  assert.ok(dm === bone.getDisplayManager());
  assert.eq([dm.containPoint(10, 20), dm.containPoint({ x: 10, y: 20 })], [false, false]);
  assert.throws(() => dm.containPoint(10), "js_cocos2dx_studio_DisplayManager_containPoint : wrong number of arguments");
  const detector = ccs.ColliderDetector.create();
  const m4 = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, "x"];
  assert.throws(() => detector.updateTransform(m4), "not supported type in matrix");
  assert.throws(() => detector.updateTransform(5), "js_cocos2dx_studio_ColliderDetector_updateTransform : Error processing arguments");
  const r = harness.call(() => ccs.Skin.createWithSpriteFrameName());
  assert.eq([r.message, r.logs.length], ["js_cocos2dx_studio_Skin_createWithSpriteFrameName : wrong number of arguments", 0]);
  assert.throws(() => ccs.Skin.createWithSpriteFrameName({}), "js_cocos2dx_studio_Skin_createWithSpriteFrameName : Error processing arguments");
  assert.throws(() => ccs.DisplayManager.create(5), "js_cocos2dx_studio_DisplayManager_create : Error processing arguments");
  assert.ok(ccs.DisplayManager.create(null) instanceof ccs.DisplayManager);
  assert.stops(() => new ccs.ColliderDetector());
  assert.ok(ccs.ColliderDetector.create() instanceof ccs.ColliderDetector);
  // A receiver or argument of another class is refused like one without a native.
  assert.throws(() => ccs.Armature.prototype.getBone.call(new cc.Node(), "x"), "js_cocos2dx_studio_Armature_getBone : Invalid Native Object");
  assert.throws(() => arm.setAnimation(new ccs.Tween()), "Invalid Native Object");
});

test("constructors hand their arguments to _ctor", () => {
  const seen = [];
  ccs.MovementData.prototype._ctor = function (...args) { seen.push(args); };
  try {
    new ccs.MovementData(1, 2);
  } finally {
    delete ccs.MovementData.prototype._ctor;
  }
  assert.eq(seen, [[1, 2]]);
  assert.ok(new ccs.MovementData() instanceof ccs.MovementData);
});

test("an armature file fills the manager; it loads once and its removal drops it", () => {
  writeHero("data_hero.json");
  const m = manager();
  m.addArmatureFileInfo("data_hero.json");
  const animation = m.getAnimationData("dataHero");
  assert.ok(animation instanceof ccs.AnimationData);
  assert.eq([animation.name, animation.movementNames, animation.getMovementCount()], ["dataHero", ["walk", "idle"], 2]);
  const idle = animation.getMovement("idle");
  assert.eq([idle.name, idle.duration, idle.scale, idle.durationTo, idle.durationTween, idle.loop, idle.tweenEasing],
    ["idle", 3, 0.5, 2, 4, false, 3]);
  assert.eq(Object.keys(animation.movementDataDic).sort(), ["idle", "walk"]);
  assert.eq(m.getArmatureData("dataHero"), null);
  const datas = m.getArmatureDatas();
  assert.ok("dataHero" in datas && datas.dataHero === undefined);
  assert.ok(m.getAnimationDatas().dataHero === animation);
  const texture = m.getTextureData("a");
  assert.eq([texture.name, texture.width, texture.height, texture.pivotX, texture.pivotY], ["a", 16, 16, 0, 0.25]);
  assert.eq(texture.getContourData(0).vertextList, [{ x: 0, y: 0 }, { x: 16, y: 0 }, { x: 16, y: 16 }]);
  assert.eq(texture.getContourData(1), null);
  assert.ok(cc.SpriteFrameCache.getInstance().getSpriteFrame("a.png"), "the file's sheet loads with it");
  // Loading again changes nothing (a record replaced by script stays).
  m.addTextureData("a", ccs.TextureData.create());
  m.addArmatureFileInfo("data_hero.json");
  assert.eq(m.getTextureData("a").name, "");
  m.removeArmatureFileInfo("data_hero.json");
  assert.eq([m.getAnimationData("dataHero"), ccs.Armature.create("dataHero")], [null, null]);
  m.addArmatureFileInfo("data_hero.json");
  assert.ok(m.getAnimationData("dataHero"));
  assert.eq(m.isAutoLoadSpriteFile(), true);
});

test("paths in a file are the file's own; a texture's missing pivot is 0", () => {
  images3d.png("nested/arm/dot.png", 6, 4, () => [255, 255, 255, 255]);
  harness.writeFile("nested/arm/dots.plist", `<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>nested_dot.png</key><dict>
<key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>dot.png</string></dict>
</dict></plist>`);
  harness.writeFile("nested/arm/nested.json", JSON.stringify({ spriteSheets: ["dots.plist"],
    armatures: [{ name: "nested", bones: [{ name: "b", displays: [{ name: "dot.png" }] }] }],
    textures: [{ name: "dot" }] }));
  const m = manager();
  m.addArmatureFileInfo("nested/arm/nested.json");
  assert.ok(cc.SpriteFrameCache.getInstance().getSpriteFrame("nested_dot.png"), "the sheet beside the file");
  const texture = m.getTextureData("dot");
  assert.eq([texture.width, texture.pivotX, texture.pivotY], [0, 0, 0]);
  const skin = ccs.Armature.create("nested").getBone("b").getDisplayRenderNode();
  assert.eq([skin.getDisplayName(), skin.getContentSize(), skin.getAnchorPoint()],
    ["dot.png", { width: 6, height: 4 }, { x: 0, y: 0 }]);
  // An image beside the file first, then along the search paths.
  images3d.png("nested/arm/both.png", 5, 5, () => [255, 255, 255, 255]);
  images3d.png("both.png", 3, 3, () => [255, 255, 255, 255]);
  images3d.png("elsewhere.png", 2, 7, () => [255, 255, 255, 255]);
  harness.writeFile("nested/arm/order.json", JSON.stringify({
    armatures: [{ name: "order", bones: [{ name: "near", displays: [{ name: "both.png" }] }, { name: "far", displays: [{ name: "elsewhere.png" }] }] }] }));
  m.addArmatureFileInfo("nested/arm/order.json");
  const order = ccs.Armature.create("order");
  assert.eq(["near", "far"].map((b) => order.getBone(b).getDisplayRenderNode().getContentSize()),
    [{ width: 5, height: 5 }, { width: 2, height: 7 }]);
});

test("a missing or malformed file loads nothing and says why", () => {
  const m = manager();
  harness.writeFile("broken_arm.json", '{"armatures": [ {"name": "x", }');
  let logs = harness.logs(() => m.addArmatureFileInfo("broken_arm.json"));
  assert.ok(logs.some((l) => /broken_arm\.json: JSON parse error at offset 30: Missing a name for object member/.test(l)), logs);
  assert.eq(m.getAnimationData("x"), null);
  logs = harness.logs(() => m.addArmatureFileInfo("no_such_armature.json"));
  assert.ok(logs.some((l) => /no_such_armature\.json is not found/.test(l)), logs);
  harness.writeFile("array_arm.json", "[1, 2]");
  logs = harness.logs(() => m.addArmatureFileInfo("array_arm.json"));
  assert.ok(logs.some((l) => /not an object/.test(l)), logs);
  logs = harness.logs(() => assert.eq(ccs.Armature.create("nobody"), null));
  assert.ok(logs.some((l) => /no armature data named nobody/.test(l)), logs);
  const a = new ccs.Armature();
  assert.eq(a.init("nobody"), false);
});

test("the manager's own records: add, get, remove", () => {
  const m = manager();
  const anim = ccs.AnimationData.create();
  anim.name = "mine";
  const walk = ccs.MovementData.create();
  walk.name = "go";
  anim.addMovement(walk);
  assert.ok(anim.getMovement("go") === walk);
  m.addAnimationData("mine", anim);
  assert.ok(m.getAnimationData("mine") === anim);
  m.removeAnimationData("mine");
  assert.eq(m.getAnimationData("mine"), null);
  const tex = ccs.TextureData.create();
  const contour = ccs.ContourData.create();
  contour.addVertex({ x: 1, y: 2 });
  tex.addContourData(contour);
  m.addTextureData("t", tex, "");
  assert.ok(m.getTextureData("t").getContourData(0) === contour);
  m.removeTextureData("t");
  assert.eq(m.getTextureData("t"), null);
});

test("destroyInstance unlinks the manager's script object; armatures keep their data", () => {
  writeHero("destroy_hero.json", { armatures: [{ name: "keeper", bones: [{ name: "b" }] }], animations: [] });
  const old = manager();
  old.addArmatureFileInfo("destroy_hero.json");
  const keeper = ccs.Armature.create("keeper");
  ccs.ArmatureDataManager.destroyInstance();
  assert.throws(() => old.getAnimationData("x"), "js_cocos2dx_studio_ArmatureDataManager_getAnimationData : Invalid Native Object");
  const fresh = manager();
  assert.ok(fresh !== old);
  assert.eq(ccs.Armature.create("keeper"), null);
  assert.ok(keeper.getBone("b") instanceof ccs.Bone);
  harness.gc();
});

test("field accessors read and write the record in place", () => {
  const base = ccs.BaseData.create();
  base.x = 5;
  assert.eq(base.x, 5);
  base.zOrder = 2.75;
  assert.eq([base.zOrder, base.y], [2, 0]);
  base.a = 2.5;
  assert.eq(base.a, 2);
  base.isUseColorInfo = true;
  assert.eq(base.isUseColorInfo, true);
  base.setColor({ r: 1, g: 2, b: 3, a: 4 });
  assert.eq([base.r, base.g, base.b, base.a], [1, 2, 3, 4]);
  assert.eq(base.getColor(), { r: 1, g: 2, b: 3, a: 4 });
  const movement = ccs.MovementData.create();
  movement.scale = 3;
  movement.loop = false;
  assert.eq([movement.scale, movement.loop], [3, false]);
  assert.throws(() => ccs.BaseData.prototype.x, "js_get_BaseData_x : Invalid native object.");
  assert.throws(() => { ccs.MovementData.prototype.loop = true; }, "js_set_MovementData_loop : Invalid native object.");
  const anim = ccs.AnimationData.create();
  const [m1, m2] = [ccs.MovementData.create(), ccs.MovementData.create()];
  anim.movementDataDic = { one: m1, two: m2 };
  const dic = anim.movementDataDic;
  assert.ok(dic.one === m1 && dic.two === m2 && Object.keys(dic).length === 2);
  anim.movementDataDic = null;
  assert.ok(anim.movementDataDic.one === m1);
  assert.throws(() => { anim.movementDataDic = 7; }, "js_set_AnimationData_movementDataDic: the js value is not an object.");
  assert.throws(() => { anim.movementDataDic = { bad: {} }; }, "js_set_AnimationData_movementDataDic : Invalid Native Object.");
  assert.throws(() => { anim.movementDataDic = { bad: 1 }; }, "js_set_AnimationData_movementDataDic : Error processing arguments.");
  assert.ok(anim.movementDataDic.two === m2, "a failed set changes nothing");
  anim.movementNames = ["a", "b"];
  assert.eq(anim.movementNames, ["a", "b"]);
  assert.throws(() => { anim.movementNames = 5; }, /Error processing arguments\.$|not supported/);
  anim.name = "n";
  assert.eq(anim.name, "n");
  const tex = ccs.TextureData.create();
  assert.throws(() => { tex.contourDataList = [{}]; }, "Invalid Native Object");
  const [c1, c2] = [ccs.ContourData.create(), ccs.ContourData.create()];
  tex.contourDataList = [c1, c2];
  assert.ok(tex.contourDataList[0] === c1 && tex.contourDataList[1] === c2);
  assert.stops(() => { tex.contourDataList = 5; });
  c1.vertextList = [{ x: 1, y: 2 }, "no", { x: 3, y: 4 }];
  assert.eq(c1.vertextList, [{ x: 1, y: 2 }, { x: 3, y: 4 }]);
  assert.stops(() => { c1.vertextList = "x"; });
  // A huge sparse array is refused as a whole (it would walk billions of holes).
  const huge = [];
  huge.length = 2 ** 32 - 1;
  assert.stops(() => { c1.vertextList = huge; });
  assert.eq(c1.vertextList, [{ x: 1, y: 2 }, { x: 3, y: 4 }]);
  tex.width = 9.5;
  tex.pivotX = 0.25;
  assert.eq([tex.width, tex.pivotX], [9.5, 0.25]);
  // A frame's fields through a subclass of BaseData: the bone's world info.
  const bone = ccs.Bone.create("w");
  assert.eq([bone.getWorldInfo().scaleX, bone.getWorldInfo().x], [1, 0]);
});

test("easing parameters of timeline frames", () => {
  const frame = ccs.PositionFrame.create();
  assert.eq(frame.getEasingParams(), []);
  frame.setEasingParams([0.1, 1]);
  assert.eq(frame.getEasingParams(), [0.10000000149011612, 1]);
  assert.stops(() => frame.setEasingParams(5));
  const endless = [];
  endless.length = 2 ** 32 - 1;
  assert.throws(() => frame.setEasingParams(endless), /Error processing arguments$/);
  assert.eq(frame.getEasingParams(), [0.10000000149011612, 1]);
  assert.throws(() => frame.setEasingParams(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => frame.getEasingParams(1), "wrong number of arguments: 1, was expecting 0");
  assert.throws(() => ccs.Frame.prototype.getEasingParams.call({}), "Invalid Native Object");
});
