// The host's own globals: argument rules, results and messages.

test("globals exist with their declared lengths", () => {
  const expected = [
    ["require", 1], ["log", 0], ["executeScript", 1], ["forceGC", 0], ["__getPlatform", 0], ["__getOS", 0],
    ["__getVersion", 0], ["__restartVM", 0], ["__cleanScript", 1], ["__isObjectValid", 1], ["close", 0],
  ];
  for (const [name, length] of expected) {
    assert.eq(typeof globalThis[name], "function", name);
    assert.eq(globalThis[name].length, length, name);
  }
  assert.eq(Object.keys(__jsc__).sort(), ["dumpRoot", "executeScript", "garbageCollect"]);
});

test("attributes: require is writable, the others read-only, all permanent", () => {
  const d = Object.getOwnPropertyDescriptor(globalThis, "require");
  assert.eq([d.writable, d.enumerable, d.configurable], [true, false, false]);
  for (const name of ["log", "forceGC", "__getOS", "close"]) {
    const p = Object.getOwnPropertyDescriptor(globalThis, name);
    assert.eq([p.writable, p.enumerable, p.configurable], [false, false, false], name);
  }
  const r = Object.getOwnPropertyDescriptor(globalThis, "__restartVM");
  assert.eq([r.writable, r.enumerable, r.configurable], [false, true, false]);
  const g = Object.getOwnPropertyDescriptor(__jsc__, "garbageCollect");
  assert.eq([g.writable, g.enumerable, g.configurable], [false, true, false]);
});

test("cc exists as a plain object", () => {
  assert.eq(typeof cc, "object");
  assert.ok(cc !== null);
});

for (const name of ["__getOS", "__getPlatform", "__getVersion"]) {
  test(`${name} refuses any argument`, () => {
    assert.throws(() => globalThis[name](1), `Invalid number of arguments in ${name}`);
    assert.throws(() => globalThis[name](undefined), `Invalid number of arguments in ${name}`);
  });
}

test("platform queries", () => {
  assert.eq(__getOS(), "Windows");
  assert.eq(__getPlatform(), 0);
  assert.eq(typeof __getVersion(), "string");
  assert.ok(__getVersion().length > 0 && __getVersion().length <= 254);
});

test("log and dumpRoot print nothing and return undefined", () => {
  for (const call of [() => log(), () => log("hello"), () => log({}, 2), () => __jsc__.dumpRoot()]) {
    const r = harness.call(call);
    assert.eq(r.status, "ok");
    assert.eq(r.value, undefined);
    assert.eq(r.logs, []);
  }
});

test("log goes to the silent formatter only", () => {
  log("silent text");
  assert.eq(harness.lastFormattedLog(), "silent text");
  log(12.5);
  assert.eq(harness.lastFormattedLog(), "12.5");
});

test("forceGC and garbageCollect ignore their arguments", () => {
  assert.eq(forceGC(1, 2, 3), undefined);
  assert.eq(__jsc__.garbageCollect(), undefined);
});

test("__cleanScript argument rules", () => {
  assert.throws(() => __cleanScript(), "Invalid number of arguments in JSB_cleanScript");
  assert.throws(() => __cleanScript("a.js", "b.js"), "Invalid number of arguments in JSB_cleanScript");
  for (const bad of [undefined, null, 5, {}]) {
    const r = assert.throws(() => __cleanScript(bad), "Error js file in clean script");
    assert.eq(r.logs.length, 2);
    assert.ok(/^jsb: ERROR: File (?:[\w.]+\/)*jsb_core_globals\.cpp: Line: \d+, Function: JSB_cleanScript$/.test(r.logs[0]), r.logs[0]);
    assert.eq(r.logs[1], "Error js file in clean script");
  }
  assert.eq(__cleanScript("never/loaded.js"), undefined);
});

test("__isObjectValid", () => {
  assert.throws(() => __isObjectValid(), "Invalid number of arguments: 0. Expecting: 1");
  assert.throws(() => __isObjectValid(1, 2), "Invalid number of arguments: 2. Expecting: 1");
  for (const v of [{}, 5, null, undefined, "x", [], function () {}]) assert.eq(__isObjectValid(v), false);
  assert.eq(__isObjectValid(new cc.Node()), true);
  assert.eq(__isObjectValid(cc.Director.getInstance()), true);
  // A prototype is an object of the class without an engine object.
  assert.eq(__isObjectValid(cc.Node.prototype), false);
});

test("__restartVM refuses arguments with the location line", () => {
  const r = assert.throws(() => __restartVM(1), "JSB_core_restartVM : wrong number of arguments: 1, was expecting 0");
  assert.eq(r.logs.length, 1);
  assert.ok(/Function: JSB_core_restartVM$/.test(r.logs[0]));
});

test("a script error is formatted silently with file and line", () => {
  harness.writeFile("data/throws.js", "var x = 1;\nthrow new Error('boom');\n");
  const r = harness.call(() => require("data/throws.js"));
  assert.eq(r.status, "stopped");
  assert.eq(r.logs, ["(evaluatedOK == JS_FALSE)"]);
  assert.ok(/data\/throws\.js:2:Error: boom\n$/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
  harness.removeFile("data/throws.js");
});
