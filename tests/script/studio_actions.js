// Editor actions (ccs.ActionManager, ccs.ActionObject: action lists loaded
// from JSON and played on nodes), the components (attributes, audio,
// controller, extension data, render) and the input switches.

const ownFunctions = (o) => Object.getOwnPropertyNames(o).filter((k) => typeof o[k] === "function" && k !== "constructor");
const table = (o) => ownFunctions(o).map((n) => [n, o[n].length]);
const STEP = 1 / 60;

test("tables: names in order, declared lengths, statics", () => {
  assert.eq(table(ccs.ActionObject.prototype), [
    ["setCurrentTime", 1], ["pause", 0], ["setName", 1], ["setUnitTime", 1], ["getTotalTime", 0], ["getName", 0],
    ["stop", 0], ["play", 0], ["getCurrentTime", 0], ["removeActionNode", 1], ["getLoop", 0], ["initWithBinary", 3],
    ["addActionNode", 1], ["getUnitTime", 0], ["isPlaying", 0], ["updateToFrameByTime", 1], ["setLoop", 1],
    ["simulationActionUpdate", 1]]);
  assert.eq(table(ccs.ActionManager.prototype), [
    ["stopActionByName", 2], ["getActionByName", 2], ["initWithBinary", 4], ["playActionByName", 2],
    ["releaseActions", 0], ["initWithDictionaryEx", 3]]);
  assert.eq(table(ccs.ActionManager), [["destroyInstance", 0], ["getInstance", 0]]);
  assert.eq(table(ccs.ComAttribute.prototype), [
    ["getFloat", 1], ["getBool", 1], ["getString", 1], ["setFloat", 2], ["setString", 2], ["setInt", 2], ["parse", 1],
    ["getInt", 1], ["setBool", 2]]);
  assert.eq(table(ccs.ComAudio.prototype), [
    ["stopAllEffects", 0], ["getEffectsVolume", 0], ["stopEffect", 1], ["getBackgroundMusicVolume", 0],
    ["willPlayBackgroundMusic", 0], ["setBackgroundMusicVolume", 1], ["end", 0], ["start", 0],
    ["stopBackgroundMusic", 0], ["pauseBackgroundMusic", 0], ["isBackgroundMusicPlaying", 0], ["isLoop", 0],
    ["resumeAllEffects", 0], ["pauseAllEffects", 0], ["preloadBackgroundMusic", 1], ["playBackgroundMusic", 0],
    ["stop", 0], ["playEffect", 0], ["preloadEffect", 1], ["setLoop", 1], ["unloadEffect", 1],
    ["rewindBackgroundMusic", 0], ["pauseEffect", 1], ["resumeBackgroundMusic", 0], ["setFile", 1],
    ["setEffectsVolume", 1], ["getFile", 0], ["resumeEffect", 1]]);
  assert.eq(table(ccs.ComController.prototype), [["ctor", 0]]);
  assert.eq(table(ccs.ComExtensionData.prototype), [
    ["setActionTag", 1], ["getCustomProperty", 0], ["getActionTag", 0], ["setCustomProperty", 1]]);
  assert.eq(table(ccs.ComRender.prototype), [["setNode", 1], ["getNode", 0]]);
  assert.eq(table(ccs.InputDelegate.prototype), [
    ["isAccelerometerEnabled", 0], ["setKeypadEnabled", 1], ["getTouchMode", 0], ["setAccelerometerEnabled", 1],
    ["isKeypadEnabled", 0], ["isTouchEnabled", 0], ["setTouchPriority", 1], ["getTouchPriority", 0],
    ["setTouchEnabled", 1], ["setTouchMode", 1]]);
  for (const cls of ["ComAttribute", "ComAudio", "ComExtensionData", "ComRender"]) {
    assert.eq(table(ccs[cls]), [["create", 0]], cls);
  }
  assert.eq(table(ccs.ComController), [["create", 0], ["extend", 1]]);
  for (const cls of ["ActionObject", "InputDelegate"]) assert.eq(table(ccs[cls]), [], cls);
});

// --- action lists -------------------------------------------------------------------------

