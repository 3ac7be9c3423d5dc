// Every parameter and result kind and every shape the generator emits, on
// the generator's test module (gentest, tests/generator/gentest.bind).

const LOCATION = /^jsb: ERROR: File (?:[\w.]+\/)*jsb_gentest_auto_0\.cpp: Line: (\d+), Function: (\w+)$/;

test("registration of the test module", () => {
  assert.eq(gentest.Base.prototype._className, "Base");
  assert.eq(Object.getPrototypeOf(gentest.Derived.prototype), gentest.Base.prototype);
  assert.eq(gentest.Base.extend, cc.Class.extend);
  assert.eq(gentest.Derived.extend, undefined);
  assert.eq(gentest.Plain.prototype.__is_ref, false);
  assert.stops(() => new gentest.Plain());
  // Declared counts: the smallest accepted count unless overridden.
  assert.eq(gentest.Base.prototype.add.length, 1);
  assert.eq(gentest.Base.prototype.describe.length, 1);
  assert.eq(gentest.Base.prototype.declared.length, 1);
  assert.eq(gentest.Base.createWith.length, 1);
  // A replaceable entry can be redefined by a hand-written module.
  const d = Object.getOwnPropertyDescriptor(gentest.Base.prototype, "replaced");
  assert.eq([d.enumerable, d.configurable], [true, true]);
  Object.defineProperty(gentest.Base.prototype, "replaced", { value: () => 2 });
  assert.eq(new gentest.Base().replaced(), 2);
});

