// Scenes the director drops, and scene changes asked for by the handlers of
// scenes that come and go: every scene gets its stage events in pairs
// (enter before exit, exit start before exit, nothing twice, clean-up off
// the stage), a scene that never entered through the director gets no exit
// events from it, and the newest scene change asked for is the one shown.

const director = cc.Director.getInstance();
const view = director.getOpenGLView();
const DT = 0.05;

// A scene that notes its stage events in `log` as trackedScene does, and
// runs hooks[`${tag} ${event}`] (once) after its own handling of an event.
function hookedScene(tag, log, hooks) {
  const fire = (event) => {
    const hook = hooks[`${tag} ${event}`];
    if (!hook) return;
    delete hooks[`${tag} ${event}`];
    hook();
  };
  const Hooked = cc.Scene.extend({
    onEnter: function () { log.push(tag + " enter"); this._super(); fire("enter"); },
    onEnterTransitionDidFinish: function () { log.push(tag + " enterDone"); this._super(); fire("enterDone"); },
    onExitTransitionDidStart: function () { log.push(tag + " exitStart"); this._super(); fire("exitStart"); },
    onExit: function () { log.push(tag + " exit"); this._super(); fire("exit"); },
    cleanup: function () { log.push(tag + " cleanup"); this._super(); fire("cleanup"); },
  });
  return new Hooked();
}

// What is wrong with the events of each tag: an event out of its pair, and
// (with `offStage`) a scene left on the stage.
function pairingFaults(log, tags, offStage) {
  const faults = [];
  for (const tag of tags) {
    let entered = false, exitStarted = false, done = false;
    const events = sceneEvents(log, tag);
    const fault = (what) => faults.push(`${tag} ${what}: ${events.join(", ")}`);
    for (const e of events) {
      if (e === "enter") {
        if (entered) fault("entered twice");
        entered = true;
        exitStarted = done = false;
      } else if (e === "enterDone") {
        if (!entered) fault("finished entering off the stage");
        else if (done && !exitStarted) fault("finished entering twice");
        done = true;
        exitStarted = false;
      } else if (e === "exitStart") {
        if (!entered) fault("started leaving off the stage");
        else if (exitStarted) fault("started leaving twice");
        exitStarted = true;
      } else if (e === "exit") {
        if (!entered) fault("left off the stage");
        else if (!exitStarted) fault("left without starting to");
        entered = false;
      } else if (e === "cleanup" && entered) {
        fault("cleaned up on the stage");
      }
    }
    if (offStage && entered) fault("left on the stage");
  }
  return faults;
}

function restore() {
  harness.step(1, DT);  // an end asked for comes first
  if (!director.getOpenGLView()) director.setOpenGLView(view);
  if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
  director.popToRootScene();
  director.replaceScene(new cc.Scene());
  harness.step(2, DT);
}

// Hooked scenes of `tags` (the first two R and A), with A running pushed
// over the root R.
function stageOverRoot(tags) {
  restore();
  const log = [], hooks = {}, s = {};
  for (const tag of tags) s[tag] = hookedScene(tag, log, hooks);
  director.replaceScene(s.R);
  harness.step(1, DT);
  director.pushScene(s.A);
  harness.step(1, DT);
  return { log, hooks, s };
}

// A scene Q queued to come next (pushed over A, the running scene pushed
// over R, not shown yet), dropped by each scene change. Q is a scene of its
// own, or one that is on the stage as something else's part: a child of A,
// or the notification node. The director cleans up a dropped scene that
// never entered and takes none off the stage that it did not put there: a
// child has the events of its parent, the notification node none.
const dropping = [
  ["replaceScene", (s) => director.replaceScene(s.C), "C"],
  ["popScene", () => director.popScene(), "A"],
  ["popToRootScene", () => director.popToRootScene(), "R"],
  ["popToSceneStackLevel(2)", () => director.popToSceneStackLevel(2), "A"],
  ["end", () => director.end(), null],
];
for (const [path, drop, running] of dropping) {
  for (const kind of ["its own", "a child of the running scene", "the notification node"]) {
    test(`a queued scene dropped by ${path}: ${kind}`, () => {
      const { log, hooks, s } = stageOverRoot(["R", "A", "Q", "C"]);
      if (kind.startsWith("a child")) s.A.addChild(s.Q);
      if (kind.startsWith("the notification")) director.setNotificationNode(s.Q);
      const mark = log.length;
      director.pushScene(s.Q);
      drop(s);
      harness.step(2, DT);
      assert.eq(director.getRunningScene(), running && s[running]);
      const since = (tag) => sceneEvents(log.slice(mark), tag);
      const q = since("Q");
      if (kind === "its own") assert.eq(q, ["cleanup"]);
      else if (kind.startsWith("a child")) assert.eq(q, since("A"), "the child follows its parent");
      else assert.eq(q, [], "the notification node stays on");
      if (kind.startsWith("the notification")) director.setNotificationNode(null);
      restore();
      assert.eq(pairingFaults(log, ["R", "A", "Q", "C"], true), []);
    });
  }
}

