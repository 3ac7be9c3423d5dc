// Scene transitions: the base classes' and the 34 concrete transitions'
// tables, their action factories, and transitions run by the director
// through frames (node events in order, the hand-over to the incoming scene).

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();

function show(scene) {
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  return scene;
}

const orientedNames = ["FlipAngular", "FlipX", "FlipY", "ZoomFlipAngular", "ZoomFlipX", "ZoomFlipY"];
const plainNames = ["CrossFade", "FadeTR", "FadeBL", "FadeDown", "FadeUp", "JumpZoom", "MoveInL", "MoveInB", "MoveInR",
  "MoveInT", "Progress", "ProgressHorizontal", "ProgressInOut", "ProgressOutIn", "ProgressRadialCCW", "ProgressRadialCW",
  "ProgressVertical", "RotoZoom", "ShrinkGrow", "SlideInL", "SlideInB", "SlideInR", "SlideInT", "SplitCols", "SplitRows",
  "TurnOffTiles"];
// Every concrete transition with a create(duration, scene) form.
const twoArgumentNames = [...plainNames, ...orientedNames, "Fade"];

// --- the base classes ---------------------------------------------------------------------

for (const [call, message] of [
  [(s) => cc.TransitionScene.create(1), "js_cocos2dx_TransitionScene_create : wrong number of arguments"],
  [(s) => cc.TransitionScene.create(1, s, 2), "js_cocos2dx_TransitionScene_create : wrong number of arguments"],
  [(s) => cc.TransitionScene.create("soon", s), "js_cocos2dx_TransitionScene_create : Error processing arguments"],
  [(s) => cc.TransitionScene.create(1, 5), "js_cocos2dx_TransitionScene_create : Error processing arguments"],
  [(s) => cc.TransitionScene.create(NaN, {}), "Invalid Native Object"],
  [(s) => cc.TransitionScene.create(1, s).getInScene(1), "js_cocos2dx_TransitionScene_getInScene : wrong number of arguments: 1, was expecting 0"],
  [(s) => cc.TransitionScene.create(1, s).initWithDuration(1), "js_cocos2dx_TransitionScene_initWithDuration : wrong number of arguments: 1, was expecting 2"],
  [(s) => new cc.TransitionFlipX().initWithDuration(1, s), "js_cocos2dx_TransitionSceneOriented_initWithDuration : wrong number of arguments: 2, was expecting 3"],
  [(s) => cc.TransitionSceneOriented.create(1, s), "js_cocos2dx_TransitionSceneOriented_create : wrong number of arguments"],
  [(s) => cc.TransitionSceneOriented.create(1, s, "up"), "js_cocos2dx_TransitionSceneOriented_create : Error processing arguments"],
  [(s) => cc.TransitionScene.prototype.finish.call({}), "js_cocos2dx_TransitionScene_finish : Invalid Native Object"],
  [(s) => cc.TransitionCrossFade.create(1, s, 2), "js_cocos2dx_TransitionCrossFade_create : wrong number of arguments"],
  [(s) => cc.TransitionMoveInB.create(1, s).action(1), "js_cocos2dx_TransitionMoveInL_action : wrong number of arguments: 1, was expecting 0"],
]) {
  test(`refused: ${message}`, () => assert.throws(() => call(new cc.Scene()), message));
}

test("duration and incoming scene", () => {
  const scene = new cc.Scene();
  const t = cc.TransitionScene.create(0.1, scene);
  assert.eq(t.getDuration(), 0.10000000149011612);
  assert.eq(t.getInScene(), scene);
  assert.eq(cc.TransitionScene.create("2", scene).getDuration(), 2);
  assert.ok(t instanceof cc.Scene);
  assert.eq(cc.TransitionSceneOriented.create(1, scene, "1") instanceof cc.TransitionSceneOriented, true);
  assert.eq(cc.TransitionSceneOriented.create(1, scene, 1.9) instanceof cc.TransitionScene, true);
});

test("a transition to no scene, to itself or to the running scene is refused", () => {
  assert.eq(cc.TransitionScene.create(1, null), null);
  assert.eq(cc.TransitionFade.create(1, null), null);
  const t = new cc.TransitionScene();
  assert.eq(t.initWithDuration(1, null), false);
  assert.eq(t.initWithDuration(1, t), false);
  const running = show(new cc.Scene());
  assert.eq(cc.TransitionFade.create(1, running), null);
  assert.eq(t.getInScene(), null);
});

