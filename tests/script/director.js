// cc.Director: the singleton, the scene stack, sizes, timing, matrices and
// the engine objects it hands out.

const director = cc.Director.getInstance();

test("the director is a singleton that scripts cannot construct", () => {
  assert.eq(cc.Director.getInstance(), director);
  assert.ok(director instanceof cc.Director);
  assert.stops(() => new cc.Director());
  assert.eq(director.init.length, 0);
});

test("the method table in its order", () => {
  const names = Object.keys(cc.Director.prototype).filter((k) => typeof cc.Director.prototype[k] === "function");
  assert.eq(names, `pause setEventDispatcher setContentScaleFactor getContentScaleFactor getWinSizeInPixels getDeltaTime
setGLDefaultValues setActionManager setAlphaBlending popToRootScene loadMatrix getNotificationNode getWinSize end
getTextureCache isSendCleanupToScene getVisibleOrigin mainLoop setDepthTest getFrameRate getSecondsPerFrame
resetMatrixStack convertToUI pushMatrix setDefaultValues init setScheduler getMatrix startAnimation getOpenGLView
getRunningScene setViewport stopAnimation popToSceneStackLevel resume isNextDeltaTimeZero setClearColor
setOpenGLView convertToGL purgeCachedData getTotalFrames runWithScene setNotificationNode drawScene restart popScene
popSceneWithTransition loadIdentityMatrix isDisplayStats setProjection multiplyMatrix getZEye setNextDeltaTimeZero
popMatrix getVisibleSize getScheduler pushScene getAnimationInterval isPaused setDisplayStats getEventDispatcher
replaceScene setAnimationInterval getActionManager`.split(/\s+/));
});

test("no running scene before the first one runs; null scenes are passed on and ignored", () => {
  assert.eq(director.getRunningScene(), null);
  director.runWithScene(null);
  director.pushScene(null);
  director.replaceScene(null);
  harness.step();
  assert.eq(director.getRunningScene(), null);
});

test("scene stack: run, push, pop, replace", () => {
  const root = new cc.Scene(), second = new cc.Scene(), third = new cc.Scene();
  director.runWithScene(root);
  harness.step();
  assert.eq(director.getRunningScene(), root);

  director.pushScene(second);
  harness.step();
  assert.eq(director.getRunningScene(), second);
  assert.eq(director.isSendCleanupToScene(), false);

  director.replaceScene(third);
  harness.step();
  assert.eq(director.getRunningScene(), third);
  assert.eq(director.isSendCleanupToScene(), true);

  director.popScene();
  harness.step();
  assert.eq(director.getRunningScene(), root, "the replaced scene is gone from the stack");
});

test("a scene of a script subclass comes back as its own object", () => {
  const MyScene = cc.Scene.extend({ ctor: function () { this._super(); this.tag = "mine"; } });
  const scene = new MyScene();
  director.pushScene(scene);
  harness.step();
  assert.eq(director.getRunningScene(), scene);
  assert.eq(director.getRunningScene().tag, "mine");
  director.popScene();
  harness.step();
});

