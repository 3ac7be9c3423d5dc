// Builder documents: cc._Reader loads node graphs (JSON) and their
// timelines; cc.BuilderAnimationManager plays them over the director's
// frames; the script layer (class "") calls its owner's methods.

const ownFunctions = (o) => Object.getOwnPropertyNames(o).filter((k) => typeof o[k] === "function" && k !== "constructor");
const table = (o) => ownFunctions(o).map((n) => [n, o[n].length]);
const STEP = 1 / 60;

test("tables: names in order, declared lengths, statics and the hand-written four", () => {
  assert.eq(table(cc.BuilderAnimationManager.prototype), [
    ["moveAnimationsFromNode", 2], ["setAutoPlaySequenceId", 1], ["getDocumentCallbackNames", 0],
    ["actionForSoundChannel", 1], ["setBaseValue", 3], ["getDocumentOutletNodes", 0], ["getLastCompletedSequenceName", 0],
    ["setRootNode", 1], ["runAnimationsForSequenceNamedTweenDuration", 2], ["addDocumentOutletName", 1],
    ["getRootContainerSize", 0], ["setDocumentControllerName", 1], ["setObject", 3], ["getContainerSize", 1],
    ["actionForCallbackChannel", 1], ["getDocumentOutletNames", 0], ["addDocumentCallbackControlEvents", 1], ["init", 0],
    ["getKeyframeCallbacks", 0], ["getDocumentCallbackControlEvents", 0], ["setRootContainerSize", 1],
    ["runAnimationsForSequenceIdTweenDuration", 2], ["getRunningSequenceName", 0], ["getAutoPlaySequenceId", 0],
    ["addDocumentCallbackName", 1], ["getRootNode", 0], ["addDocumentOutletNode", 1], ["setDelegate", 1],
    ["getSequenceDuration", 1], ["addDocumentCallbackNode", 1], ["runAnimationsForSequenceNamed", 1], ["getSequenceId", 1],
    ["setCallFunc", 2], ["getDocumentCallbackNodes", 0], ["setSequences", 1], ["debug", 0], ["getDocumentControllerName", 0],
    ["setCompletedAnimationCallback", 2]]);
  assert.eq(table(cc._Reader.prototype), [
    ["getAnimationManager", 0], ["setAnimationManager", 1], ["addOwnerOutletName", 1], ["getOwnerCallbackNames", 0],
    ["addDocumentCallbackControlEvents", 1], ["setCCBRootPath", 1], ["addOwnerOutletNode", 1], ["getOwnerCallbackNodes", 0],
    ["readSoundKeyframesForSeq", 1], ["getCCBRootPath", 0], ["getOwnerCallbackControlEvents", 0], ["getOwnerOutletNodes", 0],
    ["readUTF8", 0], ["addOwnerCallbackControlEvents", 1], ["getOwnerOutletNames", 0], ["readCallbackKeyframesForSeq", 1],
    ["getAnimationManagersForNodes", 0], ["getNodesWithAnimationManagers", 0], ["load", 2]]);
  // load: read-only, permanent, not enumerable
  const load = Object.getOwnPropertyDescriptor(cc._Reader.prototype, "load");
  assert.eq([typeof load.value, load.value.length, load.enumerable, load.writable, load.configurable], ["function", 2, false, false, false]);
  assert.eq(Object.getOwnPropertyDescriptor(cc.BuilderAnimationManager.prototype, "setCompletedAnimationCallback").enumerable, false);
  for (const name of ["create", "loadScene", "setResolutionScale"]) assert.eq(typeof cc._Reader[name], "function", name);
  assert.eq([cc._Reader.create.length, cc._Reader.loadScene.length, cc._Reader.setResolutionScale.length], [2, 2, 1]);
  assert.eq([cc._Reader.prototype._className, cc.BuilderAnimationManager.prototype._className], ["CCBReader", "CCBAnimationManager"]);
  assert.eq([cc._Reader.prototype.__is_ref, cc._Reader.extend, cc.BuilderAnimationManager.extend], [true, undefined, undefined]);
});