test("an uninitialised transition answers from its default state and does nothing when run", () => {
  const t = new cc.TransitionScene(1, new cc.Scene());
  assert.eq(t.getInScene(), null);
  assert.eq(t.getDuration(), 0);
  t.finish();
  t.hideOutShowIn();
  show(t);
  step(3);
  assert.eq(director.getRunningScene(), t);
});

test("TransitionEaseScene: no construction, no create, no extend; reached through the transition", () => {
  assert.stops(() => new cc.TransitionEaseScene());
  assert.eq(cc.TransitionEaseScene.create, undefined);
  assert.eq(cc.TransitionEaseScene.extend, undefined);
  const move = cc.TransitionMoveInL.create(1, new cc.Scene());
  const eased = cc.TransitionEaseScene.prototype.easeActionWithAction.call(move, move.action());
  assert.ok(eased instanceof cc.EaseOut);
  assert.throws(() => cc.TransitionEaseScene.prototype.easeActionWithAction.call(new cc.Node(), null),
    "js_cocos2dx_TransitionEaseScene_easeActionWithAction : Invalid Native Object");
  assert.throws(() => cc.TransitionEaseScene.prototype.easeActionWithAction.call(cc.TransitionFade.create(1, new cc.Scene()), null),
    "js_cocos2dx_TransitionEaseScene_easeActionWithAction : Invalid Native Object");
});

// --- the concrete transitions' tables ------------------------------------------------------------

for (const name of twoArgumentNames) {
  test(`cc.Transition${name}: create(1, scene), new and ctor`, () => {
    const C = cc[`Transition${name}`];
    const scene = new cc.Scene();
    const t = C.create(1, scene);
    assert.ok(t instanceof C);
    assert.eq(t.getInScene(), scene);
    assert.eq(t.getDuration(), 1);
    assert.ok(new C() instanceof C);
    assert.eq(typeof C.extend, "function");
    assert.eq(C.create.length, 2);
    assert.throws(() => C.create(1), new RegExp(`^js_cocos2dx_Transition${name}_create : wrong number of arguments$`));
  });
}

test("TransitionFade: the colour form", () => {
  const scene = new cc.Scene();
  assert.ok(cc.TransitionFade.create(1, scene, { r: 300, g: -1, b: "x" }) instanceof cc.TransitionFade);
  assert.ok(cc.TransitionFade.create(1, scene, {}) instanceof cc.TransitionFade);
  for (const f of [() => cc.TransitionFade.create(1, scene, "red"), () => cc.TransitionFade.create(1, scene, null),
    () => cc.TransitionFade.create(1, 5), () => cc.TransitionFade.create(1, scene, {}, 4)]) {
    assert.throws(f, "js_cocos2dx_TransitionFade_create : wrong number of arguments");
  }
  assert.throws(() => cc.TransitionFade.create(1, {}), "Invalid Native Object");
  const fade = new cc.TransitionFade();
  assert.eq(fade.initWithDuration(1, scene, { r: 0, g: 0, b: 255 }), true);
  assert.throws(() => fade.initWithDuration(1), "js_cocos2dx_TransitionFade_initWithDuration : wrong number of arguments");
});

test("flips: the orientation form", () => {
  const scene = new cc.Scene();
  assert.ok(cc.TransitionFlipX.create(1, scene, 1.9) instanceof cc.TransitionFlipX);
  for (const f of [() => cc.TransitionFlipX.create(1, scene, "left"), () => cc.TransitionFlipX.create(NaN, scene, 1)]) {
    assert.throws(f, "js_cocos2dx_TransitionFlipX_create : wrong number of arguments");
  }
  assert.eq(new cc.TransitionZoomFlipY().initWithDuration(1, scene, 1), true);
});

