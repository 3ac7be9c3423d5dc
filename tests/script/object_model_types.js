// Class registration, the type registry and the wrapping and collection
// templates, on the stand-in classes of omtest.
const api = omtest.api;

function collect() {
  harness.gc(false);
  harness.gc(true);
  api.drain();
  api.drain();
}

// What the registration helper puts on each prototype.
for (const [cls, className, isRef] of [
  [omtest.Ref, "TestRef", true],
  [omtest.RefChild, "TestRefChild", true],
  [omtest.Plain, "TestPlain", false],
]) {
  test(`${className}: the prototype carries its markers`, () => {
    assert.eq(cls.prototype._className, className);
    assert.eq(cls.prototype.__nativeObj, true);
    assert.eq(cls.prototype.__is_ref, isRef);
  });
}

test("extendable classes get extend from cc.Class.extend; others do not", () => {
  assert.eq(omtest.Ref.extend, cc.Class.extend);
  assert.eq(omtest.RefChild.extend, cc.Class.extend);
  assert.eq(omtest.Plain.extend, undefined);
});

test("a registered subclass inherits its parent's prototype", () => {
  assert.eq(Object.getPrototypeOf(omtest.RefChild.prototype), omtest.Ref.prototype);
  const c = new omtest.RefChild();
  assert.ok(c instanceof omtest.Ref);
  assert.eq(c.refCount(), 1);
});

test("the refusing constructor raises its message and makes nothing", () => {
  assert.throws(() => new omtest.Plain(),
                "Constructor for the requested class is not available, please refer to the API reference.");
});

// jsb_wrap_native picks the class of the dynamic type, else of the static one.
for (const [name, make, cls, notCls] of [
  ["a registered subclass", () => omtest.Ref.createChild(), omtest.RefChild, null],
  ["an unregistered subclass", () => omtest.Ref.createUnregistered(), omtest.Ref, omtest.RefChild],
]) {
  test(`wrapping ${name} through its base class`, () => {
    const w = make();
    assert.eq(Object.getPrototypeOf(w), cls.prototype);
    if (notCls) assert.ok(!(w instanceof notCls));
    assert.ok(w.__hook, "a retaining wrapper");
  });
}

test("jsb_wrap_native twice gives the same object and retains once", () => {
  const id = api.newNative();
  const a = api.wrap(id);
  assert.eq(api.refCount(id), 2);
  const b = api.wrap(id);
  assert.eq(a, b);
  assert.eq(api.refCount(id), 2);
  assert.eq(api.wrap(0), null, "a null native gives null");
  api.release(id);
});

test("wrapping a native that is not reference counted: no hook, same object, never kept alive", () => {
  const a = omtest.Plain.getInstance();
  assert.eq(a.value(), 42);
  assert.eq(a.__hook, undefined);
  assert.eq(omtest.Plain.getInstance(), a);
});

test("an unowned wrapper that was collected is never handed out again", () => {
  (() => omtest.Plain.getInstance())();
  collect();
  const again = omtest.Plain.getInstance();
  assert.eq(again.value(), 42);
  assert.eq(again.__hook, undefined);
});

test("an empty vector gives an empty array", () => {
  const parent = new omtest.Ref();
  const children = parent.getChildren();
  assert.ok(Array.isArray(children));
  assert.eq(children.length, 0);
});

test("a vector gives its elements' script objects in order, of their own classes", () => {
  const parent = new omtest.Ref();
  const a = new omtest.Ref();
  const b = omtest.Ref.createChild();
  parent.addChild(a);
  parent.addChild(b);
  const children = parent.getChildren();
  assert.eq(children.length, 2);
  assert.eq(children[0], a);
  assert.eq(children[1], b);
  assert.ok(children[1] instanceof omtest.RefChild);
});

test("vector elements without a script object get new retaining wrappers", () => {
  const parent = new omtest.Ref();
  const id = api.newNative(1);
  parent.addChild(api.findOrNewUnowned(id));
  api.unlink(api.objectOf(id));
  assert.eq(api.refCount(id), 2);
  const [child] = parent.getChildren();
  assert.ok(child instanceof omtest.RefChild);
  assert.eq(api.nativeOf(child), id);
  assert.eq(api.refCount(id), 3);
  api.release(id);
});

// jsb_js_array_to_vector: what is appended and what is refused.
for (const [name, value, result] of [
  ["a plain object", {}, false],
  ["a string", "abc", false],
  ["a number", 5, false],
  ["undefined", undefined, false],
  ["an empty array", [], true],
]) {
  test(`appending ${name}`, () => {
    const parent = new omtest.Ref();
    const kept = new omtest.Ref();
    parent.addChild(kept);
    assert.eq(parent.appendChildren(value), result);
    assert.eq(parent.getChildren(), [kept], "the vector is unchanged");
  });
}

test("appending a mixed array takes the natives in order, each retained once, after the existing ones", () => {
  const parent = new omtest.Ref();
  const existing = new omtest.Ref();
  parent.addChild(existing);
  const node = new omtest.Ref();
  const sprite = omtest.Ref.createChild();
  api.drain();
  const withoutNative = api.newUnowned(0);
  const arr = [node, 5, {}, undefined, withoutNative, sprite];
  arr[9] = node;  // holes at 6..8 are skipped too
  assert.eq(parent.appendChildren(arr), true);
  assert.eq(parent.getChildren(), [existing, node, sprite, node]);
  assert.eq(node.refCount(), 3);
  assert.eq(sprite.refCount(), 2);
});

test("appending an array skips engine objects of another class, never taking them as the vector's class", () => {
  for (const other of [new cc.Node(), omtest.Plain.getInstance()]) {
    const parent = new omtest.Ref();
    const [a, b] = [new omtest.Ref(), new omtest.Ref()];
    assert.eq(parent.appendChildren([a, other, b]), true);
    assert.eq(parent.getChildren(), [a, b]);
  }
});

test("a string map gives one property per entry; the empty key adds nothing", () => {
  const parent = new omtest.Ref();
  const items = {};
  for (const tag of ["a", "b", ""]) {
    const child = new omtest.Ref();
    child.setTag(tag);
    parent.addChild(child);
    items[tag] = child;
  }
  const map = parent.getChildMap();
  assert.eq(Object.keys(map).sort(), ["a", "b"]);
  assert.eq(map.a, items.a);
  assert.eq(map.b, items.b);
  assert.eq(Object.getPrototypeOf(map), Object.prototype);
});

test("a ctor-linked subclass object is found by its native through a vector", () => {
  const Sub = omtest.Ref.extend({ kind: "sub" });
  const parent = new omtest.Ref();
  const s = new Sub();
  parent.addChild(s);
  harness.gc(true);
  assert.eq(parent.getChildren()[0], s);
  assert.eq(parent.getChildren()[0].kind, "sub");
});