const DOC = {
  controller: "Ctl",
  root: {
    class: "", name: "root", tag: 1, size: [200, 100],
    outlet: { target: "root", name: "rootOutlet" },
    children: [
      { class: "Sprite", name: "logo", tag: 5, position: [10, 20], opacity: 255, color: [255, 255, 255], image: "images/quad.png",
        outlet: { target: "owner", name: "logo" } },
      { class: "Menu", name: "menu", children: [
        { class: "MenuItemImage", name: "play", image: "images/quad.png", callback: { target: "owner", selector: "onPlay:", events: 1 } },
        { class: "MenuItemImage", name: "quit", image: "images/quad.png", callback: { target: "root", selector: "on:Qu:it:", events: 2 } }] },
      { class: "LayerColor", name: "shade", outlet: { target: "root", name: "shade" } },
    ],
  },
  sequences: [
    { id: 0, name: "intro", duration: 0.29, autoPlay: true, next: 1,
      tracks: [
        { node: "logo", property: "position", keyframes: [{ time: 0, value: [10, 20] }, { time: 0.2, value: [110, 220] }] },
        { node: "logo", property: "opacity", keyframes: [{ time: 0, value: 0 }, { time: 0.29, value: 255 }] },
        { node: "logo", property: "visible", keyframes: [{ time: 0, value: false }, { time: 0.05, value: true }] },
        { node: "shade", property: "color", keyframes: [{ time: 0, value: [0, 0, 0] }, { time: 0.29, value: [255, 100, 50] }] },
        { node: "shade", property: "rotation", keyframes: [{ time: 0.29, value: 90 }] },
        { node: "shade", property: "scale", keyframes: [{ time: 0, value: 1 }, { time: 0.29, value: [2, 3] }] }],
      callbacks: [{ time: 0.15, target: "root", selector: "onHalf" }, { time: 0.25, target: "owner", selector: "onLate:" }],
      sounds: [{ time: 0.1, file: "audio/tone.wav" }] },
    { id: 1, name: "outro", duration: 0.1,
      tracks: [{ node: "logo", property: "position", keyframes: [{ time: 0, value: [110, 220] }, { time: 0.1, value: [0, 0] }] }] },
  ],
};

// A document whose root has a chain of `levels` nodes below it.
const nodeChain = (levels) =>
  `{"root": ${'{"class": "Node", "children": ['.repeat(levels)}{"class": "Node"}${"]}".repeat(levels)}}`;

function write(name, doc) {
  harness.writeFile(name, typeof doc === "string" ? doc : JSON.stringify(doc));
  return name;
}

function loadDoc(owner, doc = DOC) {
  const reader = cc._Reader.create();
  const root = reader.load(write("doc.ccbj", doc), owner);
  return { reader, root, manager: reader.getAnimationManager() };
}

