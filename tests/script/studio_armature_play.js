// Armatures from armature files: bones and displays, playback by updates,
// movement and frame events, and asynchronous loading.

const manager = () => ccs.ArmatureDataManager.getInstance();
const step = 1 / 60;

// body (bind pose at 10, 20) shows a.png or b.png; arm under it (5 to the
// right, twice as wide) shows c.png; tail has no display.
harness.writeFile("play_hero.json", JSON.stringify({
  version: 1.5, spriteSheets: ["images/sheet.plist"],
  armatures: [
    { name: "hero", bones: [
      { name: "body", x: 10, y: 20, zOrder: 1, displays: [{ name: "a.png" }, { name: "b.png", x: 2 }] },
      { name: "arm", parent: "body", x: 5, scaleX: 2, displays: [{ name: "c.png" }] },
      { name: "tail", parent: "body" }] },
    { name: "rider", bones: [{ name: "seat", displays: [{ type: "armature", name: "hero", x: 3 }] }] }],
  animations: [{ name: "hero", movements: [
    { name: "walk", duration: 10, loop: true, bones: [
      { name: "body", frames: [{ frameIndex: 0 }, { frameIndex: 10, x: 100 }] },
      { name: "arm", frames: [{ frameIndex: 0 }, { frameIndex: 5, event: "step" }, { frameIndex: 10 }] }] },
    { name: "jump", duration: 4, loop: false, bones: [
      { name: "body", frames: [{ frameIndex: 0 }, { frameIndex: 4, y: 40, scaleX: 2, zOrder: 3 }] }] },
    { name: "ease", duration: 4, loop: false, tweenEasing: 4, bones: [
      { name: "body", frames: [{ frameIndex: 0, tweenEasing: 0 }, { frameIndex: 2, x: 20 }, { frameIndex: 4, x: 60, tween: false }] }] },
    { name: "swap", duration: 2, loop: false, bones: [
      { name: "body", frames: [
        { frameIndex: 0, displayIndex: 1, color: { a: 128, r: 255, g: 0, b: 0 } },
        { frameIndex: 1, displayIndex: -1, event: "gone" }] }] }] }],
  textures: [{ name: "a", width: 16, height: 16, pivotX: 0, pivotY: 0,
    contourDataList: [{ vertexList: [{ x: 0, y: 0 }, { x: 16, y: 0 }, { x: 16, y: 16 }] }] }],
}));
manager().addArmatureFileInfo("play_hero.json");

const world = (bone) => { const w = bone.getWorldInfo(); return [w.x, w.y]; };
function updates(anim, n, dt = step) { for (let i = 0; i < n; i++) anim.update(dt); }
// Records movement and frame events as short strings.
function recorder(armature) {
  const seen = [];
  const anim = armature.getAnimation();
  anim.setMovementEventCallFunc((arm, type, id) => seen.push(`${["start", "complete", "loop"][type]}:${id}`));
  anim.setFrameEventCallFunc((bone, name, origin, current) => seen.push(`${bone.getName()}.${name}@${origin}/${current}`));
  return seen;
}