// Pops on a stack of scenes R, A, B, C (as deep as `depth`; each was shown
// before the next was pushed, the last one runs): the running scene after
// two frames and each scene's events since the pop was asked for. Every
// scene that runs leaves once; a scene popped from below the running one is
// cleaned up once; the scene left running keeps its schedules.
const cleaned = ["cleanup"], left = ["exitStart", "exit", "cleanup"], back = ["enter", "enterDone"];
for (const [name, depth, pop, running, events] of [
  ["popToRootScene", 4, () => director.popToRootScene(), "R", { R: back, A: cleaned, B: cleaned, C: left }],
  ["popToSceneStackLevel(1)", 4, () => director.popToSceneStackLevel(1), "R", { R: back, A: cleaned, B: cleaned, C: left }],
  ["popToSceneStackLevel(2)", 4, () => director.popToSceneStackLevel(2), "A", { A: back, B: cleaned, C: left }],
  ["popToSceneStackLevel(3)", 4, () => director.popToSceneStackLevel(3), "B", { B: back, C: left }],
  ["popToRootScene from a pushed scene", 2, () => director.popToRootScene(), "R", { R: back, A: left }],
  ["popToRootScene with the root alone", 1, () => director.popToRootScene(), "R", {}],
  ["popToSceneStackLevel at the stack's size, above it and below 0", 3,
    () => [3, 5, -3].forEach((level) => director.popToSceneStackLevel(level)), "B", {}],
  ["popScene twice in a frame", 4, () => { director.popScene(); director.popScene(); }, "A", { A: back, B: cleaned, C: left }],
  ["a push popped to the root before it shows", 3, (D) => { director.pushScene(D); director.popToRootScene(); }, "R",
    { R: back, A: cleaned, B: left, D: cleaned }],
  ["a push popped before it shows", 2, (D) => { director.pushScene(D); director.popScene(); }, "A", { D: cleaned }],
]) {
  test(`scene stack: ${name}`, () => {
    const log = [];
    const tags = ["R", "A", "B", "C"].slice(0, depth);
    const scenes = {}, ticks = {};
    for (const tag of tags) {
      scenes[tag] = trackedScene(tag, log);
      ticks[tag] = 0;
      scenes[tag].schedule(() => ticks[tag]++);
      if (tag === "R") director.replaceScene(scenes[tag]);
      else director.pushScene(scenes[tag]);
      harness.step();
    }
    log.length = 0;
    pop(trackedScene("D", log));
    harness.step(2);
    assert.eq(director.getRunningScene(), scenes[running]);
    for (const tag of [...tags, "D"]) assert.eq(sceneEvents(log, tag), events[tag] || [], `${tag}'s events`);
    const before = ticks[running];
    harness.step(2);
    assert.eq(ticks[running], before + 2, "the running scene kept its schedules");
    director.popToRootScene();
    harness.step();
  });
}

test("popToSceneStackLevel takes an int32", () => {
  assert.throws(() => director.popToSceneStackLevel("two"),
                "js_cocos2dx_Director_popToSceneStackLevel : Error processing arguments");
});

test("popSceneWithTransition shows the scene below through a transition", () => {
  const root = director.getRunningScene();
  for (const [type, cls] of [[1, cc.TransitionFlipX], [2, cc.TransitionSlideInL], [7, cc.TransitionFade]]) {
    director.pushScene(new cc.Scene());
    harness.step();
    director.popSceneWithTransition(0.5, type);
    harness.step();
    const running = director.getRunningScene();
    assert.ok(running instanceof cls, String(type));
    assert.ok(running instanceof cc.TransitionScene);
    harness.step(40);
    assert.eq(director.getRunningScene(), root, "the transition hands over");
  }
});

test("window and view sizes come from the GL view", () => {
  const view = director.getOpenGLView();
  assert.ok(view instanceof cc.GLView);
  assert.eq(director.getOpenGLView(), view);
  const size = director.getWinSize();
  assert.ok(size.width > 0 && size.height > 0);
  assert.eq(Object.keys(size).sort(), ["height", "width"]);
  assert.eq(director.getVisibleSize(), size);
  assert.eq(director.getVisibleOrigin(), { x: 0, y: 0 });
  assert.eq(director.getWinSizeInPixels(), size);
  director.setContentScaleFactor(2);
  assert.eq(director.getContentScaleFactor(), 2);
  assert.eq(director.getWinSizeInPixels(), { width: size.width * 2, height: size.height * 2 });
  director.setContentScaleFactor(1);
  assert.eq(director.convertToGL({ x: 10, y: 20 }), { x: 10, y: size.height - 20 });
  assert.eq(director.convertToUI({ x: 10, y: size.height - 20 }), { x: 10, y: 20 });
  assert.throws(() => director.convertToGL({ x: NaN, y: 1 }), "js_cocos2dx_Director_convertToGL : Error processing arguments");
  assert.near(director.getZEye(), size.height / (2 * Math.tan(Math.PI / 6)), 1e-3);
});