test("a load builds the graph, fills the owner and document lists and gives the root a manager", () => {
  const owner = {};
  const { reader, root, manager } = loadDoc(owner);
  assert.ok(root instanceof cc.Node);
  assert.eq([root.getName(), root.getTag(), root.getChildrenCount()], ["root", 1, 3]);
  const logo = root.getChildByName("logo");
  assert.ok(logo instanceof cc.Sprite);
  assert.eq(logo.getTag(), 5);
  assert.ok(root.getChildByName("menu").getChildByName("play") instanceof cc.MenuItemImage);
  assert.ok(root.getChildByName("shade") instanceof cc.LayerColor);
  assert.eq(reader.getOwnerOutletNames(), ["logo"]);
  assert.ok(reader.getOwnerOutletNodes()[0] === logo);
  assert.eq([reader.getOwnerCallbackNames(), reader.getOwnerCallbackControlEvents()], [["onPlay:"], [1]]);
  assert.ok(reader.getOwnerCallbackNodes()[0] === root.getChildByName("menu").getChildByName("play"));
  assert.eq(manager.getDocumentOutletNames(), ["rootOutlet", "shade"]);
  assert.ok(manager.getDocumentOutletNodes()[0] === root);
  assert.eq([manager.getDocumentCallbackNames(), manager.getDocumentCallbackControlEvents()], [["on:Qu:it:"], [2]]);
  assert.eq(manager.getDocumentControllerName(), "Ctl");
  assert.ok(manager.getRootNode() === root);
  assert.eq(manager.getRootContainerSize(), cc.Director.getInstance().getWinSize());
  assert.ok(reader.getNodesWithAnimationManagers()[0] === root);
  assert.ok(reader.getAnimationManagersForNodes()[0] === manager);
  assert.eq(manager.getKeyframeCallbacks(), ["onHalf", "onLate:"]);
  assert.eq([manager.getSequenceId("intro"), manager.getSequenceId("outro"), manager.getSequenceId("nope")], [0, 1, -1]);
  assert.near(manager.getSequenceDuration("intro"), 0.29);
  assert.eq([manager.getAutoPlaySequenceId(), manager.getRunningSequenceName()], [0, "intro"]);
  // a second load empties the owner lists
  reader.load(write("small.ccbj", { root: { class: "Node" } }), owner);
  assert.eq([reader.getOwnerOutletNames(), reader.getOwnerCallbackNames()], [[], []]);
  const sized = reader.load("small.ccbj", null, { width: 30, height: 40 });
  assert.eq(reader.getAnimationManager().getRootContainerSize(), { width: 30, height: 40 });
  assert.eq(reader.getAnimationManager().getRunningSequenceName(), null);
  assert.ok(sized instanceof cc.Node);
  harness.step(40, STEP);
});

test("the manager plays over the director's frames: values, exact last keys, callbacks, sounds, chaining", () => {
  const calls = [];
  const owner = { onPlay() { calls.push(["play", this === owner]); }, onLate() { calls.push(["late", this === owner]); },
                  onQuit() { calls.push(["quit", arguments.length]); }, onHalf() { calls.push(["half-owner"]); } };
  const { root, manager } = loadDoc(owner);
  const logo = root.getChildByName("logo");
  const shade = root.getChildByName("shade");
  let completions = [];
  manager.setCompletedAnimationCallback(owner, function () { completions.push([manager.getLastCompletedSequenceName(), this === owner]); });
  manager.setCallFunc(cc.CallFunc.create(() => calls.push(["half"])), "onHalf");
  assert.eq([logo.getPositionX(), logo.getPositionY(), logo.isVisible()], [10, 20, false]);
  harness.step(6, STEP);  // 0.1 s
  assert.near([logo.getPositionX(), logo.getPositionY()], [60, 120], 1e-3);
  assert.eq(logo.isVisible(), true);
  assert.eq(calls, []);
  harness.step(6, STEP);  // 0.2 s
  assert.eq(calls, [["half"]]);
  harness.step(6, STEP);  // 0.3 s: the intro (0.29 s) has ended
  assert.eq([logo.getPositionX(), logo.getPositionY(), logo.getOpacity()], [110, 220, 255]);
  assert.eq(shade.getColor(), { r: 255, g: 100, b: 50 });
  assert.eq([shade.getRotation(), shade.getScaleX(), shade.getScaleY()], [90, 2, 3]);
  assert.eq(calls, [["half"], ["late", true]]);
  assert.eq(completions, [["intro", true]]);
  assert.eq(manager.getRunningSequenceName(), "outro");
  harness.step(10, STEP);
  assert.eq([logo.getPositionX(), logo.getPositionY()], [0, 0]);
  assert.eq(completions, [["intro", true], ["outro", true]]);
  assert.eq([manager.getRunningSequenceName(), manager.getLastCompletedSequenceName()], [null, "outro"]);
  // the items call the owner's methods of their stripped selector names
  root.getChildByName("menu").getChildByName("play").activate();
  root.getChildByName("menu").getChildByName("quit").activate();
  assert.eq(calls.slice(2), [["play", true], ["quit", 0]]);
  // run again by name: only "outro"; the completion callback runs once per end
  manager.runAnimationsForSequenceNamed("outro");
  harness.step(10, STEP);
  assert.eq(completions.length, 3);
  manager.runAnimationsForSequenceNamed("nope");
  assert.eq(manager.getRunningSequenceName(), null);
});

