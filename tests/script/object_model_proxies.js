// The proxy registry, the wrapper kinds and the finalize hook, on the
// stand-in classes of omtest (natives are named by their ids).
const api = omtest.api;

// Collects until nothing more goes, then drains the autorelease pool twice
// (a hook autoreleases; the drain frees).
function collect() {
  harness.gc(false);
  harness.gc(true);
  api.drain();
  api.drain();
}

function newObjects(n) {
  const out = [];
  for (let i = 0; i < n; i++) out.push({});
  return out;
}

test("linking a second object to a native: the native finds the second, the first keeps it", () => {
  const n = api.newNative();
  const [a, b] = newObjects(2);
  assert.ok(api.link(n, a));
  assert.ok(api.link(n, b));
  assert.eq(api.objectOf(n), b);
  assert.eq(api.nativeOf(a), n);
  assert.eq(api.nativeOf(b), n);
  api.unlink(a);
  api.unlink(b);
  api.release(n);
});

test("linking an object that has a native moves it: the old native has no record", () => {
  const [n1, n2] = [api.newNative(), api.newNative()];
  const obj = {};
  api.link(n1, obj);
  api.link(n2, obj);
  assert.eq(api.nativeOf(obj), n2);
  assert.eq(api.objectOf(n1), null);
  assert.eq(api.objectOf(n2), obj);
  assert.eq(api.refCount(n1), 1, "an unowned link gives nothing back");
  api.unlink(obj);
  api.release(n1);
  api.release(n2);
});

test("unlinking the older record of a native erases the native's entry; the newer object keeps its native", () => {
  const n = api.newNative();
  const [older, newer] = newObjects(2);
  api.link(n, older);
  api.link(n, newer);
  api.unlink(older);
  assert.eq(api.objectOf(n), null);
  assert.eq(api.nativeOf(newer), n);
  assert.eq(api.nativeOf(older), null);
  api.unlink(newer);
  api.release(n);
});

// The links that make nothing.
for (const [name, fn] of [
  ["a null native", () => api.link(0, {})],
  ["a null object", () => api.link(api.newNative(), null)],
]) {
  test(`link with ${name} makes no record`, () => assert.eq(fn(), false));
}

test("an unowned wrapper of no native is a fresh object linked to nothing", () => {
  const obj = api.newUnowned(0);
  assert.ok(obj instanceof omtest.Ref);
  assert.eq(api.nativeOf(obj), null);
  assert.eq(obj.__hook, undefined);
});

for (const kind of ["owning", "retaining"]) {
  test(`findOrNewUnowned on a native with a ${kind} wrapper returns it and changes nothing`, () => {
    const n = api.newNative();
    const w = kind === "owning" ? api.newOwning(n) : api.newRetaining(n);
    const count = api.refCount(n);
    const hook = w.__hook;
    assert.eq(api.findOrNewUnowned(n), w);
    assert.eq(api.findOrNewRetaining(n), w);
    assert.eq(api.refCount(n), count);
    assert.eq(w.__hook, hook);
    if (kind === "retaining") api.release(n);
  });
}

test("the wrapper kinds hold exactly their references", () => {
  const ids = { owning: api.newNative(), retaining: api.newNative(), unowned: api.newNative() };
  (function () {
    const o = api.newOwning(ids.owning);
    const r = api.newRetaining(ids.retaining);
    const u = api.newUnowned(ids.unowned);
    assert.eq([api.refCount(ids.owning), api.refCount(ids.retaining), api.refCount(ids.unowned)], [1, 2, 1]);
    assert.eq([!!o.__hook, !!r.__hook, !!u.__hook], [true, true, false]);
    assert.eq(api.className(o.__hook), "FinalizeHook");
  })();
  collect();
  // The owning wrapper gave back the native's only reference; the retaining
  // one its retain; the unowned one nothing.
  assert.eq([api.refCount(ids.owning), api.refCount(ids.retaining), api.refCount(ids.unowned)], [-1, 1, 1]);
  assert.eq(api.objectOf(ids.unowned), null, "a collected object is never handed out again");
  api.release(ids.retaining);
  api.release(ids.unowned);
});

test("a retaining wrapper of an autoreleased object: the wrapper holds it, its collection autoreleases it", () => {
  let w = omtest.Ref.create();
  const id = w.getId();
  assert.eq(api.refCount(id), 2);
  api.drain();
  assert.eq(api.refCount(id), 1, "the wrapper's reference");
  w = null;
  harness.gc(true);
  assert.eq(api.refCount(id), 1, "autoreleased, not released");
  assert.ok(api.inPool(id));
  api.drain();
  assert.eq(api.refCount(id), -1);
});

