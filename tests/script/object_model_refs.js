// Calls into script objects, native references, roots, and the function and
// callback wrappers that keep script values for native code.
const api = omtest.api;

function collect() {
  harness.gc(false);
  harness.gc(true);
  api.drain();
  api.drain();
}

function refsOf(owner) {
  return Array.from(jsb.nativeRefsOf(owner).keys());
}

// What fn changes in the native references of `owners` and of jsb._root (as
// it is before and after): [operation, owner, target] for each registration
// made ("registerNativeRef") or withdrawn ("unregisterNativeRef"), the
// withdrawals of an owner first, each in the order its targets were first
// registered. The host keeps them itself and calls no script for them.
function recording(fn, owners = []) {
  const rootBefore = jsb._root;
  const all = [...owners, rootBefore].filter((o) => o && (typeof o === "object" || typeof o === "function"));
  const before = new Map(all.map((o) => [o, jsb.nativeRefsOf(o)]));
  fn();
  if (jsb._root && !before.has(jsb._root)) {
    all.push(jsb._root);
    before.set(jsb._root, new Map());
  }
  const calls = [];
  for (const owner of new Set(all)) {
    const was = before.get(owner), now = jsb.nativeRefsOf(owner);
    for (const [target, count] of was)
      for (let i = now.get(target) || 0; i < count; i++) calls.push(["unregisterNativeRef", owner, target]);
    for (const [target, count] of now)
      for (let i = was.get(target) || 0; i < count; i++) calls.push(["registerNativeRef", owner, target]);
  }
  return calls;
}

// --- callOwnerMethod ----------------------------------------------------------------

test("a handler that is undefined is not called", () => {
  const owner = { onEnter: undefined };
  assert.eq(api.callOwnerMethod(owner, "onEnter"), { ok: false, value: -12345 });
  assert.eq(api.callOwnerMethod({}, "onEnter"), { ok: false, value: -12345 });
});

// A hook that is not a function is absent: nothing is called, nothing is
// raised, and the value's text is never built (a huge array would take minutes).
for (const [name, value] of [["null", null], ["a number", 5], ["a plain object", {}],
  ["a huge sparse array", new Array(2 ** 32 - 1)],
  ["an object whose toString throws", { toString() { throw new Error("read"); } }]]) {
  test(`a handler defined as ${name} is not called`, () => {
    assert.eq(api.callOwnerMethod({ onEnter: value }, "onEnter"), { ok: false, value: -12345 });
  });
}

test("a _ctor hook that is not a function is left alone by the constructor", () => {
  const saved = Object.getOwnPropertyDescriptor(cc.Node.prototype, "_ctor");
  cc.Node.prototype._ctor = new Array(2 ** 32 - 1);
  try {
    const r = harness.call(() => new cc.Node());
    assert.eq(r.status, "ok");
    assert.ok(r.value instanceof cc.Node);
  } finally {
    if (saved) Object.defineProperty(cc.Node.prototype, "_ctor", saved);
    else delete cc.Node.prototype._ctor;
  }
});

test("an inherited handler is found and called with the arguments", () => {
  const proto = { sum(a, b) { return a + b + this.k; } };
  const owner = Object.create(proto);
  owner.k = 100;
  assert.eq(api.callOwnerMethod(owner, "sum", 1, 2), { ok: true, value: 103 });
});

test("a throwing handler leaves its exception with the caller", () => {
  assert.throws(() => api.callOwnerMethod({ f() { throw new Error("boom"); } }, "f"), "boom");
});

test("callOwnerMethod on a value that is not an object does nothing", () => {
  assert.eq(api.callOwnerMethod(5, "toString"), { ok: false, value: -12345 });
});

// --- native references by engine objects ------------------------------------------------

test("linkNativeRef registers the target's object with the owner's; unlink withdraws it", () => {
  const owner = new omtest.Ref();
  const target = new omtest.Ref();
  api.linkNativeRef(owner.getId(), target.getId());
  assert.eq(refsOf(owner), [target]);
  api.unlinkNativeRef(owner.getId(), target.getId());
  assert.eq(refsOf(owner), []);
});

for (const [name, setup] of [
  ["an owner without a wrapper", () => [api.newNative(), new omtest.Ref().getId()]],
  ["a target whose wrapper was dropped", () => {
    const t = new omtest.Ref();
    const id = t.getId();
    api.dropRefWrapper(id);
    return [new omtest.Ref().getId(), id];
  }],
]) {
  test(`linkNativeRef with ${name} registers nothing`, () => {
    const [o, t] = setup();
    const calls = recording(() => api.linkNativeRef(o, t), [api.objectOf(o)]);
    assert.eq(calls, []);
  });
}

