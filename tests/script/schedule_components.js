// Components on nodes: the component events of script components and the
// script component class (cc.ComponentJS), stepped through real frames.

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();

function stage() {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  return scene;
}

function recordingComponent(events) {
  const record = (name) =>
    function () {
      events.push([name, ...arguments]);
    };
  const Recording = cc.Component.extend({
    onAdd: record("onAdd"),
    onEnter: record("onEnter"),
    update: record("update"),
    onExit: record("onExit"),
    onRemove: record("onRemove"),
  });
  return new Recording();
}

test("a component's enter, update, exit, add and remove each get the number 1", () => {
  const scene = stage();
  const events = [];
  const component = recordingComponent(events);
  component.setName("recording");
  const node = new cc.Node();
  node.addComponent(component);
  assert.eq(events, [["onAdd", 1]]);
  scene.addChild(node);
  step(2);
  assert.eq(events.slice(1), [["onEnter", 1], ["update", 1], ["update", 1]]);
  node.removeFromParent();
  node.removeComponent(component);
  assert.eq(events.slice(4), [["onExit", 1], ["onRemove", 1]]);
});

test("a component without update gets nothing each frame", () => {
  const scene = stage();
  const events = [];
  const Quiet = cc.Component.extend({ onEnter: function () { events.push("enter"); } });
  const node = new cc.Node();
  node.addComponent(new Quiet());
  scene.addChild(node);
  const r = harness.call(() => step(3));
  assert.eq([r.status, r.logs, events], ["ok", [], ["enter"]]);
});

test("a component's script schedules follow its enter and exit", () => {
  const scene = stage();
  const component = new cc.Component();
  let ticks = 0;
  director.getScheduler().scheduleCallbackForTarget(component, () => ticks++, 0, 4294967294, 0, true);
  const node = new cc.Node();
  node.addComponent(component);
  step(2);
  assert.eq(ticks, 0, "paused until the component enters");
  scene.addChild(node);
  step(3);
  assert.eq(ticks, 2);
  node.removeFromParent();
  step(3);
  assert.eq(ticks, 2, "paused again when it exits");
  director.getScheduler().unscheduleAllForTarget(component);
});

const MOVER = `
(class Mover extends cc.ComponentJS {
  onEnter() { moverEvents.push(["onEnter", ...arguments]); }
  onExit() { moverEvents.push(["onExit", ...arguments]); }
  update(dt) { moverEvents.push(["update", dt]); }
  onAdd() { moverEvents.push(["onAdd", ...arguments]); }
  onRemove() { moverEvents.push(["onRemove", ...arguments]); }
})`;

test("a script component runs its script object's methods; update gets the elapsed time", () => {
  harness.writeFile("data/schedule_mover.js", MOVER);
  globalThis.moverEvents = [];
  const scene = stage();
  const mover = cc.ComponentJS.create("data/schedule_mover.js");
  assert.ok(mover !== null);
  assert.eq(mover.constructor.name, "Mover");
  assert.eq(mover.getScriptObject(), mover);
  mover.setName("mover");
  const node = new cc.Node();
  node.addComponent(mover);
  scene.addChild(node);
  step(2);
  node.removeFromParent();
  node.removeComponent("mover");
  assert.eq(moverEvents, [["onAdd", 1], ["onEnter", 1], ["update", DT], ["update", DT], ["onExit", 1], ["onRemove", 1]]);
});

test("cc.ComponentJS.create gives null for scripts without a constructor", () => {
  harness.writeFile("data/schedule_number.js", "17;");
  harness.writeFile("data/schedule_throws.js", "throw new Error('component script failed');");
  for (const path of ["data/schedule_number.js", "data/schedule_throws.js", "data/no_such_component.js"]) {
    const r = harness.call(() => cc.ComponentJS.create(path));
    assert.eq([r.status, r.value], ["ok", null], path);
  }
  assert.throws(() => cc.ComponentJS.create(), "js_cocos2dx_ComponentJS_create : wrong number of arguments");
  assert.throws(() => cc.ComponentJS.create("a", "b"), "js_cocos2dx_ComponentJS_create : wrong number of arguments");
});

test("the script object of an unheld script component loses its component at the end of the frame", () => {
  harness.writeFile("data/schedule_mover.js", MOVER);
  const mover = cc.ComponentJS.create("data/schedule_mover.js");
  assert.eq(mover.getScriptObject(), mover);
  assert.throws(() => mover.getScriptObject(1),
                "js_cocos2dx_ComponentJS_getScriptObject : wrong number of arguments: 1, was expecting 0");
  step(1);
  assert.throws(() => mover.getScriptObject(), "js_cocos2dx_ComponentJS_getScriptObject : Invalid Native Object");
});

test("a class's ctor called on a script component's object: the new native goes with the object", () => {
  harness.writeFile("data/schedule_mover.js", MOVER);
  for (const [name, cls] of [["cc.Component", cc.Component], ["cc.ParticleFire", cc.ParticleFire], ["cc.Node", cc.Node]]) {
    for (const held of [false, true]) {
      const before = settledRefs();
      (function () {
        const mover = cc.ComponentJS.create("data/schedule_mover.js");
        const node = new cc.Node();
        if (held) node.addComponent(mover);
        cls.prototype.ctor.call(mover);
        assert.ok(mover instanceof cc.ComponentJS, name);
      })();
      assert.eq(settledRefs(), before, `${name}, ${held ? "held by a node" : "bare"}`);
    }
  }
});