const SLIDE = {
  actionlist: [
    { name: "slide", loop: false, unittime: 0.05, actionnodelist: [{ tag: 7, frames: [
      { frame: 0, position: [0, 0] },
      { frame: 4, position: [100, 40], scale: [2, 2], rotation: 90, opacity: 55, color: [255, 0, 0] }] }] },
    { name: "spin", loop: true, unittime: 0.1, actionnodelist: [{ tag: 8, frames: [
      { frame: 0, rotation: 0 }, { frame: 2, rotation: 180 }] }] },
  ],
};

function stage() {
  const root = new cc.Node();
  const mid = new cc.Node();
  const sprite = new cc.Node();
  sprite.setTag(7);
  const wheel = new cc.Node();
  wheel.setTag(8);
  root.addChild(mid);
  mid.addChild(sprite);
  root.addChild(wheel);
  return { root, sprite, wheel };
}

const manager = () => ccs.ActionManager.getInstance();

test("an action list plays on the tagged nodes: linear values, holds, exact end, call once", () => {
  const { root, sprite } = stage();
  manager().initWithDictionaryEx("ui/a.json", JSON.stringify(SLIDE), root);
  const action = manager().getActionByName("ui/a.json", "slide");
  assert.ok(action instanceof ccs.ActionObject);
  assert.eq([action.getName(), action.getLoop(), action.isPlaying()], ["slide", false, false]);
  assert.near(action.getUnitTime(), 0.05);
  assert.near(action.getTotalTime(), 0.2);
  let calls = 0;
  const done = cc.CallFunc.create(() => { calls++; });
  const played = manager().playActionByName("ui/a.json", "slide", done);
  assert.ok(played === action);
  assert.ok(action.isPlaying());
  assert.eq([sprite.getPositionX(), sprite.getPositionY()], [0, 0]);
  harness.step(6, STEP);  // 0.1 s: half way
  assert.near([sprite.getPositionX(), sprite.getPositionY()], [50, 20], 1e-3);
  assert.near(sprite.getScaleX(), 2, 1e-6, "held before its only key");
  assert.eq(sprite.getOpacity(), 55);
  assert.eq(calls, 0);
  harness.step(20, STEP);
  assert.eq([sprite.getPositionX(), sprite.getPositionY(), sprite.getRotation()], [100, 40, 90]);
  assert.eq(sprite.getColor(), { r: 255, g: 0, b: 0 });
  assert.eq([calls, action.isPlaying()], [1, false]);
  assert.near(action.getCurrentTime(), 0.2);
  manager().releaseActions();
});

test("a looping action wraps; stepping, jumping and pausing by hand", () => {
  const { root, wheel } = stage();
  manager().initWithDictionaryEx("ui/a.json", JSON.stringify(SLIDE), root);
  const spin = manager().playActionByName("ui/a.json", "spin");
  harness.step(15, STEP);  // 0.25 s of a 0.2 s loop
  assert.near(wheel.getRotation(), 45, 1e-3);
  assert.ok(spin.isPlaying());
  spin.pause();
  harness.step(5, STEP);
  assert.near(wheel.getRotation(), 45, 1e-3);
  spin.updateToFrameByTime(0.15);
  assert.near([spin.getCurrentTime(), wheel.getRotation()], [0.15, 135], 1e-4);
  spin.updateToFrameByTime(0.05);
  spin.simulationActionUpdate(0.05);
  assert.near([spin.getCurrentTime(), wheel.getRotation()], [0.1, 90], 1e-4);
  assert.throws(() => spin.simulationActionUpdate(NaN), "js_cocos2dx_studio_ActionObject_simulationActionUpdate : Error processing arguments");
  spin.simulationActionUpdate(-1);
  spin.simulationActionUpdate(Infinity);
  assert.near(spin.getCurrentTime(), 0.1, 1e-6, "hostile steps stand still");
  spin.setUnitTime(0.2);
  assert.near(spin.getTotalTime(), 0.4);
  manager().releaseActions();
});

