// require / executeScript and the compiled-script cache.

function fresh(path, text) {
  harness.writeFile(path, text);
  __cleanScript(path);
}

test("require runs the file in the main global and returns its completion value", () => {
  fresh("data/value.js", "var loadedValue = (loadedValue || 0) + 1; 'done';");
  assert.eq(require("data/value.js"), "done");
  assert.eq(loadedValue, 1);
  // No once-only rule: a second require runs the cached script again.
  assert.eq(executeScript("data/value.js"), "done");
  assert.eq(__jsc__.executeScript("data/value.js"), "done");
  assert.eq(loadedValue, 3);
});

test("require without an argument returns undefined", () => {
  assert.eq(require(), undefined);
});

test("require with a number runs the file named by its digits", () => {
  fresh("5", "var fiveRan = true; 5;");
  assert.eq(require(5), 5);
  assert.eq(fiveRan, true);
  harness.removeFile("5");
  __cleanScript("5");
});

test("a string second argument names a global that does not exist", () => {
  fresh("data/value.js", "1");
  assert.throws(() => require("data/value.js", "debugger"), "Invalid global object: debugger");
  assert.eq(require("data/value.js", 5), 1);
  assert.eq(require("data/value.js", 1, 2), 1);
});

test("a missing file stops without a catchable exception", () => {
  const r = assert.stops(() => require("data/missing.js"));
  assert.eq(r.logs, []);
});

test("a syntax error stops and is compiled again next time", () => {
  fresh("data/syntax.js", "var = ;");
  assert.stops(() => require("data/syntax.js"));
  harness.writeFile("data/syntax.js", "'fixed'");
  assert.eq(require("data/syntax.js"), "fixed");
  harness.removeFile("data/syntax.js");
});

test("the cache keeps a script until it is forgotten", () => {
  fresh("data/cached.js", "'first'");
  assert.eq(require("data/cached.js"), "first");
  harness.writeFile("data/cached.js", "'second'");
  assert.eq(require("data/cached.js"), "first", "changes on disk are not noticed");
  __cleanScript("data/cached.js");
  assert.eq(require("data/cached.js"), "second");
  harness.removeFile("data/cached.js");
});

test("bytecode is used and the source is never read", () => {
  fresh("data/both.js", "'from source'");
  harness.writeBytecode("data/both.jsc", "'from bytecode'");
  assert.eq(require("data/both.js"), "from bytecode");
  harness.removeFile("data/both.jsc");
  assert.eq(require("data/both.js"), "from bytecode", "cached under its bytecode key");
  __cleanScript("data/both.js");
  assert.eq(require("data/both.js"), "from source");
  harness.removeFile("data/both.js");
});

test("bytecode alone runs without its source", () => {
  harness.writeBytecode("data/only.jsc", "var onlyBytecode = 7; onlyBytecode * 2;");
  __cleanScript("data/only.js");
  assert.eq(require("data/only.js"), 14);
  harness.removeFile("data/only.jsc");
  __cleanScript("data/only.js");
});

