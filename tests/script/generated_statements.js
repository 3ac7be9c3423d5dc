// The statements of the description language beyond classes, through the
// test module (tests/generator/gentest.bind): free functions, named numbers
// and C-structure classes.

function collect() {
  for (let i = 0; i < 3; i++) harness.gc();
}

test("free functions: script names, counts, conversions and results", () => {
  const fn = gentest.fn;
  assert.eq(fn.add(2, "3"), 5);
  assert.eq(fn.scale({ x: 1, y: 2 }, 1.5), { x: 1.5, y: 3 });
  assert.eq(fn.name(0), "zero");
  // Declared counts are the functions' lengths; the attributes those of the block.
  for (const [name, length] of [["add", 2], ["scale", 3], ["name", 1], ["live", 0], ["value", 1], ["shared", 0]]) {
    const d = Object.getOwnPropertyDescriptor(fn, name);
    assert.eq([d.value.length, d.enumerable, d.writable, d.configurable], [length, true, false, false], name);
  }
  assert.eq(Object.keys(fn), ["add", "scale", "name", "live", "value", "shared"], "definition order");
  // `this` plays no part.
  assert.eq(fn.add.call(null, 1, 1), 2);
  // The shared messages: counts, conversions.
  assert.throws(() => fn.add(1), "JSB_gentest_add : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => fn.add(1, "x"), "JSB_gentest_add : Error processing arguments");
  assert.throws(() => fn.value({}), "Invalid Native Object");
});

test("constants and enums on namespace objects", () => {
  assert.eq([gentest.consts.ANSWER, gentest.consts.TEXTURE_2D, gentest.consts.BIG, gentest.consts.HALF],
            [42, 0x0DE1, 4294967295, 0.5]);
  assert.eq([gentest.Kind.none, gentest.Kind.small, gentest.Kind.large], [0, 1, 2]);
  // The values feed the enum parameters of the class natives.
  assert.eq(new gentest.Base().kind(gentest.Kind.large), gentest.Kind.large);
  const d = Object.getOwnPropertyDescriptor(gentest.consts, "ANSWER");
  assert.eq([d.enumerable, d.writable, d.configurable], [true, false, false]);
  assert.eq(Object.keys(gentest.Kind), ["none", "small", "large"]);
});

test("C-structure classes: constructor, methods, inheritance", () => {
  const c = new gentest.Counter(10, 5);
  c.tick();
  c.tick();
  assert.eq(c.getValue(), 20);
  assert.eq(gentest.fn.value(c), 20, "free functions take the objects too");
  const down = new gentest.DownCounter(3);
  assert.ok(down instanceof gentest.Counter);
  down.tick();
  assert.eq(down.getValue(), 2, "inherited methods reach the subclass's structure");
  assert.eq(Object.getOwnPropertyDescriptor(gentest.Counter.prototype, "tick").enumerable, true);
  // Constructor counts and conversions; classes that refuse construction.
  assert.throws(() => new gentest.Counter(1), "js_gentest_Counter_constructor : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => new gentest.Counter(1, "x"), "js_gentest_Counter_constructor : Error processing arguments");
  assert.throws(() => new gentest.Fixed(), "No constructor");
});

test("C-structure receivers and arguments are class-checked", () => {
  const c = new gentest.Counter(1, 1);
  const node = new cc.Node();
  for (const receiver of [{}, node, gentest.Counter.prototype, 5]) {
    assert.throws(() => gentest.Counter.prototype.getValue.call(receiver), "js_gentest_Counter_getValue : Invalid Native Object");
  }
  // A counter is not a down counter: the subclass's structure only.
  assert.throws(() => c.setPeer(node), "Invalid Native Object");
  assert.throws(() => c.setPeer(5), "js_gentest_Counter_setPeer : Error processing arguments");
  c.setPeer(null);
  assert.eq(c.getPeer(), null);
});

test("structures met in results come back as their objects; owned ones are freed with them", () => {
  collect();
  const before = gentest.fn.live();
  (function () {
    const a = new gentest.Counter(1, 1);
    const b = new gentest.Counter(2, 1);
    a.setPeer(b);
    assert.eq(a.getPeer() === b, true, "the registered object");
    assert.eq(gentest.fn.live(), before + 2);
  })();
  collect();
  assert.eq(gentest.fn.live(), before, "both structures were freed by their finalizers");
});

test("an object made for a structure met in a result does not own it", () => {
  gentest.fn.shared();  // the structure exists from here on
  collect();
  const live = gentest.fn.live();
  (function () {
    const shared = gentest.fn.shared();
    assert.ok(shared instanceof gentest.Counter);
    assert.eq(gentest.fn.shared() === shared, true, "found again while its object lives");
    shared.tick();
  })();
  collect();
  assert.eq(gentest.fn.live(), live, "the collected object did not free the structure");
  // A new object for the same structure.
  const again = gentest.fn.shared();
  const value = again.getValue();
  again.tick();
  assert.eq(again.getValue(), value + 10);
});