test("a hook finalized while the engine holds more references releases one", () => {
  const id = api.newNative();
  api.retain(id);
  (() => api.newRetaining(id))();
  assert.eq(api.refCount(id), 3);
  collect();
  assert.eq(api.refCount(id), 2);
  assert.eq(api.inPool(id), false);
  api.release(id);
  api.release(id);
});

test("two retaining wrappers of one native each give back their own reference", () => {
  const id = api.newNative();
  (function () {
    const a = api.newRetaining(id);
    const b = api.newRetaining(id);
    assert.ok(a !== b);
    assert.eq(api.refCount(id), 3);
  })();
  collect();
  assert.eq(api.refCount(id), 1);
  api.release(id);
});

test("relinking moves an object to a new native: the old one is released, the hook releases the new one", () => {
  const [oldId, newId] = [api.newNative(), api.newNative()];
  api.retain(oldId);  // the test's own reference
  (function () {
    const w = api.newOwning(oldId);
    assert.ok(api.relink(w, oldId, newId));
    assert.eq(api.refCount(oldId), 1, "the object's reference on the old native went back");
    assert.eq(api.nativeOf(w), newId);
    assert.eq(api.objectOf(oldId), null);
    assert.eq(api.refCount(newId), 1, "the new native's own reference passed to the object");
  })();
  collect();
  assert.eq(api.refCount(newId), -1);
  api.release(oldId);
});

test("relinking to no native leaves the object without one", () => {
  const id = api.newNative();
  api.retain(id);
  const w = api.newOwning(id);
  assert.eq(api.relink(w, id, 0), false);
  assert.eq(api.nativeOf(w), null);
  assert.eq(api.refCount(id), 1);
  api.release(id);
});

test("dropping a native's proxy leaves its object without a native", () => {
  const id = api.newNative();
  const w = api.newUnowned(id);
  api.dropProxyOfNative(id);
  assert.eq(api.nativeOf(w), null);
  assert.eq(api.objectOf(id), null);
  assert.throws(() => omtest.Ref.prototype.getId.call(w), "Ref_getId : Invalid Native Object");
  api.release(id);
});

// unlinkFirst(a, b): a's record when there is one, else b's.
for (const [name, pick, expectA, expectB] of [
  ["both", (a, b) => [a, b], null, "kept"],
  ["only the second", (a, b) => [null, b], "kept", null],
]) {
  test(`unlinkFirst with ${name}`, () => {
    const [ia, ib] = [api.newNative(), api.newNative()];
    const [a, b] = newObjects(2);
    api.link(ia, a);
    api.link(ib, b);
    api.unlinkFirst(...pick(a, b));
    assert.eq(api.nativeOf(a) === null ? null : "kept", expectA);
    assert.eq(api.nativeOf(b) === null ? null : "kept", expectB);
    api.unlink(a);
    api.unlink(b);
    api.release(ia);
    api.release(ib);
  });
}

test("a prototype has no native", () => {
  assert.eq(api.nativeOf(omtest.Ref.prototype), null);
  assert.throws(() => omtest.Ref.prototype.getId(), "Ref_getId : Invalid Native Object");
});

test("hook owners: the first owner stays; taking gives it once; an unknown hook gives null", () => {
  const hook = new jsb.FinalizeHook();
  const [first, second] = newObjects(2);
  api.rememberHookOwner(hook, first);
  api.rememberHookOwner(hook, second);
  assert.eq(api.takeHookOwner(hook), first);
  assert.eq(api.takeHookOwner(hook), null);
  assert.eq(api.takeHookOwner(new jsb.FinalizeHook()), null);
  assert.eq(api.takeHookOwner({}), null, "not a hook");
});

for (const [name, make] of [
  ["no argument", () => new jsb.FinalizeHook()],
  ["null", () => new jsb.FinalizeHook(null)],
  ["a number", () => new jsb.FinalizeHook(5)],
]) {
  test(`a FinalizeHook made with ${name} has no owner and its collection does nothing`, () => {
    const id = api.newNative();
    const w = api.newUnowned(id);
    (() => make())();
    collect();
    assert.eq(api.nativeOf(w), id);
    assert.eq(api.refCount(id), 1);
    assert.eq(api.takeHookOwner(make()), null);
    api.unlink(w);
    api.release(id);
  });
}

test("a script-made hook that dies unlinks its owner; it gives back no reference the owner never held", () => {
  const id = api.newNative();
  const w = api.newUnowned(id);
  (() => new jsb.FinalizeHook(w))();
  collect();
  assert.eq(api.nativeOf(w), null);
  assert.eq(api.refCount(id), 1);
  api.release(id);
});

