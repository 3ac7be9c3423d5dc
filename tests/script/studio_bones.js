// Bone and skeleton nodes: their tables, overloads, skins, child and sub
// bones, skin groups and debug drawing settings.

const ownFunctions = (o) => Object.getOwnPropertyNames(o).filter((k) => typeof o[k] === "function" && k !== "constructor");

test("tables: names in order and declared lengths", () => {
  const proto = ccs.BoneNode.prototype;
  assert.eq(ownFunctions(proto).map((n) => [n, proto[n].length]), [
    ["getDebugDrawWidth", 0], ["getChildBones", 0], ["getBlendFunc", 0], ["getAllSubBones", 0], ["setBlendFunc", 1],
    ["setDebugDrawEnabled", 1], ["getVisibleSkinsRect", 0], ["getAllSubSkins", 0], ["displaySkin", 2],
    ["isDebugDrawEnabled", 0], ["addSkin", 2], ["getRootSkeletonNode", 0], ["setDebugDrawLength", 1], ["getSkins", 0],
    ["getVisibleSkins", 0], ["setDebugDrawWidth", 1], ["getDebugDrawLength", 0], ["setDebugDrawColor", 1],
    ["getDebugDrawColor", 0], ["ctor", 0]]);
  const sk = ccs.SkeletonNode.prototype;
  assert.eq(ownFunctions(sk).map((n) => [n, sk[n].length]),
    [["getBoneNode", 1], ["changeSkins", 1], ["addSkinGroup", 2], ["getAllSubBonesMap", 0], ["ctor", 0]]);
  assert.eq([ccs.BoneNode.create.length, ccs.SkeletonNode.create.length], [0, 0]);
});

// A bone named `name` with skins (sprites) of the given names.
function bone(name, skins = [], parent = null) {
  const b = ccs.BoneNode.create();
  b.setName(name);
  for (const skinName of skins) {
    const skin = new cc.Sprite();
    skin.setName(skinName);
    b.addSkin(skin, true);
  }
  if (parent) parent.addChild(b);
  return b;
}
const names = (nodes) => nodes.map((n) => n.getName());
const shown = (b) => names(b.getVisibleSkins());

test("create: no argument, a length; the messages", () => {
  const b = ccs.BoneNode.create();
  assert.ok(b instanceof ccs.BoneNode);
  assert.eq([b.getDebugDrawLength(), b.isDebugDrawEnabled()], [50, false]);
  assert.eq(ccs.BoneNode.create(30).getDebugDrawLength(), 30);
  assert.eq(ccs.BoneNode.create("12").getDebugDrawLength(), 12);
  for (const args of [["x"], [1, 2]]) {
    assert.throws(() => ccs.BoneNode.create(...args), "js_cocos2dx_studio_BoneNode_create : wrong number of arguments");
  }
  assert.ok(ccs.SkeletonNode.create() instanceof ccs.SkeletonNode);
  assert.throws(() => ccs.SkeletonNode.create(1), "js_cocos2dx_studio_SkeletonNode_create : wrong number of arguments");
});

test("skins are children; addSkin and displaySkin show one, hiding the others when asked", () => {
  const b = bone("arm");
  const [a, c, d] = ["a", "c", "d"].map((n) => { const s = new cc.Sprite(); s.setName(n); return s; });
  b.addSkin(a, true);
  b.addSkin(c, true, false);
  assert.eq(shown(b), ["a", "c"]);
  b.addSkin(d, true, true);
  assert.eq([names(b.getSkins()), shown(b)], [["a", "c", "d"], ["d"]]);
  assert.ok(a.getParent() === b && b.getChildren().length === 3);
  b.displaySkin("a", false);
  assert.eq(shown(b), ["a", "d"]);
  b.displaySkin(c, true);
  assert.eq(shown(b), ["c"]);
  b.displaySkin(null, true);
  assert.eq(shown(b), ["c"]);
  d.setName("5");
  b.displaySkin(5, true);
  assert.eq(shown(b), ["5"]);
  b.addSkin(new cc.Node(), false);
  assert.eq([b.getSkins().length, shown(b)], [4, ["5"]]);
  c.removeFromParent();
  assert.eq(names(b.getSkins()), ["a", "5", ""]);
  const other = new cc.Node();
  const foreign = new cc.Sprite();
  other.addChild(foreign);
  b.addSkin(foreign, true);
  assert.eq(b.getSkins().length, 3);
});