test("linkNativeRefToRoot makes jsb._root when it is missing and registers with it", () => {
  const saved = jsb._root;
  delete jsb._root;
  try {
    const t = new omtest.Ref();
    api.linkNativeRefToRoot(t.getId());
    assert.ok(jsb._root && typeof jsb._root === "object");
    assert.eq(refsOf(jsb._root), [t]);
    api.unlinkNativeRefFromRoot(t.getId());
    assert.eq(refsOf(jsb._root), []);
  } finally {
    jsb._root = saved;
  }
});

test("without the script functions the host still registers, and jsb._root is made", () => {
  const saved = { register: jsb.registerNativeRef, root: jsb._root };
  delete jsb.registerNativeRef;
  delete jsb._root;
  try {
    const t = new omtest.Ref();
    api.linkNativeRefToRoot(t.getId());
    assert.eq(Object.keys(jsb._root), []);
    assert.eq(refsOf(jsb._root), [t]);
  } finally {
    jsb.registerNativeRef = saved.register;
    jsb._root = saved.root;
  }
});

test("script functions of the same names replaced by a script are never called by the host", () => {
  const names = ["registerNativeRef", "unregisterNativeRef", "unregisterAllNativeRefs", "ensureNativeRef",
    "holdPart", "letGoOfPart"];
  const saved = names.map((name) => jsb[name]);
  const called = [];
  names.forEach((name) => { jsb[name] = () => called.push(name); });
  try {
    const owner = new omtest.Ref(), target = new omtest.Ref();
    api.linkNativeRef(owner.getId(), target.getId());
    assert.eq(refsOf(owner), [target]);
    api.unlinkAllNativeRefsOf(owner.getId());
    assert.eq(refsOf(owner), []);
  } finally {
    names.forEach((name, i) => { jsb[name] = saved[i]; });
  }
  assert.eq(called, []);
});

test("unlinkAllNativeRefsOf empties the owner's references", () => {
  const owner = new omtest.Ref();
  for (let i = 0; i < 3; i++) api.linkNativeRef(owner.getId(), new omtest.Ref().getId());
  assert.eq(refsOf(owner).length, 3);
  api.unlinkAllNativeRefsOf(owner.getId());
  assert.eq(refsOf(owner), []);
});

// --- jsb_register_native_ref and kin -----------------------------------------------------

for (const [name, owner, fn] of [
  ["a number target", {}, (o) => api.registerNativeRef(o, 5)],
  ["an undefined root target", null, () => api.registerRootRef(undefined)],
  ["withdrawing a number", new omtest.Ref(), (o) => api.unregisterNativeRef(o, 5)],
  ["withdrawing null from the root", null, () => api.unregisterRootRef(null)],
]) {
  test(`${name} changes nothing`, () => assert.eq(recording(() => fn(owner), [owner]), []));
}

// Whatever the owner and the target are bound to, a withdrawal reaches the
// owner's references: a replaced plain function must not stay with its owner.
const plainFunction = function () {};
const plainObject = {};
const engineObject = new omtest.Ref();
for (const [name, owner, target] of [
  ["a plain function", engineObject, plainFunction],
  ["from a plain owner", plainObject, engineObject],
]) {
  test(`withdrawing ${name} withdraws its registration`, () => {
    api.registerNativeRef(owner, target);
    assert.eq(recording(() => api.unregisterNativeRef(owner, target), [owner]), [["unregisterNativeRef", owner, target]]);
  });
}

test("withdrawing a plain object from the root withdraws it from the root", () => {
  api.registerRootRef(plainObject);
  const calls = recording(() => api.unregisterRootRef(plainObject));
  assert.eq(calls, [["unregisterNativeRef", jsb._root, plainObject]]);
});

test("registering with the root on a runtime without jsb._root makes it; withdrawing uses the same root", () => {
  const saved = jsb._root;
  delete jsb._root;
  try {
    const t = new omtest.Ref();
    const calls = recording(() => api.registerRootRef(t));
    assert.eq(calls.length, 1);
    assert.eq(calls[0][1], jsb._root);
    assert.eq(calls[0][2], t);
    const root = jsb._root;
    const back = recording(() => api.unregisterRootRef(t));
    assert.eq(back.length, 1);
    assert.eq(back[0][0], "unregisterNativeRef");
    assert.eq(back[0][1], root);
  } finally {
    jsb._root = saved;
  }
});