test("create builds the bones in their bind pose, displays shown at once", () => {
  const hero = ccs.Armature.create("hero");
  assert.ok(hero instanceof ccs.Armature);
  const dic = hero.getBoneDic();
  assert.eq(Object.keys(dic).sort(), ["arm", "body", "tail"]);
  const [body, arm, tail] = [dic.body, dic.arm, dic.tail];
  assert.ok(body === hero.getBone("body") && arm.getParentBone() === body && tail.getParentBone() === body);
  assert.eq(body.getParentBone(), null);
  assert.eq([world(body), world(arm)], [[10, 20], [15, 20]]);
  assert.eq(arm.getWorldInfo().scaleX, 2);
  const m = arm.getNodeToArmatureTransform();
  assert.eq([m[0], m[5], m[12], m[13]], [2, 1, 15, 20]);
  const skin = body.getDisplayRenderNode();
  assert.ok(skin instanceof ccs.Skin);
  assert.eq([skin.getDisplayName(), skin.getBone() === body, body.getDisplayRenderNodeType()], ["a.png", true, 0]);
  assert.eq(skin.getAnchorPoint(), { x: 0, y: 0 }, "anchored at the pivot of texture data a");
  assert.eq(arm.getDisplayRenderNode().getAnchorPoint(), { x: 0.5, y: 0.5 });
  assert.eq([tail.getDisplayRenderNode(), tail.getDisplayManager().getCurrentDisplayIndex()], [null, -1]);
  const list = body.getDisplayManager().getDecorativeDisplayList();
  assert.eq(list.length, 2);
  assert.ok(list[0].getDisplay() === skin && list[0].getDisplayData() === null);
  assert.eq([body.getLocalZOrder(), hero.getChildren().length], [1, 3]);
  const box = hero.boundingBox();
  const c = arm.getDisplayRenderNode().getContentSize();
  assert.near([box.x, box.y, box.width, box.height],
    [Math.min(10, 15 - c.width), Math.min(20, 20 - c.height / 2), Math.max(26, 15 + c.width) - Math.min(10, 15 - c.width),
      Math.max(36, 20 + c.height / 2) - Math.min(20, 20 - c.height / 2)], 1e-4);
  assert.ok(hero.getBoneAtPoint(24, 34) === body);
  assert.eq(hero.getBoneAtPoint(500, 500), null);
  assert.ok(body.getDisplayManager().containPoint(24, 34));
  const rider = ccs.Armature.create("rider");
  const seat = rider.getBone("seat");
  assert.ok(seat.getChildArmature() instanceof ccs.Armature && seat.getChildArmature() === seat.getDisplayRenderNode());
  assert.eq([seat.getDisplayRenderNodeType(), seat.getChildArmature().getParentBone() === seat], [1, true]);
});

test("n updates of 1/60 s reach frame n; bones pose tweened, children under their parent", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  assert.eq([anim.getMovementCount(), anim.getAnimationData().name], [4, "hero"]);
  anim.play("walk");
  assert.eq(world(hero.getBone("body")), [10, 20], "nothing moves before an update");
  updates(anim, 5);
  assert.eq([anim.getCurrentFrameIndex(), anim.getCurrentMovementID(), anim.isPlaying()], [5, "walk", true]);
  assert.eq([world(hero.getBone("body")), world(hero.getBone("arm"))], [[60, 20], [65, 20]]);
  anim.setSpeedScale(2);
  updates(anim, 2);
  assert.eq([anim.getCurrentFrameIndex(), world(hero.getBone("body"))[0]], [9, 100]);
  anim.setSpeedScale(1);
  updates(anim, 1000);
  assert.eq(anim.getCurrentFrameIndex(), 9, "1009 frames into a loop of 10");
  assert.throws(() => anim.update(NaN), "js_cocos2dx_studio_ProcessBase_update : Error processing arguments");
  anim.update(-1);
  anim.update(Infinity);
  assert.eq(anim.getCurrentFrameIndex(), 9, "backward steps stand still; an endless one moves a bounded number of frames");
});

test("scales multiply, z order adds; a non-looping movement completes in its last pose", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const seen = recorder(hero);
  anim.play("jump");
  updates(anim, 2);
  assert.eq([world(hero.getBone("body")), hero.getBone("body").getWorldInfo().scaleX], [[10, 40], 1.5]);
  updates(anim, 5);
  const body = hero.getBone("body");
  assert.eq([world(body), body.getWorldInfo().scaleX, body.getLocalZOrder()], [[10, 60], 2, 4]);
  assert.eq([anim.isComplete(), anim.isPlaying(), anim.getCurrentFrameIndex()], [true, false, 4]);
  assert.eq(seen, ["start:jump", "complete:jump"]);
});