test("actions by (file, name); reload replaces; releaseActions drops all; the root holds nothing", () => {
  const { root, sprite } = stage();
  const m = manager();
  m.initWithDictionaryEx("one.json", JSON.stringify(SLIDE), root);
  m.initWithDictionaryEx("two.json", JSON.stringify({ actionlist: [{ name: "slide", unittime: 1,
    actionnodelist: [{ tag: 7, frames: [{ frame: 0, position: [5, 6] }] }] }] }), root);
  assert.near(m.getActionByName("one.json", "slide").getTotalTime(), 0.2);
  assert.eq(m.getActionByName("two.json", "slide").getTotalTime(), 0);
  assert.eq([m.getActionByName("one.json", "nope"), m.getActionByName("three.json", "slide")], [null, null]);
  m.playActionByName("two.json", "slide", null);
  assert.eq([sprite.getPositionX(), sprite.getPositionY()], [5, 6]);
  m.initWithDictionaryEx("one.json", JSON.stringify({ actionlist: [{ name: "other" }] }), root);
  assert.eq(m.getActionByName("one.json", "slide"), null);
  assert.ok(m.getActionByName("one.json", "other"));
  assert.eq(m.stopActionByName("two.json", "slide").isPlaying(), false);
  m.releaseActions();
  assert.eq([m.getActionByName("one.json", "other"), m.getActionByName("two.json", "slide")], [null, null]);
  assert.eq(m.playActionByName("two.json", "slide"), null);
});

// A looping walk of the node tagged 7 along x, 10 px per 0.1 s (0 to 40 * dir).
const walk = (dir) => JSON.stringify({ actionlist: [{ name: "walk", loop: true, unittime: 0.1, actionnodelist: [
  { tag: 7, frames: [{ frame: 0, position: [0, 0] }, { frame: 4, position: [40 * dir, 0] }] }] }] });

test("an action that is replaced or released stops: its node stays, a later action on it moves it alone", () => {
  for (const [what, leave] of [
    ["loaded again", (m, root) => m.initWithDictionaryEx("walk.json", JSON.stringify({ actionlist: [{ name: "rest" }] }), root)],
    ["released", (m) => m.releaseActions()],
    ["its manager destroyed", () => ccs.ActionManager.destroyInstance()],
  ]) {
    const { root, sprite } = stage();
    manager().initWithDictionaryEx("walk.json", walk(1), root);
    const old = manager().playActionByName("walk.json", "walk");  // kept: collecting it is not what stops it
    harness.step(9, STEP);
    assert.near(sprite.getPositionX(), 15, 1e-3, what);
    leave(manager(), root);
    assert.eq(old.isPlaying(), false, what);
    harness.step(12, STEP);
    harness.gc();
    assert.near(sprite.getPositionX(), 15, 1e-3, what + ": the node stays");
    manager().initWithDictionaryEx("back.json", walk(-1), root);
    manager().playActionByName("back.json", "walk");
    harness.step(12, STEP);
    assert.near(sprite.getPositionX(), -20, 1e-3, what + ": the later action alone");
    manager().releaseActions();
  }
});

test("malformed input: not JSON fails and keeps actions; bad entries are skipped and logged", () => {
  const { root, sprite } = stage();
  const m = manager();
  m.initWithDictionaryEx("a.json", JSON.stringify(SLIDE), root);
  assert.throws(() => m.initWithDictionaryEx("a.json", "{not json", root),
                "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : Error processing arguments");
  assert.ok(m.getActionByName("a.json", "slide"), "kept");
  const logs = harness.logs(() => m.initWithDictionaryEx("a.json", JSON.stringify({ actionlist: [
    5, { name: "ok", actionnodelist: [{ frames: [] }, { tag: 7, frames: [{ position: [1, 1] }, { frame: 1, position: [1], rotation: 30 }] }] }] }), root));
  assert.ok(logs.length >= 4, logs.join("\n"));
  const ok = m.getActionByName("a.json", "ok");
  ok.updateToFrameByTime(5);
  assert.eq([sprite.getRotation(), sprite.getPositionX()], [30, 0]);
  assert.ok(harness.logs(() => m.initWithDictionaryEx("b.json", "[1, 2]", root)).length > 0);
  // texts that are not plain ASCII: other characters, and a NUL that ends the text
  m.initWithDictionaryEx("c.json", JSON.stringify({ actionlist: [{ name: "glissé→" }] }) + "\u0000junk", root);
  assert.ok(m.getActionByName("c.json", "glissé→"));
  assert.eq(m.getActionByName("b.json", "ok"), null);
  m.releaseActions();
});

