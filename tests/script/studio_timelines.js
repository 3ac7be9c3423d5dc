// Timelines: the natives of ccs.ActionTimeline, ccs.ActionTimelineData and
// ccs.Timeline, and the timeline player they drive (stepped by hand and by
// the director).

const ownFunctions = (o) => Object.getOwnPropertyNames(o).filter((k) => typeof o[k] === "function" && k !== "constructor");
const STEP = 1 / 60;

test("tables: names in order, declared lengths, statics", () => {
  const table = [
    ["setFrameEventCallFunc", 1], ["clearFrameEndCallFuncs", 0], ["setAnimationEndCallFunc", 2], ["addTimeline", 1],
    ["getCurrentFrame", 0], ["getStartFrame", 0], ["pause", 0], ["start", 0], ["init", 0], ["removeTimeline", 1],
    ["setLastFrameCallFunc", 1], ["isAnimationInfoExists", 1], ["getTimelines", 0], ["play", 2], ["getAnimationInfo", 1],
    ["resume", 0], ["addFrameEndCallFunc", 3], ["removeAnimationInfo", 1], ["getTimeSpeed", 0], ["addAnimationInfo", 1],
    ["getDuration", 0], ["gotoFrameAndPause", 1], ["isPlaying", 0], ["removeFrameEndCallFuncs", 1], ["gotoFrameAndPlay", 1],
    ["clearFrameEventCallFunc", 0], ["getEndFrame", 0], ["setTimeSpeed", 1], ["clearLastFrameCallFunc", 0],
    ["setDuration", 1], ["setCurrentFrame", 1], ["removeFrameEndCallFunc", 2]];
  const proto = ccs.ActionTimeline.prototype;
  assert.eq(ownFunctions(proto).map((n) => [n, proto[n].length]), table);
  assert.eq(proto.IsAnimationInfoExists, undefined);
  assert.eq(ownFunctions(ccs.Timeline.prototype).map((n) => [n, ccs.Timeline.prototype[n].length]), [
    ["clone", 0], ["gotoFrame", 1], ["setNode", 1], ["getActionTimeline", 0], ["insertFrame", 2], ["setActionTag", 1],
    ["addFrame", 1], ["getFrames", 0], ["getActionTag", 0], ["getNode", 0], ["removeFrame", 1], ["setActionTimeline", 1],
    ["stepToFrame", 1]]);
  assert.eq(ownFunctions(ccs.ActionTimelineData.prototype), ["setActionTag", "init", "getActionTag"]);
  for (const [cls, length] of [["ActionTimeline", 0], ["Timeline", 0], ["ActionTimelineData", 1]]) {
    assert.eq(ownFunctions(ccs[cls]), ["create"], cls);
    assert.eq(ccs[cls].create.length, length, cls);
  }
});