test("easing by the frame's number, else the movement's; tween false holds", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  anim.play("ease");
  const xs = [];
  for (let i = 0; i < 4; i++) { anim.update(step); xs.push(world(hero.getBone("body"))[0] - 10); }
  // 0..2 linear (the frame's 0), 2..4 quadratic in (the movement's 4) up to 60.
  assert.near(xs, [10, 20, 20 + 40 * 0.25, 60], 1e-4);
  anim.gotoAndPause(3);
  assert.near(world(hero.getBone("body"))[0] - 10, 30, 1e-4);
});

test("display index switches (-1 hides) and colour tints", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const body = hero.getBone("body");
  anim.play("swap");
  anim.gotoAndPause(0);
  const skin = body.getDisplayRenderNode();
  assert.eq([body.getDisplayManager().getCurrentDisplayIndex(), skin.getDisplayName()], [1, "b.png"]);
  assert.eq([skin.getColor(), skin.getOpacity()], [{ r: 255, g: 0, b: 0 }, 128]);
  anim.gotoAndPlay(0);
  anim.update(step);
  assert.eq([body.getDisplayManager().getCurrentDisplayIndex(), body.getDisplayRenderNode()], [-1, null]);
  body.changeDisplayWithIndex(0, true);
  assert.eq(body.getDisplayRenderNode().getDisplayName(), "a.png");
  body.changeDisplayWithName("b.png", false);
  assert.eq(body.getDisplayManager().getCurrentDisplayIndex(), 1);
});

test("an armature's colour and opacity reach its bones' displays, over their tints and into nested armatures", () => {
  const hero = ccs.Armature.create("hero");
  const body = hero.getBone("body");
  const shown = (bone) => { const d = bone.getDisplayRenderNode(); return [d.getDisplayedColor(), d.getDisplayedOpacity()]; };
  hero.setColor({ r: 128, g: 0, b: 255 });
  hero.setOpacity(0);
  assert.eq(shown(body), [{ r: 128, g: 0, b: 255 }, 0]);
  body.changeDisplayWithIndex(1, true);
  assert.eq(shown(body), [{ r: 128, g: 0, b: 255 }, 0], "a display shown later");
  hero.setOpacity(128);
  hero.getAnimation().play("swap");
  hero.getAnimation().gotoAndPause(0);  // b.png tinted red at 128
  assert.eq(shown(body), [{ r: 128, g: 0, b: 0 }, 64]);
  const rider = ccs.Armature.create("rider");
  rider.setColor({ r: 0, g: 255, b: 0 });
  assert.eq(shown(rider.getBone("seat").getChildArmature().getBone("arm")), [{ r: 0, g: 255, b: 0 }, 255]);
});

test("events: start on the first update, loop at the wrap, key frames once per pass", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const seen = recorder(hero);
  anim.play("walk");
  assert.eq(seen, [], "nothing inside play");
  updates(anim, 4);
  assert.eq(seen, ["start:walk"]);
  updates(anim, 1);
  assert.eq(seen.slice(1), ["arm.step@5/5"]);
  updates(anim, 5);
  assert.eq(seen.slice(2), ["loop:walk"]);
  anim.setSpeedScale(7);
  anim.update(step);
  assert.eq(seen.slice(3), ["arm.step@5/7"]);
  anim.update(step);
  assert.eq(seen.slice(4), ["loop:walk"]);
  assert.eq(anim.getCurrentFrameIndex(), 4);
});

test("one update over several loops reports each loop and each event passed, in order", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const seen = recorder(hero);
  anim.play("walk");
  updates(anim, 4);
  anim.setSpeedScale(27);
  anim.update(step);  // frame 4 to 31: three loops end, the fourth pass stops at frame 1
  assert.eq(seen.slice(1), ["arm.step@5/1", "loop:walk", "arm.step@5/1", "loop:walk", "arm.step@5/1", "loop:walk"]);
  assert.eq(anim.getCurrentFrameIndex(), 1);
  anim.setSpeedScale(24);
  anim.update(step);  // frame 1 to 25: two loops end, the third pass passes frame 5
  assert.eq(seen.slice(7), ["arm.step@5/5", "loop:walk", "arm.step@5/5", "loop:walk", "arm.step@5/5"]);
});