// Owners of two sorts: an object of a bound class (its own finalizer gives
// the reference back; "__hook" is the runtime's shared, ownerless hook) and a
// script subclass object linked by the ctor native (a hook of its own).
const Sub = omtest.Ref.extend({});
const owners = [
  ["a bound wrapper", (id) => api.newRetaining(id)],
  ["a subclass object", (id) => {
    const obj = new Sub();
    api.relink(obj, obj.getId(), id);  // gives back the ctor's own native
    api.retain(id);                    // relinking passes a reference: make it a retain
    return obj;
  }],
];

for (const [name, make] of owners) {
  test(`${name}: the hook is a FinalizeHook; collecting the owner gives back exactly one reference`, () => {
    const id = api.newNative();
    api.retain(id);
    (function () {
      const w = make(id);
      assert.eq(api.className(w.__hook), "FinalizeHook");
      assert.ok(Object.keys(w).includes("__hook"), "an own, enumerable property");
      assert.eq(api.refCount(id), 3);
    })();
    collect();
    assert.eq(api.refCount(id), 2);
    api.release(id);
    api.release(id);
  });
}

test("bound wrappers share one ownerless hook; subclass objects have their own", () => {
  const [a, b] = [new omtest.Ref(), new omtest.Ref()];
  assert.eq(a.__hook, b.__hook);
  assert.eq(api.takeHookOwner(a.__hook), null);
  const [s, t] = [new Sub(), new Sub()];
  assert.ok(s.__hook !== t.__hook);
  assert.ok(s.__hook !== a.__hook);
});

test("deleting __hook of a subclass object lets its hook go: the object loses its native, which gets its reference back", () => {
  const id = api.newNative();
  api.retain(id);
  const w = owners[1][1](id);
  delete w.__hook;
  collect();
  assert.eq(api.nativeOf(w), null);
  assert.eq(api.refCount(id), 2);
  api.release(id);
  api.release(id);
});

test("deleting __hook of a bound wrapper changes nothing: the wrapper still owns its native", () => {
  const id = api.newNative();
  api.retain(id);
  let w = api.newRetaining(id);
  delete w.__hook;
  collect();
  assert.eq(api.nativeOf(w), id);
  assert.eq(api.refCount(id), 3);
  w = null;
  collect();
  assert.eq(api.refCount(id), 2);
  api.release(id);
  api.release(id);
});

test("a subclass object's hook kept by script after its owner died gives the reference back when it dies", () => {
  const id = api.newNative();
  api.retain(id);
  let hook = (() => owners[1][1](id).__hook)();
  collect();
  assert.eq(api.refCount(id), 3, "held until the hook goes");
  assert.eq(api.objectOf(id), null, "the dead owner is never handed out");
  hook = null;
  collect();
  assert.eq(api.refCount(id), 2);
  api.release(id);
  api.release(id);
});

test("attaching the finalize hook twice keeps one hook and one reference", () => {
  const id = api.newNative();
  api.retain(id);
  (function () {
    const w = new Sub();
    const hook = w.__hook;
    api.attachHook(w);
    assert.eq(w.__hook, hook);
    api.relink(w, w.getId(), id);
    api.retain(id);
  })();
  collect();
  assert.eq(api.refCount(id), 2);
  api.release(id);
  api.release(id);
});

test("a ctor native on a script subclass links the plain object, which owns its native", () => {
  const Sub = omtest.Ref.extend({
    ctor: function (tag) {
      this._super();
      this.tag = tag;
    },
    hello: function () {
      return "hello " + this.tag + " " + this.getId();
    },
  });
  let s = new Sub("x");
  const id = s.getId();
  assert.eq(s.hello(), "hello x " + id);
  assert.eq(api.objectOf(id), s);
  assert.eq(api.refCount(id), 1);
  harness.gc(true);
  assert.eq(api.objectOf(id), s, "found again after a compacting collection");
  assert.eq(s.getId(), id);
  s = null;
  collect();
  assert.eq(api.refCount(id), -1);
});

test("a ctor native called twice gives back the first native's reference", () => {
  const Sub = omtest.Ref.extend({});
  const s = new Sub();
  const first = s.getId();
  s.ctor();
  assert.ok(s.getId() !== first);
  collect();
  assert.eq(api.refCount(first), -1);
});

test("a wrapper made for an object the test keeps survives collections and compaction", () => {
  const ids = [];
  const objs = [];
  for (let i = 0; i < 200; i++) {
    const w = i % 2 ? new omtest.Ref() : omtest.Ref.create();
    ids.push(w.getId());
    objs.push(w);
    for (let j = 0; j < 10; j++) ({ garbage: j });  // interleave garbage
  }
  for (let round = 0; round < 3; round++) collect();
  for (let i = 0; i < objs.length; i++) {
    assert.eq(api.objectOf(ids[i]), objs[i]);
    assert.eq(objs[i].getId(), ids[i]);
    assert.eq(objs[i].refCount(), 1);
  }
});