test("messages of the manager and action natives", () => {
  const m = manager();
  const root = new cc.Node();
  const action = new ccs.ActionObject();
  for (const [call, message] of [
    [() => m.initWithDictionaryEx("a", "{}"), "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : wrong number of arguments: 2, was expecting 3"],
    [() => m.initWithDictionaryEx("a", "{}", null), "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : Error processing arguments"],
    [() => m.initWithDictionaryEx("a", "{}", {}), "Invalid Native Object"],
    [() => m.initWithDictionaryEx({}, "{}", root), "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : Error processing arguments"],
    [() => ccs.ActionManager.prototype.initWithDictionaryEx.call({}, "a", "{}", root), "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : Invalid Native Object"],
    [() => m.playActionByName("a", "b", 5), "js_cocos2dx_studio_ActionManagerEx_playActionByName : wrong number of arguments"],
    [() => m.playActionByName("a", "b", {}), "Invalid Native Object"],
    [() => m.initWithBinary("a", null, null, null), "js_cocos2dx_studio_ActionManagerEx_initWithBinary : Error processing arguments"],
    [() => m.initWithBinary("a", {}, null, null), "Invalid Native Object"],
    [() => m.initWithBinary("a"), "js_cocos2dx_studio_ActionManagerEx_initWithBinary : wrong number of arguments: 1, was expecting 4"],
    [() => action.initWithBinary(root, 1, 5), "js_cocos2dx_studio_ActionObject_initWithBinary : Error processing arguments"],
    [() => action.initWithBinary(null, 1, {}), "Invalid Native Object"],
    [() => action.play(5), "js_cocos2dx_studio_ActionObject_play : wrong number of arguments"],
    [() => action.play(1, 2), "js_cocos2dx_studio_ActionObject_play : wrong number of arguments"],
    [() => action.setUnitTime(NaN), "js_cocos2dx_studio_ActionObject_setUnitTime : Error processing arguments"],
    [() => action.addActionNode({}), "Invalid Native Object"],
    [() => action.addActionNode(root), "Invalid Native Object"],
    [() => ccs.ActionManager.getInstance(1), "js_cocos2dx_studio_ActionManagerEx_getInstance : wrong number of arguments"],
    [() => ccs.ActionManager.destroyInstance(1), "js_cocos2dx_studio_ActionManagerEx_destroyInstance : wrong number of arguments"],
  ]) {
    assert.throws(call, message);
  }
  assert.stops(() => new ccs.ActionManager());
  action.setName(12);
  assert.eq(action.getName(), "12");
  action.play(null);
  assert.ok(action.isPlaying());
  action.stop();
  assert.eq(action.isPlaying(), false);
});

test("getInstance keeps one script object; destroyInstance unlinks it and the next is new", () => {
  const first = ccs.ActionManager.getInstance();
  assert.ok(first === ccs.ActionManager.getInstance());
  first.initWithDictionaryEx("k.json", JSON.stringify(SLIDE), new cc.Node());
  ccs.ActionManager.destroyInstance();
  assert.throws(() => first.releaseActions(), "js_cocos2dx_studio_ActionManagerEx_releaseActions : Invalid Native Object");
  const second = ccs.ActionManager.getInstance();
  assert.ok(second !== first);
  assert.eq(second.getActionByName("k.json", "slide"), null);
  ccs.ActionManager.destroyInstance();
  ccs.ActionManager.destroyInstance();
  harness.gc();
  assert.ok(ccs.ActionManager.getInstance() instanceof ccs.ActionManager);
});

// --- components ---------------------------------------------------------------------------