// A (pushed over the root R) is replaced by B; a handler of A as it leaves,
// or of B as it comes, asks for another scene change. Asked for while A
// leaves (its exit start or exit), the newest request is the one shown and
// B, dropped before it entered, is cleaned up and nothing else; asked for
// once B runs (A's clean-up comes after the switch, B's entrance), it comes
// at the next frame.
const requests = [
  ["replaceScene(C)", (s) => director.replaceScene(s.C), "C", ["cleanup"]],
  ["pushScene(C)", (s) => director.pushScene(s.C), "C", []],
  ["replaceScene(a fade to C)", (s) => director.replaceScene(cc.TransitionFade.create(0.2, s.C)), "C", ["cleanup"]],
  ["popScene", () => director.popScene(), "R", ["cleanup"]],
  ["popToRootScene", () => director.popToRootScene(), "R", ["cleanup"]],
];
for (const event of ["exitStart", "exit", "cleanup", "enter", "enterDone"]) {
  for (const [request, ask, running, bEvents] of requests) {
    const leaving = event.startsWith("exit");
    const of = event.startsWith("enter") ? "B" : "A";
    test(`${request} asked for by ${of === "A" ? "the leaving" : "the coming"} scene's ${event}`, () => {
      const { log, hooks, s } = stageOverRoot(["R", "A", "B", "C"]);
      hooks[`${of} ${event}`] = () => ask(s);
      director.replaceScene(s.B);
      harness.step(8, DT);
      assert.eq(director.getRunningScene(), s[running]);
      assert.eq(s[running].isRunning(), true);
      if (leaving) assert.eq(sceneEvents(log, "B"), bEvents, "B never came");
      else assert.eq(sceneEvents(log, "B").slice(0, 2), ["enter", "enterDone"], "B came first");
      restore();
      assert.eq(pairingFaults(log, ["R", "A", "B", "C"], true), []);
    });
  }
}

// A transition from P to R is turned back to P (its exit keeps P on), and
// R's handlers ask for U as R leaves with the transition: P leaves too.
for (const name of ["Fade", "FlipX", "MoveInL"]) {
  for (const event of ["exitStart", "exit"]) {
    test(`a scene a leaving ${name} kept on leaves when its incoming scene's ${event} asks for another`, () => {
      restore();
      const log = [], hooks = {};
      const s = {};
      for (const tag of ["P", "R", "U"]) s[tag] = hookedScene(tag, log, hooks);
      director.replaceScene(s.P);
      harness.step(1, DT);
      director.replaceScene(cc[`Transition${name}`].create(1, s.R));
      harness.step(3, DT);
      const mark = log.length;
      hooks[`R ${event}`] = () => director.replaceScene(s.U);
      director.replaceScene(s.P);
      harness.step(2, DT);
      assert.eq(director.getRunningScene(), s.U);
      assert.eq([s.P.isRunning(), s.R.isRunning(), s.U.isRunning()], [false, false, true]);
      assert.eq(sceneEvents(log.slice(mark), "P"), ["exit", "cleanup"]);
      assert.eq(sceneEvents(log.slice(mark), "R"), ["exitStart", "exit", "cleanup"]);
      restore();
      assert.eq(pairingFaults(log, ["P", "R", "U"], true), []);
    });
  }
}

// Sequences of scene changes from a fixed seed: pushes, replaces and pops
// (plain and through transitions), pops to a level, the end, frames between
// them, and requests made by scenes' handlers, over six scenes that come
// back again and again. Every scene's events pair, and none is left on the
// stage once the stack is popped and replaced.
test("seeded sequences of scene changes leave every scene's events paired", () => {
  let seed = 20261216;
  const rnd = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const transitions = ["Fade", "MoveInL", "CrossFade", "SlideInR", "FlipX"];
  for (let round = 0; round < 150; round++) {
    restore();
    const log = [], hooks = {}, ops = [];
    const tags = ["P", "Q", "R", "S", "U", "V"];
    const scenes = tags.map((tag) => hookedScene(tag, log, hooks));
    director.replaceScene(scenes[0]);
    harness.step(1, DT);
    const change = (i, scene) => {
      const t = () => cc[`Transition${transitions[rnd(transitions.length)]}`].create(0.2, scene);
      return [
        () => director.replaceScene(scene),
        () => director.pushScene(scene),
        () => director.popScene(),
        () => { const x = t(); if (x) director.replaceScene(x); },
        () => { const x = t(); if (x) director.pushScene(x); },
        () => director.popToRootScene(),
        () => director.popToSceneStackLevel(1 + rnd(3)),
        () => director.popSceneWithTransition(0.2, rnd(3)),
        () => director.end(),
      ][i];
    };
    for (let i = 0; i < 12; i++) {
      const op = rnd(13), scene = scenes[rnd(scenes.length)];
      if (op < 9) {
        ops.push(`${op}:${tags[scenes.indexOf(scene)]}`);
        change(op, scene)();
      } else if (op < 11) {
        const key = `${tags[rnd(tags.length)]} ${["enter", "enterDone", "exitStart", "exit", "cleanup"][rnd(5)]}`;
        const ask = change(rnd(9), scene);
        ops.push(`on ${key}`);
        hooks[key] = ask;
      } else {
        const frames = rnd(6);
        ops.push(`step ${frames}`);
        harness.step(frames, DT);
      }
      if (!director.getOpenGLView()) restore();
    }
    harness.step(10, DT);
    for (const key in hooks) delete hooks[key];
    restore();
    const faults = pairingFaults(log, tags, true);
    if (faults.length) throw new Error(`round ${round} (${ops.join("; ")}): ${faults[0]}`);
  }
});