test("page turn: three arguments; the page-turn action", () => {
  const scene = new cc.Scene();
  assert.throws(() => cc.TransitionPageTurn.create(1, scene), "js_cocos2dx_TransitionPageTurn_create : wrong number of arguments");
  assert.throws(() => cc.TransitionPageTurn.create("x", scene, true), "js_cocos2dx_TransitionPageTurn_create : Error processing arguments");
  const back = cc.TransitionPageTurn.create(1, scene, "false");
  const forward = cc.TransitionPageTurn.create(1, scene, undefined);
  assert.ok(back.actionWithSize({ width: 12, height: 16 }) instanceof cc.ReverseTime);
  const turn = forward.actionWithSize({ width: 12, height: 16 });
  assert.ok(turn instanceof cc.PageTurn3D);
  assert.eq(cc.TransitionPageTurn.create(1, scene, 0).actionWithSize({ width: 2, height: 2 }) instanceof cc.PageTurn3D, true);
  assert.throws(() => forward.actionWithSize(5), "js_cocos2dx_TransitionPageTurn_actionWithSize : Error processing arguments");
  assert.eq(new cc.TransitionPageTurn().initWithDuration(1, scene, true), true);
});

test("the progress family derives from TransitionProgress", () => {
  const t = cc.TransitionProgressRadialCW.create(1, new cc.Scene());
  assert.ok(t instanceof cc.TransitionProgress && t instanceof cc.TransitionScene && t instanceof cc.Scene);
});

// [transition, factory, class of its result]
for (const [name, make, cls] of [
  ["MoveInL.action", (s) => cc.TransitionMoveInL.create(1, s).action(), cc.MoveTo],
  ["MoveInB.action", (s) => cc.TransitionMoveInB.create(1, s).action(), cc.MoveTo],
  ["SlideInL.action", (s) => cc.TransitionSlideInL.create(1, s).action(), cc.MoveBy],
  ["SlideInT.action", (s) => cc.TransitionSlideInT.create(1, s).action(), cc.MoveBy],
  ["SplitCols.action", (s) => cc.TransitionSplitCols.create(1, s).action(), cc.SplitCols],
  ["SplitRows.action", (s) => cc.TransitionSplitRows.create(1, s).action(), cc.SplitRows],
  ["FadeTR.actionWithSize", (s) => cc.TransitionFadeTR.create(1, s).actionWithSize({ width: 4, height: 3 }), cc.FadeOutTRTiles],
  ["FadeBL.actionWithSize", (s) => cc.TransitionFadeBL.create(1, s).actionWithSize({ width: 4, height: 3 }), cc.FadeOutBLTiles],
  ["FadeUp.actionWithSize", (s) => cc.TransitionFadeUp.create(1, s).actionWithSize({ width: 4, height: 3 }), cc.FadeOutUpTiles],
  ["FadeDown.actionWithSize", (s) => cc.TransitionFadeDown.create(1, s).actionWithSize({ width: 4, height: 3 }), cc.FadeOutDownTiles],
  ["MoveInR.easeActionWithAction", (s) => cc.TransitionMoveInR.create(1, s).easeActionWithAction(cc.DelayTime.create(1)), cc.EaseOut],
  ["SlideInB.easeActionWithAction", (s) => cc.TransitionSlideInB.create(1, s).easeActionWithAction(cc.DelayTime.create(1)), cc.EaseInOut],
  ["SplitRows.easeActionWithAction", (s) => cc.TransitionSplitRows.create(1, s).easeActionWithAction(cc.DelayTime.create(1)), cc.EaseInOut],
  ["ShrinkGrow.easeActionWithAction", (s) => cc.TransitionShrinkGrow.create(1, s).easeActionWithAction(cc.DelayTime.create(1)), cc.EaseOut],
]) {
  test(`${name} gives a ${cls.prototype._className || "class"}`, () => {
    const result = make(new cc.Scene());
    assert.ok(result instanceof cls);
  });
}

test("easing that keeps the action hands back the argument's own object; null in, null out", () => {
  const scene = new cc.Scene();
  const a = cc.DelayTime.create(1);
  assert.eq(cc.TransitionTurnOffTiles.create(1, scene).easeActionWithAction(a), a);
  assert.eq(cc.TransitionFadeUp.create(1, scene).easeActionWithAction(a), a);
  const sg = cc.TransitionShrinkGrow.create(1, scene);
  assert.eq(sg.easeActionWithAction(null), null);
  assert.throws(() => sg.easeActionWithAction(5), "js_cocos2dx_TransitionShrinkGrow_easeActionWithAction : Error processing arguments");
  assert.throws(() => sg.easeActionWithAction(), "js_cocos2dx_TransitionShrinkGrow_easeActionWithAction : wrong number of arguments: 0, was expecting 1");
});

