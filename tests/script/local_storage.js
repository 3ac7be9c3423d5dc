// sys.localStorage over the engine's SQLite store.
const store = sys.localStorage;

function fresh() {
  store.clear();
}

test("sys is a plain object holding only localStorage, a plain object", () => {
  assert.eq(Object.getPrototypeOf(sys), Object.prototype);
  assert.eq(Object.keys(sys), ["localStorage"]);
  assert.eq(Object.getPrototypeOf(store), Object.prototype);
});

test("the four functions: order, counts, enumerable, read-only, permanent", () => {
  assert.eq(Object.keys(store), ["getItem", "removeItem", "setItem", "clear"]);
  assert.eq(["getItem", "removeItem", "setItem", "clear"].map((n) => store[n].length), [1, 1, 2, 0]);
  for (const name of Object.keys(store)) {
    const d = Object.getOwnPropertyDescriptor(store, name);
    assert.eq([d.writable, d.enumerable, d.configurable], [false, true, false], name);
    const original = store[name];
    store[name] = () => 0;
    assert.ok(!delete store[name], name);
    assert.eq(store[name], original, name);
  }
});

test("an absent key is null; the empty string is kept apart from it", () => {
  fresh();
  assert.eq(store.getItem("never"), null);
  store.setItem("never", "");
  assert.eq(store.getItem("never"), "");
  store.removeItem("never");
  assert.eq(store.getItem("never"), null);
});

test("set, replace, remove, clear", () => {
  fresh();
  store.setItem("a", "1");
  store.setItem("b", "2");
  store.setItem("a", "one");
  assert.eq([store.getItem("a"), store.getItem("b")], ["one", "2"]);
  assert.eq(store.removeItem("a"), undefined);
  assert.eq([store.getItem("a"), store.getItem("b")], [null, "2"]);
  store.removeItem("not there");
  assert.eq(store.clear(), undefined);
  assert.eq(store.getItem("b"), null);
});

test("numbers are taken through ToString, as keys and as values", () => {
  fresh();
  assert.eq(store.setItem("n", 5), undefined);
  assert.eq(store.getItem("n"), "5");
  store.setItem(5, 1.5);
  assert.eq(store.getItem("5"), "1.5");
  assert.eq(store.getItem(5), "1.5");
});

test("keys and values are data: quotes, SQL text and non-ASCII text come back as stored", () => {
  fresh();
  const cases = [
    ["it's", "\"double\" and 'single'"],
    ["x'); DROP TABLE data; --", "1; DELETE FROM data"],
    ["%s %n", "?"],
    ["ключ 鍵 🔑", "значение 値 ✓"],
    ["long", "v".repeat(100000)],
  ];
  for (const [k, v] of cases) store.setItem(k, v);
  for (const [k, v] of cases) assert.eq(store.getItem(k), v, k);
  store.removeItem("x'); DROP TABLE data; --");
  assert.eq(store.getItem("it's"), "\"double\" and 'single'");
});

const location = /^jsb: ERROR: File \.\.\\manual\\localstorage\\js_bindings_system_functions: Line: \d+, Function: JSB_localStorage\w+$/;

for (const [what, call] of [
  ["clear with one argument", () => store.clear(1)],
  ["getItem with none", () => store.getItem()],
  ["getItem with two", () => store.getItem("a", "b")],
  ["removeItem with none", () => store.removeItem()],
  ["setItem with one", () => store.setItem("a")],
  ["setItem with three", () => store.setItem("a", "b", "c")],
]) {
  test(`${what}: "Invalid number of arguments", nothing changes`, () => {
    fresh();
    store.setItem("a", "kept");
    const r = assert.throws(call, "Invalid number of arguments");
    assert.eq(r.logs.length, 2);
    assert.ok(location.test(r.logs[0]), r.logs[0]);
    assert.eq(r.logs[1], "Invalid number of arguments");
    assert.eq(store.getItem("a"), "kept");
  });
}

