// The C-structure conventions of `messages bare` descriptions
// (tests/generator/gentest_bare.bind).

const B = gentestBare;
const msg = (fn) => harness.call(fn).message;

test("constructors: generated with made=, hand-written, refusing; no declared arguments", () => {
  const made = B.made();
  const c = new B.Counter(3, 2);
  assert.eq(c.getValue(), 3);
  assert.eq(B.made(), made + 1);
  assert.eq(new B.Seven().getValue(), 7);
  assert.ok(new B.Seven() instanceof B.Counter);
  assert.eq([B.Counter.length, B.Seven.length], [0, 0]);
  assert.eq(msg(() => new B.Fixed()), "No constructor");
  assert.eq(msg(() => new B.Fixed(1)), "Invalid number of arguments");
});

const FAILURES = [
  ["a constructor count", () => new B.Counter(1), "Invalid number of arguments"],
  ["a constructor argument", () => new B.Counter("x", 1), "Error processing arguments"],
  ["a method count before its receiver", () => B.Counter.prototype.getValue.call({}, 1), "Invalid number of arguments"],
  ["a receiver that is no object", () => B.Counter.prototype.getValue.call(3), "Invalid jsthis object"],
  ["a receiver without a structure", () => B.Counter.prototype.getValue.call({}), "Invalid private object"],
  ["a structure argument of null", () => new B.Counter(1, 1).setPeer(null), "Error converting jsval to object"],
  ["a structure argument of another object", () => new B.Counter(1, 1).setPeer({}), "Error converting jsval to object"],
  ["a guarded method", () => new B.Counter(100, 1).tick(), "Error processing arguments"],
  ["a guarded function", () => B.fn.add(1000, 1), "Error processing arguments"],
  ["a function count", () => B.fn.add(1), "Invalid number of arguments"],
];
for (const [what, fn, message] of FAILURES) {
  test(`bare message for ${what}`, () => {
    const r = harness.call(fn);
    assert.eq([r.status, r.message], ["threw", message]);
    assert.ok(/^jsb: ERROR: File .*Function: /.test(r.logs[0]), r.logs[0]);
  });
}

test("a failed structure argument is reported, then the call's own message", () => {
  const r = harness.call(() => new B.Counter(1, 1).setPeer(5));
  assert.ok(r.logs.includes("Error converting jsval to object") && r.logs.includes("Error processing arguments"));
});

test("guards pass what the library accepts", () => {
  const c = new B.Counter(98, 1);
  c.tick();
  c.tick();
  assert.eq(c.getValue(), 100);
  assert.eq(B.fn.add(2, 3), 5);
});

test("hand-written members and rows on a C-structure prototype", () => {
  const c = new B.Counter(1, 1);
  assert.eq([c.describe(1, 2), c.later()], [2, 0]);
  assert.eq([B.Counter.prototype.describe.length, B.Counter.prototype.later.length], [3, 1]);
});

test("finalize= frees owned structures", () => {
  harness.gc();
  const freed = B.freed();
  (() => { new B.Counter(1, 1); new B.Seven(); })();
  harness.gc();
  assert.eq(B.freed(), freed + 2);
});