test("messages of the table's natives", () => {
  const action = ccs.ActionTimeline.create();
  for (const [call, message] of [
    [() => ccs.ActionTimeline.prototype.isAnimationInfoExists.call({}, "a"), "js_cocos2dx_studio_ActionTimeline_IsAnimationInfoExists : Invalid Native Object"],
    [() => ccs.ActionTimeline.prototype.play.call(new cc.Node(), "a", true), "js_cocos2dx_studio_ActionTimeline_play : Invalid Native Object"],
    [() => action.play("a"), "js_cocos2dx_studio_ActionTimeline_play : wrong number of arguments: 1, was expecting 2"],
    [() => action.gotoFrameAndPlay("x"), "js_cocos2dx_studio_ActionTimeline_gotoFrameAndPlay : wrong number of arguments"],
    [() => action.gotoFrameAndPlay(), "js_cocos2dx_studio_ActionTimeline_gotoFrameAndPlay : wrong number of arguments"],
    [() => action.gotoFrameAndPlay(1, 2, 3, true, 5), "js_cocos2dx_studio_ActionTimeline_gotoFrameAndPlay : wrong number of arguments"],
    [() => action.addAnimationInfo({ name: "a", startIndex: 0 }), "js_cocos2dx_studio_ActionTimeline_addAnimationInfo : Error processing arguments"],
    [() => action.addFrameEndCallFunc("x", "k", () => {}), "js_cocos2dx_studio_ActionTimeline_addFrameEndCallFunc : Error processing arguments"],
    [() => action.setTimeSpeed(NaN), "js_cocos2dx_studio_ActionTimeline_setTimeSpeed : Error processing arguments"],
    [() => action.addTimeline({}), "Invalid Native Object"],
    [() => action.addTimeline(ccs.PositionFrame.create()), "Invalid Native Object"],
    [() => action.addTimeline(5), "js_cocos2dx_studio_ActionTimeline_addTimeline : Error processing arguments"],
    [() => action.setFrameEventCallFunc(), "js_cocos2dx_studio_ActionTimeline_setFrameEventCallFunc : wrong number of arguments: 0, was expecting 1"],
    [() => ccs.ActionTimelineData.create(), "js_cocos2dx_studio_ActionTimelineData_create : wrong number of arguments"],
    [() => ccs.ActionTimelineData.create("x"), "js_cocos2dx_studio_ActionTimelineData_create : Error processing arguments"],
    [() => ccs.ActionTimeline.create(1), "js_cocos2dx_studio_ActionTimeline_create : wrong number of arguments"],
    [() => ccs.Timeline.create(1), "js_cocos2dx_studio_Timeline_create : wrong number of arguments"],
    [() => ccs.Timeline.create().insertFrame(ccs.PositionFrame.create()), "js_cocos2dx_studio_Timeline_insertFrame : wrong number of arguments: 1, was expecting 2"],
    [() => ccs.Timeline.create().setActionTimeline(ccs.Timeline.create()), "Invalid Native Object"],
  ]) {
    assert.throws(call, message);
  }
  assert.eq(harness.call(() => action.gotoFrameAndPlay("x")).logs, []);
  action.setTimeSpeed("2");
  assert.eq(action.getTimeSpeed(), 2);
  action.addTimeline(null);
  assert.eq(action.getTimelines(), []);
  assert.eq(ccs.ActionTimelineData.create(7.9).getActionTag(), 7);
});

test("animation ranges: records in and out, the rename of IsAnimationInfoExists", () => {
  const action = ccs.ActionTimeline.create();
  action.addAnimationInfo({ name: "walk", startIndex: "2", endIndex: 9.7 });
  assert.eq(action.isAnimationInfoExists("walk"), true);
  assert.eq(action.isAnimationInfoExists("run"), false);
  const info = action.getAnimationInfo("walk");
  assert.eq(info, { name: "walk", startIndex: 2, endIndex: 9 });
  info.startIndex = 5;
  assert.ok(action.getAnimationInfo("walk") !== info);
  assert.eq(action.getAnimationInfo("walk").startIndex, 2);
  assert.eq(action.getAnimationInfo("none"), { name: "", startIndex: 0, endIndex: 0 });
  action.removeAnimationInfo("walk");
  assert.eq(action.isAnimationInfoExists("walk"), false);
});

test("links: addTimeline, addFrame, setNode and the getters", () => {
  const action = new ccs.ActionTimeline();
  const timeline = new ccs.Timeline();
  const frame = ccs.PositionFrame.create();
  const node = new cc.Node();
  timeline.addFrame(frame);
  action.addTimeline(timeline);
  timeline.setNode(node);
  assert.ok(timeline.getActionTimeline() === action);
  assert.ok(frame.getTimeline() === timeline);
  assert.ok(frame.getNode() === node && timeline.getNode() === node);
  assert.eq(action.getTimelines(), [timeline]);
  assert.eq(timeline.getFrames(), [frame]);
  const second = ccs.ScaleFrame.create();
  timeline.insertFrame(second, 0);
  assert.eq(timeline.getFrames(), [second, frame]);
  timeline.removeFrame(second);
  assert.eq(second.getTimeline(), null);
  action.removeTimeline(timeline);
  assert.eq([timeline.getActionTimeline(), action.getTimelines().length], [null, 0]);
  timeline.setActionTag(12);
  const copy = timeline.clone();
  assert.eq([copy.getActionTag(), copy.getNode(), copy.getFrames().length], [12, null, 1]);
  assert.ok(copy.getFrames()[0] !== frame && copy.getFrames()[0] instanceof ccs.PositionFrame);
  const data = new ccs.ActionTimelineData();
  assert.eq(data.init(4), true);
  data.setActionTag(5);
  assert.eq(data.getActionTag(), 5);
});