// --- running through frames ------------------------------------------------------------------------

test("a transition hands over in order: out's exit start, in's enter, then out's exit and clean-up, in's enter done", () => {
  const events = [];
  const out = show(trackedScene("out", events));
  const incoming = trackedScene("in", events);
  events.length = 0;
  director.replaceScene(cc.TransitionFade.create(1, incoming));
  step(1);
  assert.eq(events, ["out exitStart", "in enter"]);
  assert.ok(director.getRunningScene() instanceof cc.TransitionFade);
  assert.eq(director.getEventDispatcher().isEnabled(), false, "no input while the scenes change");
  step(4);
  assert.eq(events, ["out exitStart", "in enter"], "nothing more while the transition runs");
  step(2);
  assert.eq(events, ["out exitStart", "in enter", "out exit", "in enterDone", "out cleanup"]);
  assert.eq(director.getRunningScene(), incoming);
  assert.eq(out.isRunning(), false);
  assert.eq(incoming.isRunning(), true);
  assert.eq(director.getEventDispatcher().isEnabled(), true);
});

for (const name of [...twoArgumentNames, "PageTurn", "Scene"]) {
  test(`cc.Transition${name} runs through frames and hands over to its scene`, () => {
    const out = show(new cc.Scene());
    out.addChild(new cc.Sprite());
    const incoming = new cc.Scene();
    incoming.addChild(cc.NodeGrid.create());
    const C = cc[`Transition${name}`];
    const t = name === "PageTurn" ? C.create(1, incoming, true) : C.create(1, incoming);
    director.replaceScene(t);
    step(3);
    assert.eq(director.getRunningScene(), t);
    assert.eq(incoming.isRunning(), true);
    step(4);
    assert.eq(director.getRunningScene(), incoming);
    for (const s of [incoming, out]) {
      assert.eq([s.getPositionX(), s.getPositionY(), s.getScale(), s.getRotation(), s.isVisible()], [0, 0, 1, 0, true]);
    }
    assert.eq(out.isRunning(), false);
  });
}

// [transition, frames into a 1 s transition, check(out, in)]: times are (frames - 1) * 0.25.
for (const [name, make, frames, check] of [
  ["MoveInL brings the incoming scene from the left", (s) => cc.TransitionMoveInL.create(1, s), 1, (o, i) => {
    assert.eq(i.getPositionX(), -1024);
    assert.eq(o.getPositionX(), 0);
  }],
  ["SlideInR slides both scenes left", (s) => cc.TransitionSlideInR.create(1, s), 3, (o, i) => {
    assert.eq(i.getPositionX() - o.getPositionX(), 1024);
    assert.ok(o.getPositionX() < 0);
  }],
  ["ShrinkGrow shrinks the out scene while the in scene grows", (s) => cc.TransitionShrinkGrow.create(1, s), 3, (o, i) => {
    assert.ok(o.getScale() < 1 && i.getScale() > 0.001);
    assert.near(o.getScale() + i.getScale(), 1.001, 1e-3);
  }],
  ["Fade shows the in scene at half time", (s) => cc.TransitionFade.create(1, s, { r: 255, g: 0, b: 0 }), 2, (o, i) => {
    assert.eq([o.isVisible(), i.isVisible()], [true, false]);
    step(2);
    assert.eq([o.isVisible(), i.isVisible()], [false, true]);
  }],
  ["FlipX turns the out scene edge-on, then the in scene in, under orbit cameras", (s) => cc.TransitionFlipX.create(1, s), 3, (o, i) => {
    // A quarter through: the out scene turned 45 degrees about its centre.
    const edge = (scene) => scene.convertToWorldSpace({ x: 1024, y: 384 });
    assert.near(edge(o).x, 512 + 512 * Math.cos(Math.PI / 4), 1e-2);
    assert.eq([o.getScaleX(), i.isVisible()], [1, false]);
    step(2);
    assert.near(edge(i).x, 512 + 512 * Math.cos(Math.PI / 4), 1e-2);
    assert.eq([o.isVisible(), i.isVisible()], [false, true]);
  }],
]) {
  test(name, () => {
    const out = show(new cc.Scene());
    const incoming = new cc.Scene();
    director.replaceScene(make(incoming));
    step(frames);
    check(out, incoming);
    step(6);
    assert.eq(director.getRunningScene(), incoming);
  });
}

