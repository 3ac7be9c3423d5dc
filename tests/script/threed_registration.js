// The 3D module's twelve classes on `jsb`: parents, prototype marks,
// constructors, `extend`, and the hand-written functions' lengths and
// attributes.

const CLASSES = [
  // [name, parent prototype, __is_ref]
  ["Animate3D", cc.ActionInterval.prototype, true],
  ["Sprite3D", cc.Node.prototype, true],
  ["AttachNode", cc.Node.prototype, true],
  ["TextureCube", cc.Texture2D.prototype, true],
  ["Sprite3DCache", Object.prototype, false],
  ["Terrain", cc.Node.prototype, true],
  ["Skybox", cc.Node.prototype, true],
  ["Bundle3D", Object.prototype, false],
  ["Skeleton3D", Object.prototype, true],
  ["BillBoard", cc.Sprite.prototype, true],
  ["Animation3D", Object.prototype, true],
  ["Mesh", Object.prototype, true],
];

for (const [name, parent, isRef] of CLASSES) {
  test(`jsb.${name}: parent, _className, __nativeObj, __is_ref`, () => {
    const proto = jsb[name].prototype;
    assert.ok(Object.getPrototypeOf(proto) === parent, "parent prototype");
    assert.eq([proto._className, proto.__nativeObj, proto.__is_ref], [name, true, isRef]);
    assert.eq(jsb[name].extend === cc.Class.extend, name === "Sprite3D", "extend");
  });
}

test("the hand-written functions: lengths, hidden from enumeration, not assignable", () => {
  const rows = [
    [jsb.Sprite3D, "createAsync", 4],
    [jsb.Terrain, "create", 2],
    [jsb.Animation3D, "create", 2],
    [jsb.Bundle3D, "getTrianglesList", 1],
    [jsb.Sprite3D.prototype, "getAABB", 0],
    [jsb.Mesh.prototype, "getMeshVertexAttribute", 1],
    [jsb.TextureCube.prototype, "setTexParameters", 4],
    [jsb.Terrain.prototype, "getHeightData", 0],
  ];
  for (const [owner, name, length] of rows) {
    const fn = owner[name];
    assert.eq([typeof fn, fn.length], ["function", length], name);
    assert.ok(!Object.keys(owner).includes(name), name + " is not enumerable");
    owner[name] = 5;
    assert.ok(owner[name] === fn, name + " is read-only");
  }
});

test("table entries: declared lengths, and an attach node has no methods of its own", () => {
  assert.eq(Object.getOwnPropertyNames(jsb.AttachNode.prototype).filter((n) => typeof jsb.AttachNode.prototype[n] === "function"
    && n !== "constructor"), []);
  assert.eq([jsb.Sprite3D.create.length, jsb.Animate3D.createWithFrames.length, jsb.BillBoard.create.length,
    jsb.TextureCube.create.length, jsb.Bundle3D.loadObj.length, jsb.Sprite3D.prototype.genMaterial.length],
    [0, 3, 0, 6, 4, 0]);
  assert.ok(typeof new jsb.AttachNode().getPosition === "function");
});

test("constructors: own natives, _ctor with the constructor's arguments", () => {
  for (const [name] of CLASSES) {
    if (name === "Sprite3DCache") continue;
    const obj = new jsb[name]();
    assert.ok(obj instanceof jsb[name], name);
  }
  let seen = null;
  jsb.Mesh.prototype._ctor = function (a, b) { seen = [a, b, this instanceof jsb.Mesh]; };
  try {
    const mesh = new jsb.Mesh(1, "two");
    assert.eq(seen, [1, "two", true]);
    assert.eq(mesh.getMeshVertexAttribCount(), 0);
  } finally {
    delete jsb.Mesh.prototype._ctor;
  }
  assert.stops(() => new jsb.Sprite3DCache());
});

test("Sprite3D subclasses made with extend run ctor and keep the prototype chain", () => {
  const Hero = jsb.Sprite3D.extend({
    ctor: function (tag) {
      this._super();
      this.tag = tag;
    },
  });
  const hero = new Hero(7);
  assert.eq([hero.tag, hero instanceof jsb.Sprite3D, hero.getMeshCount()], [7, true, 0]);
  hero.setPosition(3, 4);
  assert.eq(hero.getPositionX(), 3);
});

test("a bundle object relinked or destroyed frees its bundle once and leaves engine objects alone", () => {
  for (const make of [() => new jsb.Bundle3D(), () => jsb.Bundle3D.createBundle()]) {
    (() => { cc.Node.prototype.ctor.call(make()); })();
    (() => { cc.RepeatForever.prototype.ctor.call(make()); })();
    make();
    const made = make();
    jsb.Bundle3D.destroyBundle(made);
    assert.throws(() => made.load("x.obj"), /Invalid Native Object/);
  }
  harness.gc();
  harness.gc(true);
});
