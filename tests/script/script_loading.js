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

for (const [label, damage] of [
  ["truncated", (path) => harness.truncateFile(path, 9)],
  ["empty", (path) => harness.writeFile(path, "")],
  ["of another build", (path) => harness.writeBytecode(path, "'other build'", "another-engine-build")],
  ["garbage", (path) => harness.writeFile(path, "\u0000\u0001not bytecode at all")],
]) {
  test(`a ${label} .jsc falls back to the source`, () => {
    fresh("data/fallback.js", "'source text'");
    harness.writeBytecode("data/fallback.jsc", "'bytecode text'");
    damage("data/fallback.jsc");
    __cleanScript("data/fallback.js");
    assert.eq(require("data/fallback.js"), "source text");
    harness.removeFile("data/fallback.jsc");
    harness.removeFile("data/fallback.js");
    __cleanScript("data/fallback.js");
  });
}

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