test("frames, delta time, frame rate and the next delta time", () => {
  const frames = director.getTotalFrames();
  harness.step(12, 0.025);
  assert.eq(director.getTotalFrames(), frames + 12);
  assert.eq(director.getDeltaTime(), Math.fround(0.025));
  assert.near(director.getFrameRate(), 40, 0.5);
  assert.near(director.getSecondsPerFrame(), 0.025, 1e-4);
  director.setNextDeltaTimeZero(true);
  assert.eq(director.isNextDeltaTimeZero(), true);
  harness.step(1, 0.5);
  assert.eq(director.getDeltaTime(), 0);
  assert.eq(director.isNextDeltaTimeZero(), false);
  director.mainLoop();
  assert.eq(director.getTotalFrames(), frames + 14);
});

// A frame asked for from inside a frame, or from a node's cleanup handler,
// or from a component's onRemove as its node is destroyed (here inside a
// cleanup: the node's last holder is an action of the node cleaned up),
// would drain the autorelease pool under the code that runs them: refused
// with one line, the frames counted as before.
for (const [where, running, ask] of [
  ["a scheduled callback", "a frame", (request) => {
    const node = new cc.Node();
    director.getRunningScene().addChild(node);
    node.scheduleOnce(request, 0);
    harness.step(2);
    node.removeFromParent();
  }],
  ["a cleanup handler run from script", "a node's cleanup", (request) => {
    const Cleaned = cc.Node.extend({ cleanup: function () { this._super(); request(); } });
    const parent = new cc.Node();
    parent.addChild(new Cleaned());
    parent.removeAllChildren();
  }],
  ["a component's onRemove as its node goes", "a node's destruction", (request) => {
    const Tracker = cc.Component.extend({ onRemove: function () { request(); } });
    const node = new cc.Node();
    director.getRunningScene().addChild(node);
    (function () {
      const target = new cc.Node();
      target.addComponent(new Tracker());
      node.runAction(cc.TargetedAction.create(target, testActions.moveBy(100, 10, 0)));
    })();
    for (let i = 0; i < 3; i++) {
      harness.gc(i === 1);
      harness.step();  // the script objects of the target and of the action go
    }
    node.removeFromParent();
  }],
  ["a cleanup handler in a frame", "a frame", (request) => {
    const Cleaned = cc.Node.extend({ cleanup: function () { this._super(); request(); } });
    const node = new cc.Node();
    director.getRunningScene().addChild(node);
    node.addChild(new Cleaned());
    node.scheduleOnce(() => node.removeAllChildren(), 0);
    harness.step(2);
    node.removeFromParent();
  }],
]) {
  for (const frame of ["mainLoop", "drawScene"]) {
    test(`${frame} from ${where} is refused with one line`, () => {
      if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
      harness.step();
      let asked = null;
      ask(() => {
        const frames = director.getTotalFrames();
        asked = { logs: harness.logs(() => director[frame]()), frames: director.getTotalFrames() - frames };
      });
      assert.ok(asked, "the handler ran");
      assert.eq(asked.frames, 0);
      assert.eq(asked.logs, [`Director::${frame}: ${running} is running; a frame does not start inside it`]);
    });
  }
}

test("pause and resume", () => {
  assert.eq(director.isPaused(), false);
  director.pause();
  assert.eq(director.isPaused(), true);
  director.resume();
  assert.eq(director.isPaused(), false);
});

test("animation interval", () => {
  const before = director.getAnimationInterval();
  director.setAnimationInterval(1 / 30);
  assert.eq(director.getAnimationInterval(), Math.fround(1 / 30));
  // The frame loop sleeps for it: infinite and negative intervals are refused.
  for (const bad of [Infinity, -Infinity, -1, 1e300]) {
    director.setAnimationInterval(bad);
    assert.eq(director.getAnimationInterval(), Math.fround(1 / 30), String(bad));
  }
  director.setAnimationInterval(before);
});