test("ComAttribute: typed values, defaults, parse merges a JSON object", () => {
  const attr = ccs.ComAttribute.create();
  attr.setInt("i", 7);
  attr.setFloat("f", 1.5);
  attr.setBool("b", true);
  attr.setString("s", "text");
  assert.eq([attr.getInt("i"), attr.getFloat("f"), attr.getBool("b"), attr.getString("s")], [7, 1.5, true, "text"]);
  assert.eq([attr.getInt("x"), attr.getFloat("x"), attr.getBool("x"), attr.getString("x")], [0, 0, false, ""]);
  assert.eq([attr.getInt("x", 3), attr.getFloat("x", 2.5), attr.getBool("x", true), attr.getString("x", "d")],
            [3, 2.5, true, "d"]);
  harness.writeFile("attr.json", JSON.stringify({ hp: 10, speed: 2.25, alive: false, title: "hero", list: [1], i: 9 }));
  assert.eq(attr.parse("attr.json"), true);
  assert.eq([attr.getInt("hp"), attr.getFloat("speed"), attr.getBool("alive", true), attr.getString("title"), attr.getInt("i")],
            [10, 2.25, false, "hero", 9]);
  assert.eq(attr.getInt("list", -1), -1, "not a plain value: skipped");
  harness.writeFile("attr_none.json", JSON.stringify({ hp: { max: 3 }, speed: [1], title: null, alive: true }));
  assert.eq(attr.parse("attr_none.json"), true);
  assert.eq([attr.getInt("hp", -1), attr.getFloat("speed", -1), attr.getString("title", "none"), attr.getBool("alive")],
            [-1, -1, "none", true], "an object, array or null member takes the earlier value away");
  attr.setInt("hp", 10);
  harness.writeFile("bad.json", "{\"hp\": ");
  assert.eq(attr.parse("bad.json"), false);
  assert.eq(attr.parse("missing.json"), false);
  assert.eq(attr.getInt("hp"), 10, "unchanged");
  assert.throws(() => attr.getBool("a", 1, 2), "js_cocos2dx_studio_ComAttribute_getBool : wrong number of arguments: 3, was expecting 1");
  assert.throws(() => attr.getFloat("a", NaN), "js_cocos2dx_studio_ComAttribute_getFloat : Error processing arguments");
  assert.throws(() => ccs.ComAttribute.create(1), "js_cocos2dx_studio_ComAttribute_create : wrong number of arguments");
});

test("ComAudio plays through the simple audio engine with its file and loop flag", () => {
  const audio = cc.AudioEngine.getInstance();
  const com = new ccs.ComAudio();
  com.setBackgroundMusicVolume(0.25);
  assert.near(audio.getMusicVolume(), 0.25);
  com.setEffectsVolume(0.5);
  assert.near(audio.getEffectsVolume(), 0.5);
  com.setFile("audio/tone.wav");
  com.setLoop(true);
  assert.eq([com.getFile(), com.isLoop()], ["audio/tone.wav", true]);
  com.start();
  assert.ok(audio.isMusicPlaying());
  assert.ok(com.isBackgroundMusicPlaying());
  com.stop();
  assert.eq(audio.isMusicPlaying(), false);
  assert.ok(com.playEffect() > 0);
  assert.ok(com.playEffect("audio/tone.wav", false) > 0);
  assert.eq(com.playEffect("audio/missing.wav"), 0);
  com.stopAllEffects();
  com.playBackgroundMusic("audio/missing.wav");
  assert.eq(audio.isMusicPlaying(), false);
  assert.throws(() => com.playBackgroundMusic({}), "js_cocos2dx_studio_ComAudio_playBackgroundMusic : wrong number of arguments");
  assert.throws(() => com.stopBackgroundMusic(1, 2), "js_cocos2dx_studio_ComAudio_stopBackgroundMusic : wrong number of arguments");
  assert.throws(() => com.setBackgroundMusicVolume(NaN), "js_cocos2dx_studio_ComAudio_setBackgroundMusicVolume : Error processing arguments");
  assert.throws(() => com.setBackgroundMusicVolume(), "js_cocos2dx_studio_ComAudio_setBackgroundMusicVolume : wrong number of arguments: 0, was expecting 1");
  com.setBackgroundMusicVolume(1);
  com.setEffectsVolume(1);
  // end() ends the engine; a kept cc.AudioEngine object no longer reaches it
  com.end();
  assert.throws(() => audio.getMusicVolume(), /Invalid Native Object/);
  assert.ok(cc.AudioEngine.getInstance() !== audio);
});