// A pop asked for while a fade from A to B is entering (by B's entrance, A's
// exit start or the fade's own entrance, after or before the entrance's own
// work): B never enters, or the fade takes it off the stage as it leaves, and
// every scene is cleaned up once.
const pops = [
  ["popScene", () => director.popScene()],
  ["popToRootScene", () => director.popToRootScene()],
];
const popPlaces = [
  ["B's onEnter", (s, fade, pop, hooks) => { hooks["B enter"] = pop; }],
  ["B's onEnter before its base's", (s, fade, pop) => {
    const own = s.B.onEnter;
    s.B.onEnter = function () { pop(); own.call(this); };
  }],
  ["A's onExitTransitionDidStart", (s, fade, pop, hooks) => { hooks["A exitStart"] = pop; }],
  ["the fade's onEnter", (s, fade, pop) => {
    fade.onEnter = function () { cc.Node.prototype.onEnter.call(this); pop(); };
  }],
  ["the fade's onEnter before its base's", (s, fade, pop) => {
    fade.onEnter = function () { pop(); cc.Node.prototype.onEnter.call(this); };
  }],
];
for (const [where, place] of popPlaces) {
  for (const [request, pop] of pops) {
    test(`${request} asked for by ${where} during a fade to B`, () => {
      const { log, hooks, s } = stageOverRoot(["R", "A", "B"]);
      const mark = log.length;
      const fade = cc.TransitionFade.create(0.2, s.B);
      place(s, fade, pop, hooks);
      director.replaceScene(fade);
      harness.step(12, DT);
      assert.eq(director.getRunningScene(), s.R);
      assert.eq([s.R.isRunning(), s.A.isRunning(), s.B.isRunning(), fade.isRunning()], [true, false, false, false]);
      const b = sceneEvents(log.slice(mark), "B");
      assert.eq(b.filter((e) => e === "cleanup"), ["cleanup"], `B: ${b.join(", ")}`);
      assert.eq(sceneEvents(log.slice(mark), "A").filter((e) => e === "cleanup"), ["cleanup"]);
      assert.eq(director.getEventDispatcher().isEnabled(), true, "input is back on");
      restore();
      assert.eq(pairingFaults(log, ["R", "A", "B"], true), []);
    });
  }
}

// The running fade asked for again by its own entrance, exit or clean-up:
// nothing changes, and the fade hands over to B as it would have.
for (const event of ["onEnter", "onExit", "cleanup"]) {
  test(`replaceScene(the running fade) asked for by the fade's ${event}`, () => {
    const { log, s } = stageOverRoot(["R", "A", "B"]);
    const before = settledRefs();
    const mark = log.length;
    let fade = cc.TransitionFade.create(0.2, s.B);
    const native = cc.Node.prototype[event];
    fade[event] = function () {
      native.call(this);
      director.replaceScene(this);
    };
    director.replaceScene(fade);
    harness.step(12, DT);
    assert.eq(director.getRunningScene(), s.B);
    assert.eq([s.A.isRunning(), s.B.isRunning(), fade.isRunning()], [false, true, false]);
    assert.eq(director.getEventDispatcher().isEnabled(), true, "input is back on");
    assert.eq(sceneEvents(log.slice(mark), "B"), ["enter", "enterDone"]);
    assert.eq(sceneEvents(log.slice(mark), "A"), ["exitStart", "exit", "cleanup"]);
    director.replaceScene(s.A);
    fade = null;
    harness.step(2, DT);
    assert.eq(settledRefs(), before, "the fade and its scenes are gone");
    restore();
    assert.eq(pairingFaults(log, ["R", "A", "B"], true), []);
  });
}