// A node with a timeline of position key frames (x only) at the given frames.
function positionTrack(keys, node = new cc.Node()) {
  const timeline = ccs.Timeline.create();
  for (const [index, x, tweenType = 0, tween = true] of keys) {
    const frame = ccs.PositionFrame.create();
    frame.setFrameIndex(index);
    frame.setPosition({ x, y: 0 });
    frame.setTweenType(tweenType);
    frame.setTween(tween);
    timeline.addFrame(frame);
  }
  timeline.setNode(node);
  return { timeline, node };
}

function eventTrack(indices, log) {
  const timeline = ccs.Timeline.create();
  for (const index of indices) {
    const frame = ccs.EventFrame.create();
    frame.setFrameIndex(index);
    frame.setEvent(`e${index}`);
    timeline.addFrame(frame);
  }
  return timeline;
}

test("the state at every frame: last key frame, tweened toward the next; nothing before the first", () => {
  const { timeline, node } = positionTrack([[2, 10], [6, 50, 0], [8, 90, 0, false], [10, 0]]);
  node.setPosition(-1, -1);
  const action = ccs.ActionTimeline.create();
  action.addTimeline(timeline);
  action.setDuration(12);
  const xs = [];
  for (let i = 0; i <= 12; i++) {
    action.gotoFrameAndPause(i);
    assert.eq(action.getCurrentFrame(), i);
    xs.push(node.getPositionX());
  }
  assert.eq(xs, [-1, -1, 10, 20, 30, 40, 50, 70, 90, 90, 0, 0, 0]);
  assert.eq(action.isPlaying(), false);
});

test("a timeline of several kinds: each kind tweens toward its own next key frame", () => {
  const { timeline, node } = positionTrack([[0, 0], [10, 100]]);
  const visible = ccs.VisibleFrame.create();
  visible.setFrameIndex(4);
  visible.setVisible(false);
  timeline.addFrame(visible);
  const rotation = ccs.RotationFrame.create();
  rotation.setFrameIndex(2);
  rotation.setRotation(90);
  timeline.addFrame(rotation);
  timeline.setNode(node);
  timeline.gotoFrame(5);
  assert.eq([node.getPositionX(), node.isVisible(), node.getRotation()], [50, false, 90]);
  timeline.gotoFrame(3);
  assert.near(node.getPositionX(), 30, 1e-4);
  assert.eq(node.isVisible(), false);
  node.setVisible(true);
  timeline.stepToFrame(3);  // entering frame 3 enters no visibility frame
  assert.eq(node.isVisible(), true);
  timeline.stepToFrame(4);
  assert.eq([node.getPositionX(), node.isVisible()], [40, false]);
});

test("tween types: sine, quad, cubic, back, bounce; unknown types are linear", () => {
  for (const [type, at] of [[1, 1 - Math.cos(Math.PI / 8)], [2, Math.sin(Math.PI / 8)], [4, 0.0625], [5, 0.4375],
    [6, 0.125], [8, 1 - 0.75 ** 3], [25, 0.25 * 0.25 * (2.70158 * 0.25 - 1.70158)], [29, 7.5625 * 0.0625], [99, 0.25]]) {
    const { timeline, node } = positionTrack([[0, 0, type], [4, 100]]);
    timeline.gotoFrame(1);
    assert.near(node.getPositionX(), 100 * at, 1e-3, `type ${type}`);
  }
});

test("plays: the first step enters the start frame too; n steps of 1/60 s move n frames", () => {
  const log = [];
  const action = ccs.ActionTimeline.create();
  action.setDuration(1000);
  action.addFrameEndCallFunc(0, "k", () => log.push(action.getCurrentFrame()));
  action.addFrameEndCallFunc(1, "k", () => log.push(action.getCurrentFrame()));
  action.addFrameEndCallFunc(2, "k", () => log.push(action.getCurrentFrame()));
  action.gotoFrameAndPlay(0);
  assert.eq([action.isPlaying(), action.getStartFrame(), action.getEndFrame(), action.getCurrentFrame()], [true, 0, 1000, 0]);
  assert.eq(log, []);
  action.step(STEP);
  assert.eq(log, [0, 1]);
  action.step(STEP);
  assert.eq(log, [0, 1, 2]);
  for (let i = 0; i < 997; i++) action.step(STEP);
  assert.eq(action.getCurrentFrame(), 999);
  action.step(STEP);
  assert.eq(action.getCurrentFrame(), 1000);
  action.step(STEP);
  assert.eq(action.getCurrentFrame(), 0);  // looped
  assert.eq(action.isDone ? action.isDone() : false, false);
});