test("play with durationTo blends from the current pose", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  anim.play("walk");
  updates(anim, 5);
  anim.play("jump", 4);
  anim.update(step);
  assert.near(world(hero.getBone("body")), [10 + 50 * 0.75, 20], 1e-4);
  updates(anim, 3);
  assert.near(world(hero.getBone("body")), [10, 20], 1e-4);
  updates(anim, 2);
  assert.near(world(hero.getBone("body")), [10, 40], 1e-4);
});

test("playWithNames and playWithIndexes play in turn, each with its events; loop repeats the list", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const seen = recorder(hero);
  anim.playWithNames(["jump", "swap"], -1, false);
  updates(anim, 4);
  assert.eq(anim.getCurrentMovementID(), "swap");
  updates(anim, 4);
  assert.eq(seen, ["start:jump", "complete:jump", "start:swap", "body.gone@1/1", "complete:swap"]);
  assert.eq(anim.isPlaying(), false);
  seen.length = 0;
  anim.playWithIndexes([3], -1, true);
  updates(anim, 5);
  assert.eq(seen, ["start:swap", "body.gone@1/1", "complete:swap", "start:swap", "body.gone@1/1", "complete:swap",
    "start:swap", "body.gone@1/1"]);
  anim.playWithIndex(1);
  assert.eq(anim.getCurrentMovementID(), "jump");
  const logs = harness.logs(() => anim.play("nothing"));
  assert.ok(logs.some((l) => /no movement named nothing/.test(l)), logs);
});

test("event callbacks: this-objects, clearing, replacing, surviving collections", () => {
  const hero = ccs.Armature.create("hero");
  const anim = hero.getAnimation();
  const target = { calls: [] };
  anim.setMovementEventCallFunc(function (arm, type, id) { this.calls.push([arm === hero, type, id]); }, target);
  anim.play("jump");
  anim.update(step);
  assert.eq(target.calls, [[true, 0, "jump"]]);
  const plain = [];
  anim.setMovementEventCallFunc(function () { plain.push(this); });
  anim.play("jump");
  anim.update(step);
  assert.eq([plain.length, plain[0] === undefined || plain[0] === null || plain[0] === globalThis], [1, true]);
  anim.setMovementEventCallFunc(null, 1, 2, 3);
  anim.play("jump");
  anim.update(step);
  assert.eq([target.calls.length, plain.length], [1, 1]);
  assert.throws(() => anim.setFrameEventCallFunc(), "Invalid number of arguments");
  assert.throws(() => anim.setFrameEventCallFunc(() => {}, null, 2), "Invalid number of arguments");
  assert.throws(() => ccs.ArmatureAnimation.prototype.setFrameEventCallFunc.call({}, null), "Invalid Native Object");
  // Kept over collections while the animation may call it.
  const kept = [];
  (() => { hero.getAnimation().setMovementEventCallFunc((a, type) => kept.push(type)); })();
  harness.gc();
  harness.gc(true);
  anim.play("jump");
  updates(anim, 4);
  assert.eq(kept, [0, 1]);
  // A throwing callback is reported; the animation goes on.
  anim.setMovementEventCallFunc(() => { throw new Error("boom"); });
  anim.play("jump");
  const r = harness.call(() => updates(anim, 4));
  assert.eq([r.status, anim.isComplete()], ["ok", true]);
});