test("a tile transition draws the out scene through a grid", () => {
  show(new cc.Scene());
  const incoming = new cc.Scene();
  const t = cc.TransitionTurnOffTiles.create(1, incoming);
  director.replaceScene(t);
  step(3);
  assert.eq(director.getRunningScene(), t);
  step(5);
  assert.eq(director.getRunningScene(), incoming);
});

test("a transition replaced while it runs: the new scene enters, the incoming one leaves with it", () => {
  const out = show(new cc.Scene());
  const incoming = new cc.Scene();
  let ticks = 0;
  incoming.schedule(() => ticks++);
  director.replaceScene(cc.TransitionSlideInL.create(1, incoming));
  step(2);
  assert.eq(incoming.isRunning(), true);
  const last = new cc.Scene();
  director.replaceScene(last);
  step(1);
  assert.eq([last.isRunning(), incoming.isRunning(), out.isRunning()], [true, false, false]);
  const before = ticks;
  step(2);
  assert.eq(ticks, before, "nothing of the incoming scene runs off the stage");
  harness.gc();
  step(6);
  assert.eq(director.getRunningScene(), last);
  assert.eq(director.getEventDispatcher().isEnabled(), true, "input comes back with the transition's exit");
});

test("finish called by the script hands over once", () => {
  show(new cc.Scene());
  const incoming = new cc.Scene();
  const t = cc.TransitionCrossFade.create(5, incoming);
  director.replaceScene(t);
  step(1);
  t.finish();
  t.finish();
  step(1);
  assert.eq(director.getRunningScene(), incoming);
});

test("popSceneWithTransition runs a real transition back to the scene below", () => {
  const below = show(new cc.Scene());
  director.pushScene(new cc.Scene());
  step(1);
  for (const type of [0, 1, 2]) {
    director.pushScene(new cc.Scene());
    step(1);
    director.popSceneWithTransition(0.5, type);
    step(1);
    assert.ok(director.getRunningScene() instanceof cc.TransitionScene);
    step(4);
    assert.ok(!(director.getRunningScene() instanceof cc.TransitionScene));
  }
  assert.ok(below.isRunning() === false);
});

test("a transition pushed over a scene leaves it uncleaned for its return", () => {
  const below = show(new cc.Scene());
  let ticks = 0;
  below.schedule(() => ticks++);
  const incoming = new cc.Scene();
  director.pushScene(cc.TransitionFade.create(0.5, incoming));
  step(6);
  assert.eq(director.getRunningScene(), incoming);
  director.popScene();
  step(2);
  assert.eq(director.getRunningScene(), below);
  const before = ticks;
  step(2);
  assert.eq(ticks, before + 2, "its schedules survived");
});

test("scenes that moved on since the transition was made are entered and left once", () => {
  const events = [];
  const y = show(trackedScene("y", events));
  const x = trackedScene("x", events);
  const t = cc.TransitionCrossFade.create(0.5, x);
  show(x);
  events.length = 0;
  director.replaceScene(t);
  step(6);
  assert.eq(director.getRunningScene(), x);
  assert.eq(events, ["x enterDone"], "x was running already, y had left");
  assert.eq([x.isRunning(), y.isRunning()], [true, false]);
});