test("outlets set no property; a root of another class than \"\" calls no callback but the manager's own", () => {
  for (const rootClass of ["", "Node"]) {
    const calls = [];
    const owner = { onPlay() { calls.push("play"); }, onHalf() { calls.push("half"); }, onLate() { calls.push("late"); },
                    onQuit() { calls.push("quit"); } };
    const { reader, root, manager } = loadDoc(owner, { ...DOC, root: { ...DOC.root, class: rootClass } });
    assert.eq([owner.logo, root.rootOutlet, root.shade], [undefined, undefined, undefined], `${rootClass}: nothing assigned`);
    assert.eq([reader.getOwnerOutletNames(), manager.getDocumentOutletNames()], [["logo"], ["rootOutlet", "shade"]]);
    if (rootClass) manager.setCallFunc(cc.CallFunc.create(() => calls.push("own half")), "onHalf");
    harness.step(18, STEP);
    root.getChildByName("menu").getChildByName("play").activate();
    root.getChildByName("menu").getChildByName("quit").activate();
    assert.eq(calls, rootClass ? ["own half"] : ["half", "late", "play", "quit"], `root class "${rootClass}"`);
  }
});

// box starts at (0, 0), turned 90, opaque and visible; "move" takes it from
// x 100 at its start to x 200 at 0.5 s.
const TWEEN_DOC = {
  root: { class: "Node", name: "root", children: [{ class: "Node", name: "box", rotation: 90 }] },
  sequences: [{ id: 0, name: "move", duration: 0.5,
    tracks: [{ node: "box", property: "position", keyframes: [{ time: 0, value: [100, 0] }, { time: 0.5, value: [200, 0] }] }] }],
};

test("a tween duration moves each animated property to the sequence's first key, then the sequence plays", () => {
  const { root, manager } = loadDoc(null, TWEEN_DOC);
  const box = root.getChildByName("box");
  const done = [];
  manager.setCompletedAnimationCallback(root, () => done.push(manager.getLastCompletedSequenceName()));
  manager.runAnimationsForSequenceNamedTweenDuration("move", 0.5);
  assert.eq(box.getPositionX(), 0, "nothing moves before a frame");
  const xs = [];
  for (let i = 0; i < 3; i++) { harness.step(15, STEP); xs.push(box.getPositionX()); }
  assert.near(xs, [50, 100, 150], 1e-2, "0.25 s and 0.5 s of tween, then 0.25 s of the sequence");
  assert.eq(done, []);
  harness.step(20, STEP);
  assert.eq([box.getPositionX(), done], [200, ["move"]]);
  manager.runAnimationsForSequenceNamedTweenDuration("move", 0);
  assert.eq(box.getPositionX(), 100, "no tween: the first key at once");
});

test("a sequence starting puts the properties it does not animate back to their base values", () => {
  const base = [  // property, base value, the value set before the run, read back
    ["rotation", 30, (n) => n.setRotation(10), (n) => n.getRotation()],
    ["opacity", 40, (n) => n.setOpacity(255), (n) => n.getOpacity()],
    ["scale", [2, 3], (n) => n.setScale(1), (n) => [n.getScaleX(), n.getScaleY()]],
    ["color", { r: 10, g: 20, b: 30 }, (n) => n.setColor({ r: 255, g: 255, b: 255 }), (n) => n.getColor()],
    ["visible", false, (n) => n.setVisible(true), (n) => n.isVisible()],
    ["position", [7, 8], (n) => n.setPosition(0, 0), (n) => n.getPositionX()],  // animated: the track's
  ];
  const { root, manager } = loadDoc(null, TWEEN_DOC);
  const box = root.getChildByName("box");
  for (const [name, value] of base) manager.setBaseValue(value, box, name);
  for (const [, , set] of base) set(box);
  manager.runAnimationsForSequenceNamed("move");
  assert.eq(base.map(([, , , read]) => read(box)), [30, 40, [2, 3], { r: 10, g: 20, b: 30 }, false, 100]);
  box.setRotation(90);
  box.setVisible(true);
  box.setPosition(0, 0);
  manager.runAnimationsForSequenceNamedTweenDuration("move", 0.5);
  harness.step(15, STEP);
  assert.near([box.getRotation(), box.getPositionX()], [60, 50], 1e-2, "tweened back over the tween duration");
  assert.eq(box.isVisible(), true, "visibility changes at the tween's end");
  harness.step(20, STEP);
  assert.eq([box.getRotation(), box.isVisible()], [30, false]);
});