test("ComRender puts its node under its owner while added; its name is its text", () => {
  const owner = new cc.Node();
  const shown = new cc.Node();
  const render = ccs.ComRender.create(shown, "look");
  assert.ok(render instanceof ccs.ComRender);
  assert.eq(render.getName(), "look");
  assert.ok(render.getNode() === shown);
  assert.ok(owner.addComponent(render));
  assert.ok(shown.getParent() === owner);
  const other = new cc.Node();
  render.setNode(other);
  assert.eq([shown.getParent(), other.getParent() === owner], [null, true]);
  owner.removeComponent("look");
  assert.eq(other.getParent(), null);
  assert.ok(ccs.ComRender.create() instanceof ccs.ComRender);
  assert.eq(ccs.ComRender.create().getNode(), null);
  assert.throws(() => render.setNode({}), "Invalid Native Object");
});

test("ComExtensionData keeps its text and action tag", () => {
  const data = ccs.ComExtensionData.create();
  data.setCustomProperty("k=v");
  data.setActionTag(42);
  assert.eq([data.getCustomProperty(), data.getActionTag()], ["k=v", 42]);
});

test("ComController subclasses get onAdd, onEnter and update each frame; the switches work on them", () => {
  const seen = [];
  const Ctl = ccs.ComController.extend({
    onAdd() { seen.push("add"); },
    onEnter() { seen.push("enter"); },
    update(dt) { seen.push(dt > 0 ? "update" : "bad"); },
  });
  const ctl = new Ctl();
  const scene = new cc.Scene();
  const node = new cc.Node();
  scene.addChild(node);
  node.addComponent(ctl);
  const director = cc.Director.getInstance();
  director.pushScene(scene);
  harness.step(3, STEP);
  director.popScene();
  harness.step(1, STEP);
  assert.eq(seen.slice(0, 2), ["add", "enter"]);
  assert.ok(seen.filter((s) => s === "update").length >= 2, seen.join());
  const d = ccs.InputDelegate.prototype;
  const plain = ccs.ComController.create();
  assert.eq([d.isTouchEnabled.call(plain), d.getTouchMode.call(plain), d.getTouchPriority.call(plain)], [false, 0, 0]);
  d.setTouchEnabled.call(plain, 1);
  d.setKeypadEnabled.call(plain, true);
  d.setAccelerometerEnabled.call(plain, "yes");
  d.setTouchMode.call(plain, 1);
  d.setTouchPriority.call(plain, "-3");
  assert.eq([d.isTouchEnabled.call(plain), d.isKeypadEnabled.call(plain), d.isAccelerometerEnabled.call(plain),
             d.getTouchMode.call(plain), d.getTouchPriority.call(plain)], [true, true, true, 1, -3]);
  assert.eq(d.isTouchEnabled.call(ctl), false);
  assert.throws(() => d.isTouchEnabled.call(new cc.Node()), "js_cocos2dx_studio_InputDelegate_isTouchEnabled : Invalid Native Object");
  assert.throws(() => d.setTouchPriority.call(plain), "js_cocos2dx_studio_InputDelegate_setTouchPriority : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => d.setTouchPriority.call(plain, {}), "js_cocos2dx_studio_InputDelegate_setTouchPriority : Error processing arguments");
});

test("ComController.prototype.ctor ties a new controller to a plain object", () => {
  const obj = Object.create(ccs.ComController.prototype);
  obj.ctor();
  obj.setName("brain");
  assert.eq(obj.getName(), "brain");
  ccs.InputDelegate.prototype.setTouchEnabled.call(obj, true);
  assert.eq(ccs.InputDelegate.prototype.isTouchEnabled.call(obj), true);
});