// A scene change asked for while a transition runs: the newest request wins,
// and every scene enters and leaves once. From a running scene A (the root,
// or pushed over the root R), the first change (to B through a 0.5 s fade)
// is replaced or pushed; a fifth of a second in, the second change comes.
// Once everything is done the running scene and each scene's events are
// checked; `then` pops back where a scene was pushed. Scenes are made by
// `trackedScene`, so their events read "A enter" etc.
const popToRoot = () => director.popToRootScene();
const popToLevel = (level) => () => director.popToSceneStackLevel(level);
const fadeOverA = { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit", "cleanup"] };
for (const [name, first, second, running, events, then] of [
  ["a fade replaced by a fade", "replace", (s) => director.replaceScene(cc.TransitionFade.create(0.5, s.C)), "C",
    { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit", "cleanup"], C: ["enter", "enterDone"] }],
  ["a fade replaced by a scene", "replace", (s) => director.replaceScene(s.C), "C",
    { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit", "cleanup"], C: ["enter", "enterDone"] }],
  ["a fade replaced by a cross-fade", "replace", (s) => director.replaceScene(cc.TransitionCrossFade.create(0.5, s.C)), "C",
    { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit", "cleanup"], C: ["enter", "enterDone"] }],
  ["a fade turned back to the scene it left", "replace", (s) => director.replaceScene(cc.TransitionFade.create(0.5, s.A)), "A",
    { A: ["exitStart", "enterDone"], B: ["enter", "exitStart", "exit", "cleanup"], C: [] }],
  ["a scene pushed over a fade", "replace", (s) => director.pushScene(s.C), "C",
    { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit"], C: ["enter", "enterDone"] },
    ["B", ["enter", "exitStart", "exit", "enter", "enterDone"]]],
  ["a fade pushed over a fade", "replace", (s) => director.pushScene(cc.TransitionFade.create(0.5, s.C)), "C",
    { A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit"], C: ["enter", "enterDone"] },
    ["B", ["enter", "exitStart", "exit", "enter", "enterDone"]]],
  ["a pushed fade popped", "push", (s) => director.popScene(), "A",
    { A: ["exitStart", "enterDone"], B: ["enter", "exitStart", "exit", "cleanup"], C: [] }],
  ["a pushed fade replaced by a scene", "push", (s) => director.replaceScene(s.C), "C",
    { A: ["exitStart", "exit"], B: ["enter", "exitStart", "exit", "cleanup"], C: ["enter", "enterDone"] },
    ["A", ["exitStart", "exit", "enter", "enterDone"]]],
  ["a pushed fade popped to the root", "push", popToRoot, "A",
    { A: ["exitStart", "enterDone"], B: ["enter", "exitStart", "exit", "cleanup"] }],
  ["a pushed fade popped to level 1", "push", popToLevel(1), "A",
    { A: ["exitStart", "enterDone"], B: ["enter", "exitStart", "exit", "cleanup"] }],
  ["a fade above the root popped to the root", "replace above R", popToRoot, "R",
    { R: ["enter", "enterDone"], ...fadeOverA }],
  ["a fade pushed over a pushed scene popped to the root", "push above R", popToRoot, "R",
    { R: ["enter", "enterDone"], ...fadeOverA }],
  ["a fade pushed over a pushed scene popped to level 2", "push above R", popToLevel(2), "A",
    { A: ["exitStart", "enterDone"], B: ["enter", "exitStart", "exit", "cleanup"] },
    ["R", ["enter", "enterDone"]]],
  ["a scene pushed over a fade above the root, all popped to the root before it shows", "replace above R",
    (s) => { director.pushScene(s.C); director.popToRootScene(); }, "R",
    { R: ["enter", "enterDone"], ...fadeOverA, C: ["cleanup"] }],
]) {
  test(`scene change during a transition: ${name}`, () => {
    const base = show(new cc.Scene());
    const log = [];
    const s = { R: trackedScene("R", log), A: trackedScene("A", log), B: trackedScene("B", log), C: trackedScene("C", log) };
    if (first.endsWith("above R")) {
      show(s.R);
      director.pushScene(s.A);
      step(1);
    } else {
      show(s.A);
    }
    let ticks = 0;
    s.A.schedule(() => ticks++);
    log.length = 0;
    const fade = cc.TransitionFade.create(0.5, s.B);
    if (first.startsWith("push")) director.pushScene(fade);
    else director.replaceScene(fade);
    harness.step(4, 0.05);
    assert.eq(director.getRunningScene(), fade);
    second(s);
    // Past the end of both: the first transition's end brings nothing back.
    for (let i = 0; i < 30; ++i) {
      harness.step(1, 0.05);
      assert.ok(director.getRunningScene() !== s.B, "the first transition's scene never runs");
    }
    assert.eq(director.getRunningScene(), s[running]);
    const of = (tag) => sceneEvents(log, tag);
    for (const tag of ["R", "A", "B", "C"]) assert.eq(of(tag), events[tag] || [], `${tag}'s events`);
    assert.eq(director.getEventDispatcher().isEnabled(), true);
    assert.eq(s[running].isRunning(), true);
    if (then) {
      director.popScene();
      harness.step(2, 0.05);
      assert.eq(director.getRunningScene(), s[then[0]]);
      assert.eq(of(then[0]), then[1], "the scene below comes back");
      if (then[0] === "A") {
        const before = ticks;
        harness.step(2, 0.05);
        assert.eq(ticks, before + 2, "the scene the fade was pushed over kept its schedules");
      }
    }
    director.popToRootScene();
    director.replaceScene(base);
    harness.step(1);
  });
}

test("a pop to a level the stack does not reach leaves a transition to hand over", () => {
  const log = [];
  const root = show(trackedScene("R", log));
  const a = trackedScene("A", log), b = trackedScene("B", log);
  director.pushScene(a);
  step(1);
  director.replaceScene(cc.TransitionFade.create(0.5, b));
  step(1);
  log.length = 0;
  for (const level of [2, 3, -1]) director.popToSceneStackLevel(level);
  step(4);
  assert.eq(director.getRunningScene(), b);
  assert.eq([sceneEvents(log, "A"), sceneEvents(log, "B"), sceneEvents(log, "R")],
            [["exit", "cleanup"], ["enterDone"], []]);
  director.popToRootScene();
  step(1);
  assert.eq(director.getRunningScene(), root);
});

// A transition that a new one takes over from is the new one's outgoing
// scene: its scenes are drawn moved, scaled and hidden with it, from the
// frame of the change on. Each scene holds one tinted sprite; its drawn quad
// must be where the sprite is in the scene, in the scene's place in the
// first transition, in that transition's place in the second.
for (const first of ["MoveInL", "Fade"]) {
  for (const second of ["SlideInL", "ShrinkGrow", "JumpZoom", "Fade"]) {
    test(`a ${first} taken over by a ${second} is drawn where the ${second} puts it`, () => {
      const tinted = (r, g, b) => {
        const scene = new cc.Scene(), sprite = new cc.Sprite();
        sprite.initWithTexture(sizedTexture(100, 100));
        sprite.setColor({ r, g, b });
        sprite.setPosition(200, 200);
        scene.addChild(sprite);
        return scene;
      };
      const a = show(tinted(255, 0, 0)), b = tinted(0, 255, 0), c = tinted(0, 0, 255);
      const t1 = cc[`Transition${first}`].create(1, b);
      director.replaceScene(t1);
      harness.step(5, 0.05);
      director.replaceScene(cc[`Transition${second}`].create(1, c));
      let hidden = 0;
      for (let frame = 0; frame < 12; frame++) {
        harness.step(1, 0.05);
        const drawn = {};
        for (const q of renderProbe.quads()) drawn[q.color.slice(0, 3).join()] = [q.bl, q.tr];
        const at = (scene, p) => {
          const w = t1.convertToWorldSpace(scene.convertToWorldSpace(p));
          return [Math.round(w.x * 100) / 100, Math.round(w.y * 100) / 100];
        };
        for (const [scene, key] of [[a, "255,0,0"], [b, "0,255,0"]]) {
          const shown = t1.isVisible() && scene.isVisible();
          if (!shown) {
            assert.eq(drawn[key], undefined, `frame ${frame}: hidden`);
            hidden++;
            continue;
          }
          const q = drawn[key].map((p) => p.map((v) => Math.round(v * 100) / 100));
          assert.near(q.flat(), [...at(scene, { x: 150, y: 150 }), ...at(scene, { x: 250, y: 250 })], 0.02,
                      `frame ${frame}: ${key}`);
        }
      }
      if (second === "Fade") assert.ok(hidden > 0, "the fade hid the transition it took over from");
      step(8);
      assert.eq(director.getRunningScene(), c);
    });
  }
}