test("a target without function calls nothing; a throwing callback does not stop the manager", () => {
  const { manager } = loadDoc({});
  const seen = [];
  manager.setCompletedAnimationCallback(() => seen.push("never"));
  harness.step(30, STEP);
  assert.eq(seen, []);
  manager.setCompletedAnimationCallback({}, () => { seen.push("x"); throw new Error("boom"); });
  manager.runAnimationsForSequenceIdTweenDuration(1, 0);
  harness.step(10, STEP);
  assert.eq(seen, ["x"]);
  assert.stops(() => manager.setCompletedAnimationCallback());
});

test("no owner, no calls; the owner lives while the proxies do", () => {
  const reader = cc._Reader.create();
  const root = reader.load(write("doc.ccbj", DOC));
  const quit = root.getChildByName("menu").getChildByName("quit");
  quit.activate();  // nothing to call
  let hits = 0;
  const root2 = reader.load("doc.ccbj", (function () { return { onQuit() { hits++; } }; })());
  harness.gc();
  root2.getChildByName("menu").getChildByName("quit").activate();
  assert.eq(hits, 1);
  harness.step(30, STEP);
});

test("the document lists point at the root without keeping it: it goes with its last reference", () => {
  const read = (function () {
    const reader = cc._Reader.create();
    reader.load(write("listed.ccbj", { root: { class: "Node", name: "root",
      outlet: { target: "root", name: "self" }, callback: { target: "root", selector: "onSelf", events: 1 },
      children: [{ class: "Node", name: "kid", outlet: { target: "root", name: "kid" } }] } }));
    return reader.getAnimationManager();
  })();
  const byHand = new cc.BuilderAnimationManager();
  (function () {
    const [a, b] = ["a", "b"].map((name) => { const n = new cc.Node(); n.setName(name); return n; });
    byHand.addDocumentOutletNode(b);  // listed before it is the root
    byHand.setRootNode(a);
    byHand.addDocumentOutletNode(a);  // listed as the root
    byHand.addDocumentCallbackNode(a);
    byHand.setRootNode(b);  // a is an ordinary node again: held from now on
  })();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step(1, STEP);  // the natives let go by collected objects are released at the frame's end
  }
  const names = (nodes) => nodes.map((n) => n.getName());
  assert.eq([read.getRootNode(), names(read.getDocumentOutletNodes()), names(read.getDocumentCallbackNodes())],
            [null, ["kid"], []]);
  assert.eq([byHand.getRootNode(), names(byHand.getDocumentOutletNodes()), names(byHand.getDocumentCallbackNodes())],
            [null, ["a"], ["a"]]);
});