for (const [what, call] of [
  ["setItem with a boolean value", () => store.setItem("a", true)],
  ["setItem with a null value", () => store.setItem("a", null)],
  ["setItem with an undefined key", () => store.setItem(undefined, "v")],
  ["setItem with an object key and a bad value", () => store.setItem({}, {})],
  ["getItem with an object key", () => store.getItem({ toString: () => "a" })],
  ["removeItem with a boolean key", () => store.removeItem(true)],
]) {
  test(`${what}: "Error processing arguments", nothing changes`, () => {
    fresh();
    store.setItem("a", "kept");
    const r = assert.throws(call, "Error processing arguments");
    assert.eq(r.logs[1], "Error processing arguments");
    assert.ok(/Function: JSB_localStorage(Set|Get|Remove)Item$/.test(r.logs[0]), r.logs[0]);
    assert.eq(store.getItem("a"), "kept");
  });
}

// A key or value the host cannot encode (no memory to flatten the string or
// to copy its text) fails the call as out of memory before the store is
// asked: the old value stays, and so do the other writes of the frame.
// Strings of 64 Mi characters: ropes (flattened when first read), or one
// flattened before the limit, whose text has no room.
const big = (unit) => unit.repeat((1 << 26) / unit.length);
const flat = (unit) => {
  const s = big(unit);
  s.indexOf("x");
  return s;
};
for (const [what, make, call, native] of [
  ["setItem, a one-byte value", () => big("v"), (v) => store.setItem("kept", v), "SetItem"],
  ["setItem, a two-byte value", () => big("ключ"), (v) => store.setItem("kept", v), "SetItem"],
  ["setItem, a flat value", () => flat("v"), (v) => store.setItem("kept", v), "SetItem"],
  ["setItem, a key", () => big("k"), (k) => store.setItem(k, "v"), "SetItem"],
  ["removeItem, a key", () => big("k"), (k) => store.removeItem(k), "RemoveItem"],
  ["getItem, a key", () => big("k"), (k) => store.getItem(k), "GetItem"],
]) {
  test(`${what} that cannot be encoded: "out of memory", nothing is written`, () => {
    if (harness.sanitized) return;  // the address space cannot be limited there
    fresh();
    store.setItem("kept", "the old value");
    store.setItem("removed", "was there");
    harness.step();
    store.setItem("beside", "written in the frame");
    store.removeItem("removed");
    const text = make();
    const r = harness.call(() => harness.shortOfMemory(32 << 20, () => call(text)));
    assert.eq([r.status, r.message], ["threw", `JSB_localStorage${native} : out of memory`]);
    assert.eq(r.logs, [`JSB_localStorage${native} : out of memory`]);
    const now = () => ["kept", "beside", "removed"].map((k) => store.getItem(k));
    assert.eq(now(), ["the old value", "written in the frame", null]);
    harness.step();
    assert.eq(now(), ["the old value", "written in the frame", null]);
  });
}

// The store's files damaged while the game runs (by another process, or by
// the script itself): the write-ahead log's index is in the store's own
// memory, so nothing reads a cut or changed "-shm" file; every call ends
// with values or nulls and lines, never a signal.
const base = cc.FileUtils.getInstance().getWritablePath() + "/jsb.sqlite";
for (const [what, damage] of [
  ["the -shm file cut to 0 bytes", () => cc.FileUtils.getInstance().writeStringToFile("", base + "-shm")],
  ["the -shm file filled with other bytes", () => cc.FileUtils.getInstance().writeStringToFile("x".repeat(65536), base + "-shm")],
  ["the -shm file removed", () => harness.removeFile(base + "-shm")],
]) {
  test(`${what}: the store goes on`, () => {
    fresh();
    store.setItem("kept", "committed");
    harness.step();
    store.setItem("beside", "in the frame");
    damage();
    const r = harness.call(() => {
      store.setItem("after", "the damage");
      return ["kept", "beside", "after"].map((k) => store.getItem(k));
    });
    assert.eq([r.status, r.value, r.logs], ["ok", ["committed", "in the frame", "the damage"], []]);
    harness.step();
    assert.eq(store.getItem("after"), "the damage");
    harness.removeFile(base + "-shm");
  });
}