test("a chain of 40,000 bones: loaded, played on a running scene, drawn and dropped", () => {
  const count = 40000, tip = `c${count - 1}`;
  const bones = [{ name: "c0", displays: [{ name: "a.png" }] }];
  for (let i = 1; i < count; i++) bones.push({ name: `c${i}`, parent: `c${i - 1}`, x: 1 });
  bones[count - 1].displays = [{ name: "c.png" }];
  harness.writeFile("play_chain.json", JSON.stringify({
    armatures: [{ name: "chain", bones }],
    animations: [{ name: "chain", movements: [{ name: "reach", duration: 10, loop: true, bones: [
      { name: tip, frames: [{ frameIndex: 0 }, { frameIndex: 10, x: 10 }] }] }] }] }));
  manager().addArmatureFileInfo("play_chain.json");
  let chain = ccs.Armature.create("chain");
  assert.eq(world(chain.getBone(tip)), [count - 1, 0]);
  actionFrames.stage(chain);
  chain.getAnimation().play("reach");
  harness.step(5, step);
  assert.eq(world(chain.getBone(tip)), [count - 1 + 5, 0]);
  assert.ok(chain.getBone(tip).getParentBone() === chain.getBone(`c${count - 2}`));
  chain.removeFromParent();
  chain = null;
  harness.gc();
  manager().removeArmatureFileInfo("play_chain.json");
});

test("a running armature updates each frame", () => {
  const hero = ccs.Armature.create("hero");
  actionFrames.stage(hero);
  hero.getAnimation().play("walk");
  harness.step(5, step);
  assert.eq(hero.getAnimation().getCurrentFrameIndex(), 5);
  assert.eq(world(hero.getBone("body")), [60, 20]);
  hero.removeFromParent();
  harness.step(2, step);
  assert.eq(hero.getAnimation().getCurrentFrameIndex(), 5);
});

test("bones: add, remove, reparent; display manager and decorative displays", () => {
  const hero = ccs.Armature.create("hero");
  const extra = ccs.Bone.create("extra");
  hero.addBone(extra, "arm");
  assert.ok(extra.getParentBone() === hero.getBone("arm") && extra.getArmature() === hero);
  hero.changeBoneParent(extra, "tail");
  assert.ok(extra.getParentBone() === hero.getBone("tail"));
  hero.changeBoneParent(extra, "");
  assert.eq(extra.getParentBone(), null);
  hero.removeBone(hero.getBone("body"), true);
  assert.eq(Object.keys(hero.getBoneDic()), ["extra"]);
  assert.eq([hero.getBone("arm"), hero.getChildren().length], [null, 1]);
  const sprite = new cc.Sprite();
  extra.addDisplay(sprite, 0);
  extra.changeDisplayWithIndex(0, false);
  assert.ok(extra.getDisplayRenderNode() === sprite);
  const deco = extra.getDisplayManager().getDecorativeDisplayByIndex(0);
  assert.ok(deco.getDisplay() === sprite && extra.getDisplayManager().getCurrentDecorativeDisplay() === deco);
  extra.removeDisplay(0);
  assert.eq(extra.getDisplayRenderNode(), null);
  // A bone made by script and reached again keeps its script object.
  const again = ccs.Bone.create("again");
  hero.addBone(again, "");
  assert.ok(hero.getBoneDic().again === again);
});

test("an armature shown twice by its own bone builds at most 1024 nested armatures, logged once; the rest is built", () => {
  harness.writeFile("play_fan.json", JSON.stringify({ armatures: [{ name: "fan", bones: [
    { name: "twice", displays: [{ type: "armature", name: "fan" }, { type: "armature", name: "fan" }] },
    { name: "plain", displays: [{ name: "a.png" }] }] }] }));
  manager().addArmatureFileInfo("play_fan.json");
  const nestedIn = (armature) => armature.getBone("twice").getDisplayManager().getDecorativeDisplayList()
    .map((d) => d.getDisplay()).filter((d) => d instanceof ccs.Armature)
    .reduce((n, child) => n + 1 + nestedIn(child), 0);
  for (let build = 0; build < 2; build++) {  // each build has a budget of its own
    let fan;
    const logs = harness.logs(() => { fan = ccs.Armature.create("fan"); });
    assert.eq(nestedIn(fan), 1024);
    assert.eq(logs.filter((l) => /more than 1024 nested armatures/.test(l)).length, 1, logs.slice(-3).join("\n"));
    assert.ok(fan.getBone("plain").getDisplayRenderNode() instanceof ccs.Skin);
  }
});