test("bad documents give null and log the file and the reason", () => {
  const reader = cc._Reader.create();
  for (const [name, text, reason] of [
    ["missing.ccbj", null, /missing\.ccbj.*no such file/],
    ["broken.ccbj", "{\"root\": ", /broken\.ccbj/],
    ["noroot.ccbj", "{}", /noroot\.ccbj: no root node/],
    ["unknown.ccbj", JSON.stringify({ root: { class: "Node", children: [{ class: "Rocket" }] } }), /unknown\.ccbj: unknown class "Rocket"/],
    ["deep.ccbj", `{"root": {"class": "Node"}, "x": ${"[".repeat(1000000)}${"]".repeat(1000000)}}`,
     /deep\.ccbj: JSON parse error at offset \d+: nested deeper than 512 levels$/],
    ["chain20000.ccbj", nodeChain(20000), /chain20000\.ccbj: JSON parse error at offset \d+: nested deeper than 512 levels$/],
    ["chain129.ccbj", nodeChain(129), /chain129\.ccbj: nodes nested deeper than 128 levels$/],
  ]) {
    if (text !== null) write(name, text);
    let result;
    const logs = harness.logs(() => { result = reader.load(name); });
    assert.eq(result, null, name);
    assert.ok(logs.some((l) => reason.test(l)), `${name}: ${logs.join("\n")}`);
  }
  let node = reader.load(write("chain128.ccbj", nodeChain(128)));
  for (let i = 0; i < 128; i++) node = node.getChildren()[0];
  assert.eq(node.getChildrenCount(), 0, "128 levels below the root are read");
  const deepScene = cc._Reader.loadScene.call(reader, "chain128.ccbj", new cc.Node());
  let levels = 1;
  for (node = deepScene.getChildren().find((c) => c.getChildrenCount()); node.getChildrenCount(); levels++)
    node = node.getChildren()[0];
  assert.eq(levels, 129, "the deepest graph fits into a scene");
  const scene = cc._Reader.loadScene.call(reader, write("ok.ccbj", { root: { class: "Layer" } }), new cc.Node());
  assert.ok(scene instanceof cc.Scene);
  assert.ok(scene.getChildren().some((c) => c instanceof cc.Layer));
  assert.eq(cc._Reader.loadScene.call(reader, "missing.ccbj", new cc.Node()), null);
});