test("speeds: half speed enters each frame on every other step; fast steps enter every frame passed, in order", () => {
  for (const [speed, steps, expected] of [
    [0.5, 5, [[0], [1], [], [2], []]],
    [3, 2, [[0, 1, 2, 3], [4, 5, 6]]],
    [2.5, 2, [[0, 1, 2], [3, 4, 5]]],
  ]) {
    const log = [];
    const action = ccs.ActionTimeline.create();
    action.setDuration(100);
    for (let i = 0; i < 10; i++) action.addFrameEndCallFunc(i, "k", () => log[log.length - 1].push(i));
    action.setTimeSpeed(speed);
    action.gotoFrameAndPlay(0);
    for (let i = 0; i < steps; i++) {
      log.push([]);
      action.step(STEP);
    }
    assert.eq(log, expected, `speed ${speed}`);
  }
});

test("entering a frame: timelines in order, frame ends, last frame, animation end; loops and stops", () => {
  const log = [];
  const action = ccs.ActionTimeline.create();
  const events = eventTrack([1, 3]);
  const { timeline, node } = positionTrack([[0, 0], [3, 30]]);
  action.addTimeline(events);
  action.addTimeline(timeline);
  action.setFrameEventCallFunc(function (frame) {
    log.push(`event ${frame.getEvent()} at ${this.getCurrentFrame()} x=${node.getPositionX()}`);
    assert.ok(this === action);
    assert.ok(frame === events.getFrames()[frame.getEvent() === "e1" ? 0 : 1]);
  });
  action.addFrameEndCallFunc(3, "a", () => log.push("end 3 a"));
  action.addFrameEndCallFunc(3, "b", () => log.push("end 3 b"));
  action.setLastFrameCallFunc(() => log.push("last"));
  action.setAnimationEndCallFunc("hop", () => log.push("hop done"));
  action.addAnimationInfo({ name: "hop", startIndex: 1, endIndex: 3 });
  action.play("hop", false);
  assert.eq(node.getPositionX(), 10);
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(log, ["event e1 at 1 x=10", "event e3 at 3 x=20", "end 3 a", "end 3 b", "last", "hop done"]);
  assert.eq([action.isPlaying(), action.getCurrentFrame()], [false, 3]);
  log.length = 0;
  action.gotoFrameAndPlay(1, 3, true);  // a looping range plays on; no animation name
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(log, ["event e1 at 1 x=10", "event e3 at 3 x=20", "end 3 a", "end 3 b", "last", "event e1 at 1 x=30"]);
  assert.eq(action.isPlaying(), true);
});

test("jumps fire nothing; plays of every form set the range", () => {
  const log = [];
  const action = ccs.ActionTimeline.create();
  action.addTimeline(eventTrack([0, 2, 5]));
  action.setFrameEventCallFunc((f) => log.push(f.getEvent()));
  action.addFrameEndCallFunc(2, "k", () => log.push("end"));
  action.setDuration(5);
  action.gotoFrameAndPause(2);
  action.setCurrentFrame(2);
  action.getTimelines()[0].gotoFrame(5);
  assert.eq(log, []);
  for (const [args, range] of [[[1], [1, 5, 1]], [[2, false], [2, 5, 2]], [[1, 4, true], [1, 4, 1]], [[0, 4, 3, false], [0, 4, 3]]]) {
    action.gotoFrameAndPlay(...args);
    assert.eq([action.getStartFrame(), action.getEndFrame(), action.getCurrentFrame()], range, `${args}`);
  }
  action.start();
  assert.eq([action.getStartFrame(), action.getEndFrame(), action.getCurrentFrame(), action.isPlaying()], [0, 5, 0, true]);
  action.pause();
  action.step(STEP);
  assert.eq(log, []);
  action.resume();
  action.step(STEP);
  assert.eq(log, ["e0"]);
  action.getTimelines()[0].stepToFrame(5);
  assert.eq(log, ["e0", "e5"]);
});