test("trailing defaults: a count range, the engine's defaults for the rest", () => {
  const b = new gentest.Base();
  assert.eq(b.add(1), 111);
  assert.eq(b.add(1, 2), 103);
  assert.eq(b.add(1, 2, 3), 6);
  assert.throws(() => b.add(), "js_gentest_Base_add : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => b.add(1, 2, 3, 4), "js_gentest_Base_add : wrong number of arguments: 4, was expecting 1");
  assert.throws(() => b.add(1, "x"), "js_gentest_Base_add : Error processing arguments");
  // Statics report counts without them, also with defaults.
  assert.eq(gentest.Base.createWith(5).getValue(), 9, "the default name \"none\"");
  assert.eq(gentest.Base.createWith(5, "ab").getValue(), 7);
  assert.throws(() => gentest.Base.createWith(), "js_gentest_Base_createWith : wrong number of arguments");
  assert.throws(() => gentest.Base.createWith("x"), "js_gentest_Base_createWith : Error processing arguments");
});

test("overloads: count first, then trial order, one message for every failure", () => {
  const b = new gentest.Base(), peer = new gentest.Base();
  peer.setValue(4);
  const cases = [
    [[peer], "peer:4"], [[null], "peer:null"], [["hi"], "text:hi"], [[12], "text:12"],
    [[1, 2], "pair:1,2"], [[1, true], "pair:1,1"], [[3, "x", "tail"], "mixed:3,true,tail"],
  ];
  for (const [args, expected] of cases) assert.eq(b.describe(...args), expected, JSON.stringify(args));
  const failures = [[], [undefined], [{}, 1], ["x", 1], [1, 2, 3, 4], [1, true, {}]];
  for (const args of failures) {
    const r = assert.throws(() => b.describe(...args), "js_gentest_Base_describe : wrong number of arguments");
    assert.eq(r.logs, [], JSON.stringify(args));
  }
  // An object without a native ends the native at once, logged.
  let read = false;
  const r = assert.throws(() => b.describe({ toString() { read = true; return "x"; } }), "Invalid Native Object");
  assert.eq(read, false);
  assert.eq(LOCATION.exec(r.logs[0])[2], "js_gentest_Base_describe");
  // A conversion that threw in one signature does not leak into the next.
  assert.eq(b.describe(1, { valueOf() { throw new Error("no"); } }), "mixed:1,true,end");
});

test("receivers of the right class, also through inheritance", () => {
  const d = new gentest.Derived();
  d.setValue(3);
  assert.eq(d.getValue(), 3);
  assert.eq(d.onlyDerived(), "derived");
  assert.throws(() => gentest.Derived.prototype.onlyDerived.call(new gentest.Base()),
                "js_gentest_Derived_onlyDerived : Invalid Native Object");
  assert.throws(() => gentest.Base.prototype.getValue.call(new cc.Node()), "js_gentest_Base_getValue : Invalid Native Object");
  assert.throws(() => gentest.Plain.prototype.name.call(new gentest.Base()), "js_gentest_Plain_name : Invalid Native Object");
  assert.throws(() => gentest.Base.prototype.getValue.call(gentest.Plain.get()), "js_gentest_Base_getValue : Invalid Native Object");
  // Changing a wrapper's prototype does not change what its native is.
  const p = gentest.Plain.get();
  const fake = Object.create(gentest.Plain.prototype);
  assert.throws(() => fake.name(), "js_gentest_Plain_name : Invalid Native Object");
  assert.eq(p.name(), "plain");
});

test("object arguments and results", () => {
  const b = new gentest.Base(), peer = new gentest.Derived();
  b.setPeer(peer);
  assert.eq(b.getPeer(), peer);
  b.setPeer(null);
  assert.eq(b.getPeer(), null);
  for (const bad of [{}, new cc.Node(), gentest.Plain.get()]) assert.throws(() => b.setPeer(bad), "Invalid Native Object");
  for (const bad of [1, "x", undefined]) assert.throws(() => b.setPeer(bad), "js_gentest_Base_setPeer : Error processing arguments");
});

test("factory policies: create makes new objects, other statics find the existing one", () => {
  const a = gentest.Base.create(), b = gentest.Base.create();
  assert.ok(a !== b && a instanceof gentest.Base);
  assert.eq(gentest.Base.shared(), gentest.Base.shared());
  assert.eq(gentest.Base.sharedOrNull(true), gentest.Base.shared());
  assert.eq(gentest.Base.sharedOrNull(false), null);
  // The native name follows the engine method, the script name the table.
  assert.throws(() => gentest.Base.renamed(1), "js_gentest_Base_createRenamed : wrong number of arguments");
  assert.eq(gentest.Plain.get(), gentest.Plain.get());
  gentest.Plain.get().setName("renamed");
  assert.eq(gentest.Plain.get().name(), "renamed");
});

test("cstring: read as a string, handed over as a const char*", () => {
  const p = gentest.Plain.get();
  p.setCName("from c");
  assert.eq(p.name(), "from c");
  p.setCName(12.5);
  assert.eq(p.name(), "12.5");
  assert.throws(() => p.setCName({}), "js_gentest_Plain_setNameFromC : Error processing arguments");
  p.setName("plain");
});

test("vectors of engine objects", () => {
  const items = [1, 2, 3].map((v) => { const b = new gentest.Base(); b.setValue(v); return b; });
  const holder = new gentest.Base();
  // Elements without a native are skipped.
  assert.eq(holder.sum([items[0], 5, {}, items[1], null, items[2]]), 6);
  assert.eq(holder.sum([]), 0);
  for (const bad of ["abc", 5, {}]) assert.throws(() => holder.sum(bad), "js_gentest_Base_total : Error processing arguments");
  const children = holder.getChildren();
  assert.ok(Array.isArray(children));
  assert.eq(children.length, 0);
  assert.eq(holder.count(), 0);
});

test("callbacks through relays", () => {
  const b = new gentest.Base();
  const seen = [];
  b.setCallback(function (v) { seen.push([this === b, v]); });
  b.fire(7);
  b.fire(8);
  assert.eq(seen, [[true, 7], [true, 8]]);
  // Anything else is an empty callback, never an error.
  for (const value of [null, undefined, 5, {}]) {
    b.setCallback(value);
    b.fire(1);
  }
  assert.eq(seen.length, 2);
  // A throwing callback is reported by the relay; the engine goes on.
  b.setCallback(() => { throw new Error("in callback"); });
  assert.eq(harness.call(() => b.fire(1)).status, "ok");
});

test("relays from a signature", () => {
  const b = new gentest.Base();
  const other = gentest.Base.createWith(3);
  const seen = [];
  // bool(Base*): the object as its script object, the result under ToBoolean.
  b.setFilter(function (item) { seen.push([this === b, item]); return item ? item.getValue() : ""; });
  assert.eq(b.filter(other), true);
  assert.eq(b.filter(null), false);
  assert.eq(seen.length, 2);
  assert.eq(seen[0][0], true);
  assert.eq(seen[0][1] === other, true, "the engine object arrives as its script object");
  assert.eq(seen[1][1], null);
  // A failed call gives false; the failure is reported and cleared.
  b.setFilter(() => { throw new Error("in filter"); });
  const r = harness.call(() => b.filter(other));
  assert.eq(r.status, "ok");
  assert.eq(r.value, false);
  // Anything but a function is an empty relay.
  b.setFilter(7);
  assert.eq(b.filter(other), false);

  // int(int, Vec2*): a record by pointer arrives as a fresh record (a
  // default one for null); the result is read as an int, 0 when it cannot be.
  b.setPair(1.5, 2.5);
  const points = [];
  b.setMapper((v, p) => { points.push(p); return v * 2; });
  assert.eq(b.map(21, true), 42);
  assert.eq(b.map(4, false), 8);
  assert.eq(points, [{ x: 1.5, y: 2.5 }, { x: 0, y: 0 }]);
  b.setMapper(() => "not a number");
  assert.eq(b.map(1, true), 0);
  b.setMapper(() => { throw new Error("in mapper"); });
  assert.eq(harness.call(() => b.map(1, true)).value, 0);
});

test("kinds without a script form", () => {
  const b = new gentest.Base();
  const calls = [];
  const r = assert.throws(() => b.takeOpaque({ valueOf() { calls.push("first"); return 1; } }, 0),
                          "js_gentest_Base_takeOpaque : Error processing arguments");
  assert.eq(calls, ["first"], "the other arguments are still converted");
  assert.throws(() => b.takeOpaque(1), "js_gentest_Base_takeOpaque : wrong number of arguments: 1, was expecting 2");
  assert.eq(b.getOpaque(), null);
});

test("message override", () => {
  const b = new gentest.Base();
  assert.eq(b.legacy(4), 8);
  assert.throws(() => b.legacy(), "js_gentest_Base_oldName : wrong number of arguments: 0, was expecting 1");
  const r = assert.throws(() => b.legacy("x"), "js_gentest_Base_oldName : Error processing arguments");
  assert.eq(LOCATION.exec(r.logs[0])[2], "js_gentest_Base_oldName");
  assert.throws(() => gentest.Base.prototype.legacy.call({}, 1), "js_gentest_Base_oldName : Invalid Native Object");
});

test("numbers: floats narrowed, doubles kept, integer kinds", () => {
  const b = new gentest.Base();
  b.setPair(0.1, 0.1);
  const pair = b.getPair();
  assert.eq(pair.x, Math.fround(0.1));
  assert.eq(b.ratio(), Math.fround(0.1), "a float result is a double holding the float");
  assert.eq(b.lowByte(300), 44);
  assert.eq(b.lowByte(-1), 255);
  assert.eq(b.signedChar(200), -56);
  assert.eq(b.kind(2), 2);
  assert.eq(b.kind(2.9), 2);
  b.setValue(-7.9);
  assert.eq(b.getValue(), -7);
  b.setValue(1e12);
  assert.eq(b.getValue(), -2147483648);
  assert.throws(() => b.setValue(NaN), "js_gentest_Base_setValue : Error processing arguments");
  assert.eq(b.declared(5, 2), 3);
});

test("records and engine values", () => {
  const b = new gentest.Base();
  assert.eq(b.colour({ r: 1, g: 2, b: 300 }), { r: 44, g: 2, b: 1 });
  assert.throws(() => b.colour(5), "js_gentest_Base_colour : Error processing arguments");
  for (const value of [1.5, "s", true, [1, "x"]]) assert.eq(b.echo(value), value);
  assert.eq(b.echo(null), null);
});

test("each failure site has its own line", () => {
  const b = new gentest.Base();
  const line = (fn) => Number(LOCATION.exec(harness.call(fn).logs[0])[1]);
  const receiverLine = line(() => gentest.Base.prototype.setPeer.call({}, null));
  const objectLine = line(() => b.setPeer({}));
  const argsLine = line(() => b.setPeer(1));
  assert.ok(receiverLine < objectLine && objectLine < argsLine, [receiverLine, objectLine, argsLine].join());
});

test("subclasses of the test class bind through ctor", () => {
  const Sub = gentest.Base.extend({ ctor: function (v) { this._super(); this.setValue(v); } });
  const s = new Sub(9);
  assert.eq(s.getValue(), 9);
  const holder = new gentest.Base();
  holder.setPeer(s);
  assert.eq(holder.getPeer(), s);
});

test("capacities, finite numbers and C strings", () => {
  const b = new gentest.Base();
  assert.eq([b.halve(3), b.halve("-1"), b.halve(2e38)], [1.5, -0.5, Math.fround(2e38) / 2]);
  for (const bad of [Infinity, -Infinity, NaN, 1e39, "x"]) {
    assert.throws(() => b.halve(bad), "js_gentest_Base_halve : Error processing arguments");
  }
  assert.eq([b.reserve(0), b.reserve(12), b.reserve("3")], [0, 12, 3]);
  for (const bad of [-1, "x"]) {
    assert.throws(() => b.reserve(bad), "js_gentest_Base_reserve : Error processing arguments");
  }
  assert.eq([b.label(true), b.label(false)], ["label", null]);
});