test("each contour of a display's texture data is a collider body, placed by the bone", () => {
  const hero = ccs.Armature.create("hero");
  const body = hero.getBone("body");
  const detector = body.getColliderDetector();
  assert.ok(detector instanceof ccs.ColliderDetector && detector.getBone() === body);
  const [collider] = detector.getColliderBodyList();
  assert.eq(collider.getCalculatedVertexList(), [{ x: 10, y: 20 }, { x: 26, y: 20 }, { x: 26, y: 36 }]);
  hero.getAnimation().play("walk");
  updates(hero.getAnimation(), 5);
  hero.update(0);
  assert.eq(collider.getCalculatedVertexList()[0], { x: 60, y: 20 });
  detector.updateTransform([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 0, 1]);
  assert.eq(collider.getCalculatedVertexList(), [{ x: 1, y: 2 }, { x: 17, y: 2 }, { x: 17, y: 18 }]);
  assert.throws(() => collider.getCalculatedVertexList(1), "wrong number of arguments: 1, was expecting 0");
  assert.eq(hero.getBone("arm").getColliderDetector(), null);
});

// Asynchronous loading: steps frames until the last report (the worker
// threads may take a while on a busy machine: bounded by 20 s).
function loadAsync(start) {
  const reports = [];
  start((p) => reports.push(p));
  const immediate = reports.length;
  const until = Date.now() + 20000;
  while (reports[reports.length - 1] !== 1 && Date.now() < until) harness.step(1, step);
  return [immediate, reports];
}

test("asynchronous loading reports each unit in later frames, the last with the data usable", () => {
  harness.writeFile("async_one.json", JSON.stringify({ spriteSheets: ["images/sheet.plist"],
    armatures: [{ name: "asyncOne", bones: [{ name: "b", displays: [{ name: "a.png" }] }] }] }));
  const m = manager();
  let usable = null;
  const [immediate, reports] = loadAsync((report) => m.addArmatureFileInfoAsync("async_one.json", function (p) {
    report(p);
    if (p === 1) usable = ccs.Armature.create("asyncOne");
  }, null));
  assert.eq([immediate, reports], [0, [0.5, 1]]);
  assert.ok(usable instanceof ccs.Armature);
  harness.writeFile("async_two.json", JSON.stringify({ spriteSheets: ["no_such_sheet.plist"],
    armatures: [{ name: "asyncTwo", bones: [] }] }));
  const target = {};
  let self = null;
  let result;
  const logs = harness.logs(() => {
    result = loadAsync((report) => m.addArmatureFileInfoAsync("images/sheet.png", "images/sheet.plist", "async_two.json",
      function (p) { self = this; report(p); }, target));
  });
  assert.eq(result, [0, [Math.fround(1 / 3), Math.fround(2 / 3), 1]]);
  assert.ok(self === target);
  assert.ok(logs.some((l) => /no_such_sheet/.test(l)), logs);
  assert.ok(ccs.Armature.create("asyncTwo"));
  assert.throws(() => m.addArmatureFileInfoAsync("a", "b", () => {}, null), "Invalid number of arguments");
  assert.throws(() => m.addArmatureFileInfoAsync(5, () => {}, null), "Error processing arguments");
  // A missing file is counted and reported too.
  const [, missing] = loadAsync((report) => m.addArmatureFileInfoAsync("async_missing.json", report, null));
  assert.eq(missing, [1]);
});