test("messages and forms of the hand-written natives", () => {
  const reader = cc._Reader.create();
  const a = cc._Reader.create();
  assert.ok(a !== reader && a instanceof cc._Reader);
  write("ok.ccbj", { root: { class: "Node" } });
  assert.ok(reader.load("ok.ccbj", null) instanceof cc.Node);
  assert.throws(() => cc._Reader.loadScene.call(reader, "ok.ccbj", null), "Invalid Native Object");
  assert.throws(() => cc._Reader.loadScene("ok.ccbj"), "Invalid Native Object");
  assert.throws(() => cc._Reader.prototype.load.call({}, "ok.ccbj"), "Invalid Native Object");
  assert.eq(harness.call(() => reader.load("ok.ccbj", null, null, 4)).status, "stopped");
  assert.eq(harness.call(() => reader.load()).status, "stopped");
  const bad = harness.call(() => reader.load({}));
  assert.eq([bad.status, bad.message], ["threw", "Error processing arguments"]);
  assert.eq(harness.call(() => cc.BuilderAnimationManager.prototype.setCompletedAnimationCallback.call(reader.getAnimationManager())).status, "stopped");
  assert.throws(() => cc.BuilderAnimationManager.prototype.setCompletedAnimationCallback.call({}, {}), "Invalid Native Object");
  const m = new cc.BuilderAnimationManager();
  for (const [call, message] of [
    [() => m.setSequences(5), "js_cocos2dx_builder_CCBAnimationManager_setSequences : Error processing arguments"],
    [() => m.actionForCallbackChannel({}), "Invalid Native Object"],
    [() => m.runAnimationsForSequenceNamedTweenDuration("a", NaN), "js_cocos2dx_builder_CCBAnimationManager_runAnimationsForSequenceNamedTweenDuration : Error processing arguments"],
    [() => m.setDelegate(new cc.Node()), "Invalid Native Object"],
    [() => m.setRootNode(5), "js_cocos2dx_builder_CCBAnimationManager_setRootNode : Error processing arguments"],
    [() => m.getSequenceId(), "js_cocos2dx_builder_CCBAnimationManager_getSequenceId : wrong number of arguments: 0, was expecting 1"],
    [() => new cc._Reader(1, 2), "js_cocos2dx_builder_CCBReader_constructor : wrong number of arguments"],
    [() => new cc._Reader(null, null, null, null, null), "js_cocos2dx_builder_CCBReader_constructor : wrong number of arguments"],
    [() => new cc._Reader({}), "Invalid Native Object"],
    [() => new cc._Reader(null, new cc.Node()), "Invalid Native Object"],
    [() => cc._Reader.setResolutionScale(), "js_cocos2dx_builder_CCBReader_setResolutionScale : wrong number of arguments"],
    [() => cc.BuilderAnimationManager.prototype.debug.call({}), "js_cocos2dx_builder_CCBAnimationManager_debug : Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
  assert.eq(m.actionForCallbackChannel(null), null);
  assert.eq(m.actionForSoundChannel(null), null);
  assert.eq([m.init(), m.getRunningSequenceName(), m.getSequenceId("x"), m.getAutoPlaySequenceId()], [true, null, -1, -1]);
  m.setSequences([]);
  m.setDelegate(null);
  // constructor forms: none, a reader (copied), null (the shared library), the library form
  for (const args of [[], [reader], [null], [null, null], [null, null, null, null]]) {
    const r = new cc._Reader(...args);
    assert.ok(r instanceof cc._Reader, `${args.length} arguments`);
  }
  reader.setCCBRootPath("res/");
  assert.eq(new cc._Reader(reader).getCCBRootPath(), "res/");
  assert.eq([reader.readUTF8(), reader.readSoundKeyframesForSeq(null), reader.readCallbackKeyframesForSeq(null)], ["", false, false]);
  cc._Reader.setResolutionScale(2);
  cc._Reader.setResolutionScale(1);
  const seen = [];
  cc._Reader.prototype._ctor = function (...args) { seen.push(args.length); };
  try {
    new cc._Reader(null, null);
  } finally {
    delete cc._Reader.prototype._ctor;
  }
  assert.eq(seen, [2]);
});

test("document lists, container sizes and channels by hand", () => {
  const m = new cc.BuilderAnimationManager();
  const node = new cc.Node();
  node.setContentSize(7, 8);
  m.addDocumentOutletName("a");
  m.addDocumentOutletNode(node);
  m.addDocumentCallbackName("cb:");
  m.addDocumentCallbackNode(node);
  m.addDocumentCallbackControlEvents(4);
  m.setDocumentControllerName("C");
  assert.eq([m.getDocumentOutletNames(), m.getDocumentCallbackNames(), m.getDocumentCallbackControlEvents(), m.getDocumentControllerName()],
            [["a"], ["cb:"], [4], "C"]);
  assert.ok(m.getDocumentOutletNodes()[0] === node && m.getDocumentCallbackNodes()[0] === node);
  m.setRootContainerSize({ width: 3, height: 4 });
  assert.eq([m.getContainerSize(null), m.getContainerSize(node)], [{ width: 3, height: 4 }, { width: 7, height: 8 }]);
  m.setRootNode(node);
  assert.ok(m.getRootNode() === node);
  m.setBaseValue(5, node, "opacity");
  m.setObject(node, node, "x");
  m.moveAnimationsFromNode(node, new cc.Node());
  m.debug();
});

test("a root given to its own manager as an object value goes with its last reference", () => {
  const before = settledRefs();
  for (const rootFirst of [true, false]) {
    (function () {
      const m = new cc.BuilderAnimationManager();
      const node = new cc.Node();
      if (rootFirst) m.setRootNode(node);
      m.setObject(node, node, "x");
      m.setObject(node, new cc.Node(), "y");
      if (!rootFirst) m.setRootNode(node);
    })();
    assert.eq(settledRefs(), before, rootFirst ? "root set first" : "object set first");
  }
});

// Graphs whose callbacks close over their root: a graph that script drops
// (never shown, or shown and replaced) goes with them; one that only script
// keeps still calls them once it is shown. Each document spins its root
// over a sequence that chains to itself.
const director = cc.Director.getInstance();
const LOOP = { id: 0, name: "loop", duration: 0.1, autoPlay: true, next: 0,
  tracks: [{ node: "root", property: "rotation", keyframes: [{ time: 0, value: 0 }, { time: 0.1, value: 90 }] }] };
const QUIT = { class: "Menu", name: "menu", children: [
  { class: "MenuItemImage", name: "quit", image: "images/quad.png", callback: { target: "root", selector: "onQuit:" } }] };
// name, document, what script adds to the manager (the root as `root`),
// what the callbacks record while the graph is shown
const GRAPHS = [
  ["sequence callbacks of a root that calls its owner", { root: { class: "", name: "root", children: [QUIT] },
    sequences: [{ ...LOOP, callbacks: [{ time: 0.05, target: "root", selector: "onHalf:" }] }] }, null, ["half root", "quit root"]],
  ["a bare chained sequence", { root: { class: "Node", name: "root" }, sequences: [LOOP] }, null, []],
  ["a completion callback", { root: { class: "Node", name: "root" }, sequences: [LOOP] },
    (manager, root, heard) => manager.setCompletedAnimationCallback(root, function () { heard.push("done " + this.getName()); }),
    ["done root"]],
  ["a function for a sequence callback of the root", { root: { class: "Node", name: "root" },
    sequences: [{ ...LOOP, callbacks: [{ time: 0.05, target: "root", selector: "onHalf" }] }] },
    (manager, root, heard) => manager.setCallFunc(cc.CallFunc.create(() => heard.push("half " + root.getName())), "onHalf"),
    ["half root"]],
];

// The graph's root; `heard` records each callback with the root's name.
function loadGraph(doc, hook, heard) {
  let root = null;
  const owner = { onHalf() { heard.push("half " + root.getName()); }, onQuit() { heard.push("quit " + root.getName()); } };
  const reader = cc._Reader.create();
  root = reader.load(write("graph.ccbj", doc), owner);
  if (hook) hook(reader.getAnimationManager(), root, heard);
  return root;
}

const settle = () => {
  for (let i = 0; i < 3; i++) {
    harness.step(1, STEP);
    harness.gc();
  }
};

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
for (const [name, doc, hook, expected] of GRAPHS) {
  test(`${name}: a dropped graph goes, shown or not`, () => {
    const heard = [];
    const show = (shown) => {
      (function () {
        const root = loadGraph(doc, hook, heard);
        if (!shown) return;
        const scene = new cc.Scene();
        scene.addChild(root);
        director.replaceScene(scene);
      })();
      harness.step(12, STEP);
      if (shown) director.replaceScene(new cc.Scene());
      settle();
    };
    show(true);  // the first fills what the caches keep
    for (const shown of [false, true]) {
      const before = harness.liveRefs();
      show(shown);
      assert.eq(harness.liveRefs(), before, shown ? "shown and replaced" : "never shown");
    }
    assert.eq(heard.length > 0, expected.length > 0, "the callbacks ran while the graph was shown");
  });

  test(`${name}: a graph only script keeps still calls its callbacks`, () => {
    const heard = [];
    const root = loadGraph(doc, hook, heard);
    settle();
    heard.length = 0;
    const scene = new cc.Scene();
    scene.addChild(root);
    director.replaceScene(scene);
    harness.step(12, STEP);  // a whole run
    if (!doc.root.class) root.getChildByName("menu").getChildByName("quit").activate();
    assert.eq([...new Set(heard)].sort(), expected);
    const rotation = root.getRotation();
    harness.step(1, STEP);
    assert.ok(root.getRotation() !== rotation, "the sequence still plays");
    director.replaceScene(new cc.Scene());
    harness.step(2, STEP);
  });
}

test("a document as deep as the reader takes, with a menu image item at its deepest level, is shown", () => {
  let doc = { class: "Menu", children: [{ class: "MenuItemImage", name: "deepItem", image: "images/quad.png" }] };
  for (let i = 0; i < 127; i++) doc = { class: "Node", children: [doc] };
  const reader = cc._Reader.create();
  const root = reader.load(write("deepmenu.ccbj", { root: doc }));
  assert.ok(root instanceof cc.Node);
  const quads = drawnQuads(root);
  let item = null;
  root.enumerateChildren("//deepItem", (node) => {
    item = node;
    return true;
  });
  assert.ok(item instanceof cc.MenuItemImage && item.isRunning());
  assert.eq([item.getNormalImage().getParent() === item, quads.length], [true, 1]);
  root.removeFromParent();
});