test("overload messages", () => {
  const b = bone("b");
  for (const [call, message] of [
    [() => b.displaySkin(true, true), "js_cocos2dx_studio_BoneNode_displaySkin : wrong number of arguments"],
    [() => b.displaySkin("a"), "js_cocos2dx_studio_BoneNode_displaySkin : wrong number of arguments"],
    [() => b.displaySkin("a", true, 1), "js_cocos2dx_studio_BoneNode_displaySkin : wrong number of arguments"],
    [() => b.displaySkin({}, true), "Invalid Native Object"],
    [() => b.addSkin(new cc.Node()), "js_cocos2dx_studio_BoneNode_addSkin : wrong number of arguments"],
    [() => b.addSkin(5, true), "js_cocos2dx_studio_BoneNode_addSkin : wrong number of arguments"],
    [() => b.addSkin({}, true), "Invalid Native Object"],
    [() => b.addSkin(ccs.Timeline.create(), true), "Invalid Native Object"],
    [() => b.getChildBones(1), "js_cocos2dx_studio_BoneNode_getChildBones : wrong number of arguments"],
    [() => b.getSkins(1), "js_cocos2dx_studio_BoneNode_getSkins : wrong number of arguments"],
    [() => b.setDebugDrawWidth(NaN), "js_cocos2dx_studio_BoneNode_setDebugDrawWidth : Error processing arguments"],
    [() => b.setBlendFunc(1), "js_cocos2dx_studio_BoneNode_setBlendFunc : Error processing arguments"],
    [() => ccs.BoneNode.prototype.addSkin.call({}, null, true), "js_cocos2dx_studio_BoneNode_addSkin : Invalid Native Object"],
    [() => ccs.BoneNode.prototype.getSkins.call(new cc.Sprite()), "js_cocos2dx_studio_BoneNode_getSkins : Invalid Native Object"],
    [() => ccs.SkeletonNode.prototype.getBoneNode.call(ccs.BoneNode.create(), "x"), "js_cocos2dx_studio_SkeletonNode_getBoneNode : Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
  b.addSkin(null, true);
  b.addSkin(null, true, false);
  assert.eq(b.getSkins(), []);
});

test("child bones, sub bones depth first, sub skins, the root skeleton", () => {
  const skeleton = ccs.SkeletonNode.create();
  const hip = bone("hip", ["h"], skeleton);
  const leg = bone("leg", ["l1", "l2"], hip);
  const foot = bone("foot", ["f"], leg);
  const arm = bone("arm", ["a"], skeleton);
  skeleton.addChild(new cc.Node());
  assert.eq(names(skeleton.getChildBones()), ["hip", "arm"]);
  assert.eq(names(skeleton.getAllSubBones()), ["hip", "leg", "foot", "arm"]);
  assert.eq(names(skeleton.getAllSubSkins()), ["h", "l1", "l2", "f", "a"]);
  assert.eq(names(hip.getAllSubSkins()), ["l1", "l2", "f"]);
  assert.ok(skeleton.getAllSubBones()[2] === foot);
  assert.ok(foot.getRootSkeletonNode() === skeleton);
  assert.eq(skeleton.getRootSkeletonNode(), null);
  const outer = ccs.SkeletonNode.create();
  outer.addChild(skeleton);
  assert.ok(skeleton.getRootSkeletonNode() === outer && foot.getRootSkeletonNode() === skeleton);
  assert.eq(bone("alone").getRootSkeletonNode(), null);
});

test("a skeleton knows its bones by name as the tree changes; skin groups and changeSkins", () => {
  const skeleton = ccs.SkeletonNode.create();
  const hip = bone("hip", ["plain", "armor"], skeleton);
  const leg = bone("leg", ["plain", "armor"], hip);
  assert.ok(skeleton.getBoneNode("leg") === leg);
  assert.eq(skeleton.getBoneNode("tail"), null);
  const map = skeleton.getAllSubBonesMap();
  assert.eq(Object.keys(map).sort(), ["hip", "leg"]);
  assert.ok(map.leg === leg && map.hip === hip);
  assert.ok(skeleton.getAllSubBonesMap() !== map);
  const tail = bone("tail", ["t"], leg);
  assert.ok(skeleton.getBoneNode("tail") === tail);
  tail.removeFromParent();
  assert.eq(skeleton.getBoneNode("tail"), null);

  skeleton.addSkinGroup("heavy", { hip: "armor", leg: "armor", extra: 5 });
  skeleton.changeSkins("heavy");
  assert.eq([shown(hip), shown(leg)], [["armor"], ["armor"]]);
  skeleton.changeSkins({ leg: "plain" });
  assert.eq([shown(hip), shown(leg)], [["armor"], ["plain"]]);
  skeleton.changeSkins(null);
  skeleton.changeSkins("no such group");
  assert.eq([shown(hip), shown(leg)], [["armor"], ["plain"]]);
  for (const [call, message] of [
    [() => skeleton.changeSkins("heavy", 1), "js_cocos2dx_studio_SkeletonNode_changeSkins : wrong number of arguments"],
    [() => skeleton.changeSkins(true), "js_cocos2dx_studio_SkeletonNode_changeSkins : wrong number of arguments"],
    [() => skeleton.addSkinGroup("g"), "js_cocos2dx_studio_SkeletonNode_addSkinGroup : wrong number of arguments: 1, was expecting 2"],
    [() => skeleton.addSkinGroup("g", 5), "js_cocos2dx_studio_SkeletonNode_addSkinGroup : Error processing arguments"],
  ]) {
    assert.throws(call, message);
  }
});

test("visible skins' rect in the bone's space; blend and debug settings", () => {
  const b = ccs.BoneNode.create();
  const s1 = new cc.Sprite(), s2 = new cc.Sprite();
  s1.setContentSize(10, 20);
  s1.setPosition(0, 0);
  s2.setContentSize(4, 4);
  s2.setPosition(30, 40);
  b.addSkin(s1, true);
  b.addSkin(s2, true);
  assert.eq(b.getVisibleSkinsRect(), { x: -5, y: -10, width: 37, height: 52 });
  b.displaySkin(s1, true);
  assert.eq(b.getVisibleSkinsRect(), { x: -5, y: -10, width: 10, height: 20 });
  b.setBlendFunc({ src: 1, dst: 0 });
  assert.eq([b.getBlendFunc(), s1.getBlendFunc()], [{ src: 1, dst: 0 }, { src: 1, dst: 0 }]);
  b.setDebugDrawEnabled(1);
  b.setDebugDrawWidth(8);
  b.setDebugDrawLength("70");
  b.setDebugDrawColor({ r: 255, g: 0, b: 127.5, a: 255 });
  assert.eq([b.isDebugDrawEnabled(), b.getDebugDrawWidth(), b.getDebugDrawLength()], [true, 8, 70]);
  assert.eq(b.getDebugDrawColor(), { r: 255, g: 0, b: 127, a: 255 });
});