test("a callback that plays again ends the step; a throwing callback is reported and runs again next time", () => {
  const action = ccs.ActionTimeline.create();
  action.setDuration(10);
  const log = [];
  action.addFrameEndCallFunc(2, "jump", () => { log.push("jump"); action.gotoFrameAndPlay(6, 10, false); });
  action.addFrameEndCallFunc(7, "x", () => log.push(7));
  action.gotoFrameAndPlay(0);
  action.setTimeSpeed(5);
  action.step(STEP);
  assert.eq([log, action.getCurrentFrame()], [["jump"], 6]);
  action.step(STEP);
  assert.eq(log, ["jump", 7]);

  let calls = 0;
  action.setLastFrameCallFunc(() => { calls++; throw new Error("boom"); });
  action.setTimeSpeed(1);
  action.gotoFrameAndPlay(0, 0, true);
  const first = harness.call(() => action.step(STEP));
  assert.eq(first.status, "ok");
  assert.ok(harness.lastFormattedLog().includes("boom"), harness.lastFormattedLog());
  action.step(STEP);
  assert.eq(calls, 3);
});

test("empty callables: null, numbers and strings install nothing, and clear/remove drop callbacks", () => {
  const action = ccs.ActionTimeline.create();
  action.setDuration(3);
  action.setLastFrameCallFunc(null);
  action.setFrameEventCallFunc(5);
  action.addFrameEndCallFunc(1, "k", "not a function");
  action.addTimeline(eventTrack([1]));
  action.gotoFrameAndPlay(0, 3, false);
  for (let i = 0; i < 4; i++) action.step(STEP);
  let hits = 0;
  action.addFrameEndCallFunc(1, "a", () => hits++);
  action.addFrameEndCallFunc(1, "b", () => hits++);
  action.addFrameEndCallFunc(2, "c", () => hits++);
  action.removeFrameEndCallFunc(1, "a");
  action.gotoFrameAndPlay(0, 3, false);
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(hits, 2);
  action.removeFrameEndCallFuncs(1);
  action.gotoFrameAndPlay(0, 3, false);
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(hits, 3);
  action.clearFrameEndCallFuncs();
  action.setLastFrameCallFunc(() => hits++);
  action.clearLastFrameCallFunc();
  action.setFrameEventCallFunc(() => hits++);
  action.clearFrameEventCallFunc();
  action.gotoFrameAndPlay(0, 3, false);
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(hits, 3);
  assert.throws(() => action.addFrameEndCallFunc("x", "k", () => hits++),
    "js_cocos2dx_studio_ActionTimeline_addFrameEndCallFunc : Error processing arguments");
  action.gotoFrameAndPlay(0, 3, false);
  for (let i = 0; i < 4; i++) action.step(STEP);
  assert.eq(hits, 3);
});

// A running scene holding `node`.
function stage(node) {
  const director = cc.Director.getInstance();
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1);
  scene.addChild(node);
  return scene;
}

test("runAction: the director steps it; timelines find their nodes by action tag", () => {
  const root = new cc.Node();
  const child = new cc.Node();
  const deep = new cc.Sprite();
  root.addChild(child);
  child.addChild(deep);
  deep.setUserObject(ccs.ActionTimelineData.create(3));
  child.setUserObject(ccs.ActionTimelineData.create(4));
  const action = ccs.ActionTimeline.create();
  const track = positionTrack([[0, 0], [10, 100]], null);
  track.timeline.setNode(null);
  track.timeline.setActionTag(3);
  const visible = ccs.Timeline.create();
  visible.setActionTag(4);
  const hide = ccs.VisibleFrame.create();
  hide.setFrameIndex(5);
  hide.setVisible(false);
  visible.addFrame(hide);
  action.addTimeline(track.timeline);
  action.addTimeline(visible);
  action.setDuration(10);
  stage(root);
  root.runAction(action);
  assert.ok(track.timeline.getNode() === deep && visible.getNode() === child);
  assert.ok(hide.getNode() === child);
  action.gotoFrameAndPlay(0, false);
  const xs = [];
  for (let i = 0; i < 12; i++) {
    harness.step(1, STEP);
    xs.push([action.getCurrentFrame(), deep.getPositionX(), child.isVisible()]);
  }
  assert.eq(xs.map((r) => r[0]), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10]);
  assert.near(xs.map((r) => r[1]), [10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100], 1e-4);
  assert.eq(xs.map((r) => r[2]), [true, true, true, true, false, false, false, false, false, false, false, false]);
  assert.eq(root.getNumberOfRunningActions(), 1);  // never done
});

