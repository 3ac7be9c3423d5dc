// A script node with schedules, kept only by a script component of its own
// whose field keeps the node, dropped by script: its group (the node and
// the component) goes after collections, with everything its schedules
// kept, and nothing is ever called on the node once its native is gone
// (its update, a scheduled function, a function the scheduler calls for it:
// no callback the host delivers reaches a `this` without its native).

const director = cc.Director.getInstance();
const scheduler = () => director.getScheduler();
if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

// Calls heard: on a `this` with its native, and on one without.
const heard = { live: 0, dead: 0 };
function hear(self) {
  if (__isObjectValid(self)) heard.live++;
  else heard.dead++;
}

const Keeper = cc.Component.extend({});
const Mover = cc.Node.extend({ update: function () { hear(this); } });

// Each row gives a node its schedule (or a callback on it) and says whether
// the callback runs while the node is kept.
const ROWS = [
  ["scheduleUpdate, resumed off the stage", (n) => { n.scheduleUpdate(); n.resume(); }, true],
  ["scheduleUpdate, paused off the stage", (n) => { n.scheduleUpdate(); }, false],
  ["a scheduled function, resumed", (n) => { n.schedule(function () { hear(this); }, 0); n.resume(); }, true],
  ["scheduleOnce far ahead, resumed", (n) => { n.scheduleOnce(function () { hear(this); }, 1000); n.resume(); }, false],
  ["the scheduler's schedule of a function for the node", (n) => {
    scheduler().schedule(function () { hear(this); }, n, 0, cc.REPEAT_FOREVER, 0, false, "mover");
  }, true],
];

// Ten nodes of a row, each carrying a component whose field keeps it (or a
// closure over it), dropped at once. (Made here, in a function of their
// own: no closure that reaches them outlives the call.)
function makeNodes(give, closure) {
  for (let i = 0; i < 10; i++) {
    const node = new Mover();
    give(node);
    const keeper = new Keeper();
    if (closure) keeper.later = () => node.getTag();
    else keeper.node = node;
    node.addComponent(keeper);
  }
}

function settled(rounds = 4) {
  for (let i = 0; i < rounds; i++) {
    harness.gc(i === 1);
    harness.step();
  }
  return harness.liveRefs();
}

for (const [name, give, runs] of ROWS) {
  for (const closure of [false, true]) {
    const how = closure ? "a closure of its component" : "its component's field";
    test(`${name}, kept by ${how}: the group goes, nothing is called on it without its native`, () => {
      const before = settled();
      heard.live = heard.dead = 0;
      makeNodes(give, closure);
      harness.step(3);
      if (runs) assert.ok(heard.live >= 10, `${heard.live} calls while kept`);
      else assert.eq(heard.live, 0);
      const logs = harness.logs(() => {
        settled();
        harness.step(30);
      });
      assert.eq(settled(), before, "references left");
      assert.eq(heard.dead, 0, "calls on a this without its native");
      assert.eq(logs.filter((line) => /Invalid Native Object/.test(line)), []);
    });
  }
}

// The scheduler's own schedules for a target (scheduleUpdateForTarget,
// scheduleCallbackForTarget) keep it until they are unscheduled, whatever
// keeps it besides: while they do, its group is live and called with its
// native; once they end, it goes.
const KEPT = [
  ["scheduleUpdateForTarget", (n) => scheduler().scheduleUpdateForTarget(n, 0, false),
   (n) => scheduler().unscheduleUpdate(n)],
  ["scheduleCallbackForTarget", (n) => scheduler().scheduleCallbackForTarget(n, function () { hear(this); }, 0),
   (n) => scheduler().unscheduleAllForTarget(n)],
];
function makeKept(give, kept) {
  for (let i = 0; i < 10; i++) {
    const node = new Mover();
    give(node);
    const keeper = new Keeper();
    keeper.node = node;
    node.addComponent(keeper);
    kept.push(node);
  }
}
for (const [name, give, end] of KEPT) {
  test(`${name} keeps a node its component keeps until it ends; then the group goes`, () => {
    const before = settled();
    heard.live = heard.dead = 0;
    const kept = [];
    makeKept(give, kept);
    const refs = harness.liveRefs();
    settled();
    const live = heard.live;
    harness.step(5);
    assert.ok(heard.live >= live + 50, "still called");
    assert.eq(heard.dead, 0);
    assert.ok(harness.liveRefs() >= refs - 2, "kept");
    kept.forEach(end);
    kept.length = 0;
    harness.step(2);
    assert.eq(settled(), before, "references left");
    assert.eq(heard.dead, 0);
  });
}