// --- forwardConfig -------------------------------------------------------------------------

test("forwardConfig without __onParseConfig returns false", () => {
  assert.eq(typeof __onParseConfig, "undefined");
  assert.eq(api.forwardConfig(1, "text"), false);
});

test("forwardConfig calls __onParseConfig with the type and the text", () => {
  let got = null;
  globalThis.__onParseConfig = function (type, text) {
    got = [type, text];
  };
  try {
    assert.eq(api.forwardConfig(1, "{\"a\": \"é\"}"), true);
    assert.eq(got, [1, "{\"a\": \"é\"}"]);
  } finally {
    delete globalThis.__onParseConfig;
  }
});

// --- roots ----------------------------------------------------------------------------------

test("addRefRoot keeps a wrapper alive with no script reference; removeRefRoot lets it go", () => {
  const id = (() => new omtest.Ref().getId())();
  api.retain(id);  // keep the native to look at it
  assert.eq(api.addRefRoot(id), true);
  assert.eq(api.isRooted(id), true);
  (() => {
    const w = api.objectOf(id);
    w.mark = "kept";
  })();
  collect();
  assert.eq(api.objectOf(id).mark, "kept");
  api.removeRefRoot(id);
  assert.eq(api.isRooted(id), false);
  collect();
  assert.eq(api.objectOf(id), null);
  assert.eq(api.refCount(id), 1);
  api.release(id);
});

test("addRefRoot for a native without a wrapper returns false and leaves the flag alone", () => {
  const id = api.newNative();
  assert.eq(api.addRefRoot(id), false);
  assert.eq(api.isRooted(id), false);
  api.release(id);
});

test("addRefRoot then dropRefWrapper: the root goes with the record", () => {
  const id = api.newNative();
  let w = api.newUnowned(id);
  api.addRefRoot(id);
  api.dropRefWrapper(id);
  assert.eq(api.nativeOf(w), null);
  w = null;
  collect();  // the object is no longer rooted: nothing keeps it (checked by the stress test's counts)
  assert.eq(api.objectOf(id), null);
  assert.eq(api.refCount(id), 1);
  api.release(id);
});

// --- JSCallbackWrapper ---------------------------------------------------------------------

test("a callback wrapper with the root owner registers with jsb._root", () => {
  const fn = function () {};
  let id;
  const calls = recording(() => {
    id = api.newCallbackWrapper();
    api.cbStore(id, "function", fn);
  });
  assert.eq(calls, [["registerNativeRef", jsb._root, fn]]);
  assert.eq(api.cbGet(id).owner, jsb._root);
  assert.eq(api.cbGet(id).function, fn);
  api.cbRelease(id);
});

test("a callback wrapper with a null owner registers and withdraws nothing", () => {
  const calls = recording(() => {
    const id = api.newCallbackWrapper(null);
    api.cbStore(id, "function", function () {});
    api.cbStore(id, "this", new omtest.Ref());
    api.cbRelease(id);
  });
  assert.eq(calls, []);
});

test("a callback wrapper starts with null values", () => {
  const id = api.newCallbackWrapper(null);
  assert.eq(api.cbGet(id), { owner: null, function: null, this: null, extra: null });
  api.cbRelease(id);
});

for (const name of ["a plain function", "a wrapped engine object"]) {
  test(`storing null after ${name}: kept, withdrawn once, nothing registered`, () => {
    const owner = new omtest.Ref();
    const old = name === "a plain function" ? function () {} : new omtest.Ref();
    const id = api.newCallbackWrapper(owner);
    api.cbStore(id, "extra", old);
    const calls = recording(() => api.cbStore(id, "extra", null), [owner]);
    assert.eq(api.cbGet(id).extra, old);
    assert.eq(calls.filter((c) => c[0] !== "registerNativeRef" || c[2] !== null), [["unregisterNativeRef", owner, old]]);
    assert.eq(recording(() => api.cbRelease(id), [owner]), [], "the destruction does not withdraw it again");
  });
}

test("a callback wrapper withdraws its values when destroyed", () => {
  const owner = new omtest.Ref();
  const target = new omtest.Ref();
  const id = api.newCallbackWrapper(owner);
  api.cbStore(id, "this", target);
  assert.eq(refsOf(owner), [target]);
  api.cbRelease(id);
  assert.eq(refsOf(owner), []);
});