// A timeline of `node` whose inner action frame (at frame 0) stands the
// node's action at `singleFrame`.
function innerFrameTrack(node, singleFrame) {
  const timeline = ccs.Timeline.create();
  const frame = ccs.InnerActionFrame.create();
  frame.setInnerActionType(2);
  frame.setSingleFrameIndex(singleFrame);
  timeline.addFrame(frame);
  timeline.setNode(node);
  return { timeline, frame };
}

test("discrete frames: z order, texture (sprite frame or image), blend, inner action", () => {
  const sprite = new cc.Sprite();
  const timeline = ccs.Timeline.create();
  const add = (cls, index, set) => {
    const f = ccs[cls].create();
    f.setFrameIndex(index);
    set(f);
    timeline.addFrame(f);
  };
  add("ZOrderFrame", 1, (f) => f.setZOrder(7));
  add("TextureFrame", 2, (f) => f.setTextureName("images/quad.png"));
  add("BlendFuncFrame", 3, (f) => f.setBlendFunc({ src: 1, dst: 1 }));
  timeline.setNode(sprite);
  timeline.stepToFrame(1);
  assert.eq(sprite.getLocalZOrder(), 7);
  timeline.stepToFrame(2);
  assert.ok(sprite.getTexture() !== null);
  assert.eq(sprite.getContentSize().width > 0, true);
  timeline.gotoFrame(3);
  assert.eq(sprite.getBlendFunc(), { src: 1, dst: 1 });

  const child = new cc.Node();
  const inner = ccs.ActionTimeline.create();
  inner.setDuration(20);
  const innerTrack = positionTrack([[0, 0], [20, 200]], child);
  inner.addTimeline(innerTrack.timeline);
  const parent = new cc.Node();
  parent.addChild(child);
  stage(parent);
  child.runAction(inner);
  const { timeline: outer, frame } = innerFrameTrack(child, 5);
  outer.stepToFrame(0);
  assert.eq([inner.isPlaying(), inner.getCurrentFrame(), child.getPositionX()], [false, 5, 50]);
  frame.setInnerActionType(1);
  frame.setStartFrameIndex(2);
  frame.setEndFrameIndex(4);
  outer.stepToFrame(0);
  assert.eq([inner.isPlaying(), inner.getStartFrame(), inner.getEndFrame(), child.getPositionX()], [true, 2, 4, 20]);
  inner.addAnimationInfo({ name: "tail", startIndex: 15, endIndex: 20 });
  frame.setEnterWithName(true);
  frame.setAnimationName("tail");
  frame.setInnerActionType(0);
  outer.stepToFrame(0);
  assert.eq([inner.getStartFrame(), inner.getEndFrame(), child.getPositionX()], [15, 20, 150]);
});

test("inner action frames do not drive their own action, and cycles of inner actions end", () => {
  const a = new cc.Node(), b = new cc.Node();
  const actions = [ccs.ActionTimeline.create(), ccs.ActionTimeline.create()];
  actions.forEach((action, i) => {
    const timeline = ccs.Timeline.create();
    const frame = ccs.InnerActionFrame.create();
    frame.setInnerActionType(2);
    timeline.addFrame(frame);
    timeline.setNode(i === 0 ? a : b);  // a's action drives b's, and b's drives a's
    action.addTimeline(timeline);
  });
  a.runAction(actions[1]);
  b.runAction(actions[0]);
  actions[0].gotoFrameAndPause(0);
  const self = ccs.ActionTimeline.create();
  const timeline = ccs.Timeline.create();
  timeline.addFrame(ccs.InnerActionFrame.create());
  timeline.setNode(a);
  self.addTimeline(timeline);
  a.runAction(self);
  self.gotoFrameAndPause(0);
  assert.eq(self.getCurrentFrame(), 0);
});

