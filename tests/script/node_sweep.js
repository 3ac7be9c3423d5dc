// Every native of the node family, scene and touch classes called with
// values of every kind: each call ends in a result or a script error, and
// the objects stay usable.

const skip = new Set(["ctor", "retain", "release", "constructor"]);

function argumentSets() {
  const node = new cc.Node();
  return [[], [null], [undefined], [{}], [5], [-1], ["s"], [NaN], [true], [[1, 2, 3]], [node],
          [node, 1], [node, 1, 2], [node, "x", "y"], [null, null, null], [{ x: 1, y: 2 }, {}, 3],
          [() => {}], [() => {}, () => {}], [1, 2, 3, 4, 5], [new cc.Scene()], [new cc.Touch()]];
}

for (const [className, make] of [
  ["Node", () => new cc.Node()], ["ProtectedNode", () => new cc.ProtectedNode()],
  ["Scene", () => cc.Scene.create()], ["Touch", () => new cc.Touch()],
  ["Menu", () => cc.Menu._create(new cc.MenuItem())], ["LayerRGBA", () => cc.LayerRGBA.create()],
]) {
  test(`cc.${className}: every method with every kind of argument`, () => {
    const names = new Set();
    for (let proto = cc[className].prototype; proto && proto !== Object.prototype; proto = Object.getPrototypeOf(proto))
      for (const name of Object.getOwnPropertyNames(proto))
        if (!skip.has(name) && typeof Object.getOwnPropertyDescriptor(proto, name).value === "function") names.add(name);
    assert.ok(names.size > 5, className);
    const target = make();
    if (target instanceof cc.Node) target.addChild(new cc.Node());
    for (const name of names) {
      for (const args of argumentSets()) {
        const r = harness.call(() => target[name](...args));
        assert.ok(r.status === "ok" || r.status === "threw", `${name}(${args.length} args) ended ${r.status}`);
      }
    }
    // Still a working object.
    if (target instanceof cc.Node) {
      const child = new cc.Node();
      target.addChild(child);
      assert.ok(child.getParent() === target);
    } else {
      target.setTouchInfo(1, 2, 3);
      assert.eq(target.getID(), 1);
    }
    harness.gc();
    harness.step(2);
  });
}

for (const [name, fn] of [["Menu._create", (...a) => cc.Menu._create(...a)],
                          ["MenuItemToggle._create", (...a) => cc.MenuItemToggle._create(...a)],
                          ["Scene.createWithSize", (...a) => cc.Scene.createWithSize(...a)]]) {
  test(`cc.${name} with every kind of argument`, () => {
    for (const args of argumentSets()) {
      const r = harness.call(() => fn(...args));
      assert.ok(r.status === "ok" || r.status === "threw", `${args.length} args ended ${r.status}`);
    }
  });
}