test("matrix stacks: copies out, push, load, multiply, pop", () => {
  const MODELVIEW = 0, PROJECTION = 1;
  const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
  director.resetMatrixStack();
  const m = director.getMatrix(MODELVIEW);
  assert.eq(m, identity);
  m[0] = 42;
  assert.eq(director.getMatrix(MODELVIEW), identity, "the array is a copy");
  assert.ok(director.getMatrix(MODELVIEW) !== director.getMatrix(MODELVIEW));

  const scale = [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1];
  director.pushMatrix(MODELVIEW);
  director.loadMatrix(MODELVIEW, scale);
  director.multiplyMatrix(MODELVIEW, scale);
  assert.eq(director.getMatrix(MODELVIEW), [4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1]);
  assert.eq(director.getMatrix(PROJECTION), identity, "the stacks are separate");
  director.popMatrix(MODELVIEW);
  assert.eq(director.getMatrix(MODELVIEW), identity);
  // Popping the last matrix and unknown stack types do nothing.
  director.popMatrix(MODELVIEW);
  director.popMatrix(MODELVIEW);
  assert.eq(director.getMatrix(MODELVIEW), identity);
  director.loadMatrix(99, scale);
  assert.eq(director.getMatrix(99), identity);
  director.loadIdentityMatrix(PROJECTION);
  assert.throws(() => director.loadMatrix(MODELVIEW, [1, 2, 3]), "array length error: 3, was expecting 16");
  assert.throws(() => director.loadMatrix(MODELVIEW, "x"), "js_cocos2dx_Director_loadMatrix : Error processing arguments");
  // The projections set the projection stack.
  director.setProjection(0);
  assert.ok(director.getMatrix(PROJECTION)[0] !== 1, "an orthographic projection");
  director.setProjection(17);
  director.setGLDefaultValues();
  director.setDefaultValues();
  assert.eq(director.init(), true);
});

test("engine objects it hands out", () => {
  const pairs = [
    ["getScheduler", cc.Scheduler], ["getEventDispatcher", cc.EventDispatcher],
    ["getActionManager", cc.ActionManager], ["getTextureCache", cc.TextureCache],
  ];
  for (const [getter, cls] of pairs) {
    const obj = director[getter]();
    assert.ok(obj instanceof cls, getter);
    assert.eq(director[getter](), obj, getter);
  }
  // Setters take another object of the class, or refuse others.
  const scheduler = new cc.Scheduler();
  const old = director.getScheduler();
  director.setScheduler(scheduler);
  assert.eq(director.getScheduler(), scheduler);
  director.setScheduler(old);
  assert.throws(() => director.setScheduler(new cc.Node()), "Invalid Native Object");
  assert.eq(director.getScheduler(), old);
  const manager = new cc.ActionManager();
  director.setActionManager(manager);
  assert.eq(director.getActionManager(), manager);
  // Null is passed on and refused by the engine: the frame loop needs them.
  const dispatcher = director.getEventDispatcher();
  director.setScheduler(null);
  director.setEventDispatcher(null);
  director.setActionManager(null);
  assert.eq([director.getScheduler(), director.getEventDispatcher(), director.getActionManager()], [old, dispatcher, manager]);
  harness.step();
});

test("notification node", () => {
  assert.eq(director.getNotificationNode(), null);
  const node = new cc.Node();
  director.setNotificationNode(node);
  assert.eq(director.getNotificationNode(), node);
  harness.step();
  director.setNotificationNode(null);
  assert.eq(director.getNotificationNode(), null);
});

test("settings run and check their arguments", () => {
  for (const call of [() => director.setAlphaBlending(false), () => director.setDepthTest(true), () => director.setViewport(),
                      () => director.purgeCachedData(), () => director.setGLDefaultValues(), () => director.drawScene(),
                      () => director.startAnimation(), () => director.stopAnimation(), () => director.startAnimation()]) {
    assert.eq(harness.call(call).status, "ok");
  }
  director.setClearColor({ r: 255, g: 0, b: 0, a: 255 });
  assert.throws(() => director.setClearColor(5), "js_cocos2dx_Director_setClearColor : Error processing arguments");
});