test("an inner action frame drives the timeline its node's action manager runs, whatever else targets the node", () => {
  // holder runs one action, `inner`; `outer` (started by hand on holder, not
  // run) stands inner at frame 3. The order the timelines were made in and
  // a stray timeline started by hand on holder change nothing.
  for (const order of ["inner first", "outer first", "stray last"]) {
    const holder = new cc.Node();
    const made = {};
    for (const name of order === "outer first" ? ["outer", "inner"] : ["inner", "outer"]) made[name] = ccs.ActionTimeline.create();
    const { inner, outer } = made;
    inner.setDuration(10);
    inner.addTimeline(positionTrack([[0, 0], [10, 100]], holder).timeline);
    inner.gotoFrameAndPlay(0, 10, true);
    outer.addTimeline(innerFrameTrack(holder, 3).timeline);
    outer.setDuration(5);
    stage(holder);
    holder.runAction(inner);
    outer.startWithTarget(holder);
    let stray = null;
    if (order === "stray last") {
      stray = ccs.ActionTimeline.create();
      stray.setDuration(10);
      stray.gotoFrameAndPlay(0, 10, true);
      stray.startWithTarget(holder);
    }
    outer.gotoFrameAndPlay(0, 5, true);
    outer.step(STEP);
    harness.step(2, STEP);
    assert.eq([inner.isPlaying(), inner.getCurrentFrame()], [false, 3], order);
    assert.near(holder.getPositionX(), 30, 1e-4, order);
    if (stray) assert.eq([stray.isPlaying(), stray.getCurrentFrame()], [true, 0], order);
  }
});

test("a running timeline keeps calling its callbacks after their script objects are unreachable", () => {
  const node = new cc.Node();
  const hits = [];
  (() => {
    const action = ccs.ActionTimeline.create();
    action.setDuration(2);
    const marker = { n: 0 };
    action.setLastFrameCallFunc(function () { hits.push(++marker.n); assert.ok(this instanceof ccs.ActionTimeline); });
    action.gotoFrameAndPlay(0, 2, true);
    node.runAction(action);
  })();
  stage(node);
  for (let i = 0; i < 3; i++) {
    harness.gc();
    harness.gc(true);
    harness.step(3, STEP);
  }
  assert.eq(hits, [1, 2, 3]);
  node.stopAllActions();
  harness.step(3, STEP);
  assert.eq(hits, [1, 2, 3]);
});

test("a function installed twice lives until its last relay goes", () => {
  const action = ccs.ActionTimeline.create();
  action.setDuration(1);
  let hits = 0;
  (() => {
    const f = () => hits++;
    action.setLastFrameCallFunc(f);
    action.addFrameEndCallFunc(1, "k", f);
  })();
  action.clearLastFrameCallFunc();
  for (let i = 0; i < 2; i++) {
    harness.gc(true);
    harness.step(1);
  }
  action.gotoFrameAndPlay(0, 1, false);
  action.step(STEP);
  assert.eq(hits, 1);
});

test("a callback lives while installed; a replaced one is let go", () => {
  const action = ccs.ActionTimeline.create();
  harness.gc();
  harness.step(1);
  const before = harness.liveRefs();
  (() => {
    const held = new cc.Node();
    action.setLastFrameCallFunc(() => held.getTag());
  })();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step(1);
  }
  assert.eq(harness.liveRefs(), before + 1, "the closure's node lives");
  action.setLastFrameCallFunc(() => {});
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step(1);
  }
  assert.eq(harness.liveRefs(), before, "the replaced closure and its node are gone");
});

test("a callback let go withdraws only its own registration of the function", () => {
  const action = ccs.ActionTimeline.create();
  const f = () => {};
  jsb.registerNativeRef(action, f);  // another holder of the same function
  action.setLastFrameCallFunc(f);
  action.setFrameEventCallFunc(f);
  assert.eq(jsb.nativeRefsOf(action).get(f), 3);
  action.clearLastFrameCallFunc();
  action.setFrameEventCallFunc(() => {});
  assert.eq(jsb.nativeRefsOf(action).get(f), 1, "the other holder's registration stays");
  jsb.unregisterNativeRef(action, f);
  assert.eq(jsb.nativeRefsOf(action).has(f), false);
});