// --- JSFunctionWrapper ---------------------------------------------------------------------

test("a function wrapper with a null this registers only the function and calls with a null this", () => {
  const owner = new omtest.Ref();
  const fn = function () {
    "use strict";
    return this === null ? "null this" : typeof this;
  };
  let id;
  const calls = recording(() => (id = api.newFunctionWrapper(null, fn, owner)), [owner]);
  assert.eq(calls, [["registerNativeRef", owner, fn]]);
  assert.eq(api.fwCall(id), { ok: true, value: "null this" });
  api.fwDestroy(id);
});

test("a function wrapper with the root owner registers both values; its destruction withdraws both", () => {
  const self = new omtest.Ref();
  const fn = function (a) {
    return this.getId() + a;
  };
  let id;
  const calls = recording(() => (id = api.newFunctionWrapper(self, fn)));
  assert.eq(calls, [["registerNativeRef", jsb._root, self], ["registerNativeRef", jsb._root, fn]]);
  assert.eq(api.fwCall(id, 1), { ok: true, value: self.getId() + 1 });
  assert.eq(recording(() => api.fwDestroy(id)), [["unregisterNativeRef", jsb._root, self], ["unregisterNativeRef", jsb._root, fn]]);
});

test("a function wrapper whose function is undefined registers only its this; calling it fails", () => {
  const owner = new omtest.Ref();
  const self = new omtest.Ref();
  let id;
  const calls = recording(() => (id = api.newFunctionWrapper(self, undefined, owner)), [owner]);
  assert.eq(calls, [["registerNativeRef", owner, self]]);
  assert.throws(() => api.fwCall(id), /not a function|undefined/);
  api.fwDestroy(id);
});

test("copies of one callback share the wrapper; the withdrawal happens once, with the last copy", () => {
  const owner = new omtest.Ref();
  const self = new omtest.Ref();
  const id = api.newFunctionWrapper(self, function () {}, owner);
  const copy = api.fwCopy(id);
  assert.eq(recording(() => api.fwDestroy(id), [owner]), []);
  const calls = recording(() => api.fwDestroy(copy), [owner]);
  assert.eq(calls.map((c) => c[0]), ["unregisterNativeRef", "unregisterNativeRef"]);
  assert.eq(calls[0][2], self);
});

// --- kept values and the collector ----------------------------------------------------------

test("a callback the engine still holds runs after every script reference to its node went", () => {
  const parent = new omtest.Ref();
  const fired = [];
  (function () {
    const node = new omtest.Ref();
    node.tag = "node";
    node.setCallback(function () {
      fired.push(this.tag);
    });
    parent.addChild(node);  // the engine holds the node (and its callback)
  })();
  for (let i = 0; i < 3; i++) collect();
  const [node] = parent.getChildren();
  assert.eq(node.fire(), true);
  assert.eq(fired, ["node"]);
});

test("a callback held by the engine after its owner's wrapper died runs safely", () => {
  const results = [];
  globalThis.__keptFunction = function () {
    results.push("kept");
    return 1;
  };
  let kept, lost;
  (function () {
    const owner = new omtest.Ref();  // only the script holds it
    kept = api.newFunctionWrapper(null, globalThis.__keptFunction, owner);
    lost = api.newFunctionWrapper(null, function () { results.push("lost"); }, owner);
  })();
  collect();
  assert.eq(api.fwCall(kept), { ok: true, value: 1 }, "a function still reachable runs");
  assert.eq(api.fwCall(lost), { ok: false, value: undefined }, "a collected one is not called");
  assert.eq(results, ["kept"]);
  api.fwDestroy(kept);
  api.fwDestroy(lost);
  delete globalThis.__keptFunction;
});

test("objects referenced from neither side are freed, callbacks closing over them included", () => {
  collect();
  const before = omtest.Ref.liveCount();
  const parent = new omtest.Ref();
  (function () {
    for (let i = 0; i < 50; i++) {
      const node = new omtest.Ref();
      node.setCallback(() => node.getId());  // node -> callback -> closure -> node
      if (i % 2) parent.addChild(node);
    }
  })();
  collect();
  assert.eq(omtest.Ref.liveCount(), before + 1 + 25, "the engine keeps its 25");
  parent.removeAllChildren();
  collect();
  collect();
  assert.eq(omtest.Ref.liveCount(), before + 1, "once the engine lets go, all go");
});