test("a native of another object as receiver", () => {
  assert.throws(() => cc.Director.prototype.popSceneWithTransition.call(new cc.Scene(), 1, 1),
                "js_cocos2dx_Director_popSceneWithTransition : Invalid Native Object");
});

// Last in this file: these end the director. Popping the last scene, or to
// level 0, ends it at the next frame: the running scene (with the scenes a
// transition shows) leaves once, the scenes below it are cleaned up once,
// and the view is closed. The view is handed back so that the next case runs.
for (const [name, depth, setup, end, events] of [
  ["popToSceneStackLevel(0) during a pushed fade", 2, (s) => director.pushScene(cc.TransitionFade.create(1, s.B)),
    () => director.popToSceneStackLevel(0),
    { R: ["cleanup"], A: ["exitStart", "exit", "cleanup"], B: ["enter", "exitStart", "exit", "cleanup"] }],
  ["popToSceneStackLevel(0)", 3, () => {}, () => director.popToSceneStackLevel(0),
    { R: ["cleanup"], A: ["cleanup"], B: ["exitStart", "exit", "cleanup"] }],
  ["popScene with one scene", 1, () => {}, () => director.popScene(), { R: ["exitStart", "exit", "cleanup"] }],
  ["popScene with one scene and a push not shown yet", 1, () => {},
    (s) => { director.pushScene(s.B); director.popScene(); director.popScene(); },
    { R: ["exitStart", "exit", "cleanup"], B: ["cleanup"] }],
]) {
  test(`the director ends: ${name}`, () => {
    const view = director.getOpenGLView();
    const log = [];
    const s = { R: trackedScene("R", log), A: trackedScene("A", log), B: trackedScene("B", log) };
    director.replaceScene(s.R);
    harness.step();
    for (const tag of ["A", "B"].slice(0, depth - 1)) {
      director.pushScene(s[tag]);
      harness.step();
    }
    log.length = 0;
    setup(s);
    harness.step(3);
    const running = director.getRunningScene();
    end(s);
    assert.eq([director.getRunningScene(), running.isRunning()], [running, true], "the scene runs until the next frame");
    harness.step();
    assert.eq([director.getRunningScene(), director.getOpenGLView()], [null, null]);
    for (const tag of ["R", "A", "B"]) assert.eq(sceneEvents(log, tag), events[tag] || [], `${tag}'s events`);
    director.setOpenGLView(view);
    harness.step();
  });
}

// What end() stops, a later run starts again: the host's window goes, and a
// script that runs a scene once more (as this file's cases do) finds its
// actions, schedules and background texture loads running.
test("a run after the director ended runs actions, schedules and texture loads", () => {
  // A node's move and schedule over two frames of a scene run by `run`.
  const moveAndTicks = (run) => {
    const scene = new cc.Scene(), node = new cc.Node();
    scene.addChild(node);
    run(scene);
    harness.step();
    let ticks = 0;
    node.schedule(() => ticks++);
    node.runAction(cc.MoveBy.create(1, { x: 8, y: 0 }));
    harness.step(3, 0.25);
    return [node.getPositionX(), ticks];
  };
  const before = moveAndTicks((scene) => director.replaceScene(scene));
  assert.ok(before[0] > 0 && before[1] > 0);
  const view = director.getOpenGLView();
  const cache = director.getTextureCache();
  cache.removeTextureForKey("images/rgb.png");
  let loaded = null;
  cache.addImageAsync("images/rgb.png", (t) => { loaded = t; });
  director.end();
  harness.step();
  assert.eq([director.getRunningScene(), director.getOpenGLView()], [null, null]);
  director.setOpenGLView(view);
  assert.eq(moveAndTicks((scene) => director.runWithScene(scene)), before, "as before the end");
  assert.ok(stepUntil(() => loaded !== null), "the texture loading when the director ended is delivered");
  assert.ok(loaded === cache.getTextureForKey("images/rgb.png"));
});