// A ".jsc" twin changed after it was written (its header carries the
// checksum of the encoded script), cut short, of another build or of the
// earlier format without a checksum: the source is used, after one log line.
const kJsc = "data/fallback.jsc";
const kHeader = 16;  // the magic (8 bytes) and the checksum (8 bytes)
const rewrite = (change) => harness.writeBytes(kJsc, change(harness.readBytes(kJsc)));
const flip = (at, bit) => (b) => { const i = at < 0 ? b.length + at : at; b[i] ^= 1 << bit; return b; };
const unusable = (why) => `${kJsc}: unusable bytecode (${why}); its source is used instead`;
const noHeader = unusable("no checksummed header (another format, or cut short)");
const mismatch = unusable("checksum mismatch");
let seed = 7;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) % 256;
for (const [label, damage, log] of [
  ["cut inside its header", () => harness.truncateFile(kJsc, 9), noHeader],
  ["cut inside its script", () => rewrite((b) => b.slice(0, b.length - 5)), mismatch],
  ["empty", () => harness.writeFile(kJsc, ""), unusable("empty")],
  ["of another build", () => harness.writeBytecode(kJsc, "'other build'", "another-engine-build"),
   unusable("of another build")],
  ["of garbage", () => harness.writeBytes(kJsc, [0, 1, ...Array.from("not bytecode at all", (c) => c.charCodeAt(0))]),
   noHeader],
  ["of the earlier format (no checksum)", () => rewrite((b) => b.slice(kHeader)), noHeader],
  ["with another magic", () => rewrite(flip(5, 0)), noHeader],
  ["with a bit flipped in its checksum", () => rewrite(flip(9, 3)), mismatch],
  ["with a bit flipped in its script", () => rewrite(flip(kHeader + 24, 6)), mismatch],
  ["with its last bit flipped", () => rewrite(flip(-1, 7)), mismatch],
  ["with a word of its script set large", () => rewrite((b) => (b.splice(kHeader + 20, 4, 255, 255, 255, 127), b)),
   mismatch],
  ["with random bytes in its script", () => rewrite((b) => {
    for (let i = 0; i < 4; i++) b[kHeader + 8 + 3 * i] = random();
    return b;
  }), mismatch],
]) {
  test(`a .jsc ${label} falls back to the source with one log line`, () => {
    fresh("data/fallback.js", "'source text'");
    harness.writeBytecode(kJsc, "'bytecode text'");
    const before = harness.readBytes(kJsc);
    damage();
    if (label.startsWith("with random")) assert.ok(harness.readBytes(kJsc).some((v, i) => v !== before[i]));
    __cleanScript("data/fallback.js");
    let value;
    assert.eq(harness.logs(() => { value = require("data/fallback.js"); }), [log]);
    assert.eq(value, "source text");
    harness.removeFile(kJsc);
    harness.removeFile("data/fallback.js");
    __cleanScript("data/fallback.js");
  });
}

test("400 twins changed after the header at random all fall back to the source", () => {
  fresh("data/fallback.js", "'source text'");
  harness.writeBytecode(kJsc, "var t = [1, 2, 3].map((x) => x * 2); function f(a) { return a + 1; } 'bytecode text'");
  const good = harness.readBytes(kJsc);
  for (let round = 0; round < 400; round++) {
    const b = good.slice();
    const at = kHeader + (random() * 256 + random()) % (b.length - kHeader);
    if (round % 3 === 0) b[at] ^= 1 << (round % 8);
    else if (round % 3 === 1) b.splice(Math.min(at, b.length - 4), 4, 255, 255, 255, 255);
    else for (let i = 0; i < 3; i++) b[kHeader + (at + 7 * i) % (b.length - kHeader)] = (b[at] + 1 + random()) % 256;
    harness.writeBytes(kJsc, b);
    __cleanScript("data/fallback.js");
    let value;
    assert.eq(harness.logs(() => { value = require("data/fallback.js"); }), [mismatch], `round ${round}`);
    assert.eq(value, "source text", `round ${round}`);
  }
  harness.removeFile(kJsc);
  harness.removeFile("data/fallback.js");
  __cleanScript("data/fallback.js");
});

test("an intact .jsc is used without a log line", () => {
  fresh("data/intact.js", "'source text'");
  harness.writeBytecode("data/intact.jsc", "'bytecode text'");
  __cleanScript("data/intact.js");
  let value;
  assert.eq(harness.logs(() => { value = require("data/intact.js"); }), []);
  assert.eq(value, "bytecode text");
  harness.removeFile("data/intact.jsc");
  harness.removeFile("data/intact.js");
  __cleanScript("data/intact.js");
});

test("a runtime error in a required file stops the caller and logs the failure", () => {
  fresh("data/runtime.js", "undefinedFunction();");
  const r = assert.stops(() => require("data/runtime.js"));
  assert.eq(r.logs, ["(evaluatedOK == JS_FALSE)"]);
  assert.ok(/ReferenceError: undefinedFunction is not defined/.test(harness.lastFormattedLog()));
  harness.removeFile("data/runtime.js");
});

test("the boot scripts ran before the test", () => {
  assert.eq(typeof cc.Class.extend, "function");
  assert.eq(typeof jsb.registerNativeRef, "function");
  assert.eq(typeof jsb._root, "object");
  assert.eq(__mainRuns, 1);
});
