// The core module's small natives: console.log, the global garbageCollect
// and cc.Scene.prototype.init.

test("console.log writes one line through the engine log", () => {
  for (const [value, line] of [["hello", "hello"], [5, "5"], [2.5, "2.5"], ["", ""], ["a%sb%d", "a%sb%d"],
    ["line\nbreak", "line\nbreak"]]) {
    const r = harness.call(() => console.log(value));
    assert.eq([r.status, r.value, r.logs], ["ok", undefined, [line]], String(value));
  }
});

test("console.log takes exactly one argument", () => {
  for (const args of [[], [1, 2], ["a", "b", "c"]]) {
    const r = harness.call(() => console.log(...args));
    assert.eq([r.status, r.message, r.logs], ["threw", "js_console_log : wrong number of arguments", []]);
  }
});

test("console.log of a value that is no text fails with the logged report", () => {
  for (const value of [{}, null, undefined, [1]]) {
    const r = harness.call(() => console.log(value));
    assert.eq([r.status, r.message], ["threw", "js_console_log : Error processing arguments"], String(value));
    assert.eq(r.logs.length, 2);
    assert.ok(/^jsb: ERROR: File .*: Line: \d+, Function: js_console_log$/.test(r.logs[0]), r.logs[0]);
  }
});

test("console.log: a very long text is written", () => {
  const text = "x".repeat(100000);
  const r = harness.call(() => console.log(text));
  assert.eq(r.status, "ok");
  assert.eq(r.logs.length, 1);
  assert.ok(r.logs[0].startsWith("xxxx"));
});

test("console.log is writable, not enumerable, not configurable", () => {
  const d = Object.getOwnPropertyDescriptor(console, "log");
  assert.eq([d.writable, d.enumerable, d.configurable], [true, false, false]);
});

function makeGarbageNodes(n) {
  for (let i = 0; i < n; ++i) new cc.Node();
}

test("garbageCollect collects and gives undefined, whatever its arguments", () => {
  harness.gc();
  harness.step();
  const before = harness.liveRefs();
  makeGarbageNodes(50);
  assert.eq(harness.liveRefs(), before + 50);
  assert.eq(garbageCollect(), undefined);
  harness.step();  // the last references were autoreleased
  assert.eq(harness.liveRefs(), before);
  assert.eq(garbageCollect(1, "two", {}), undefined);
});

test("cc.Scene.prototype.init runs the scene's init", () => {
  const scene = new cc.Scene();
  assert.eq(scene.init(), true);
  assert.ok(scene.getDefaultCamera() !== null);
});

test("cc.Scene.prototype.init: receiver and count", () => {
  const r = harness.call(() => cc.Scene.prototype.init.call(new cc.Node()));
  assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Scene_init : Invalid Native Object"]);
  assert.ok(/Function: js_cocos2dx_CCScene_init$/.test(r.logs[0]), r.logs[0]);
  assert.throws(() => new cc.Scene().init(1), "js_cocos2dx_Scene_init : wrong number of arguments: 1, was expecting 0");
});
