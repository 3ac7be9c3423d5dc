// cc.Component and cc.ComponentContainer.

test("components made with new, create and extend", () => {
  const a = new cc.Component();
  assert.ok(__isObjectValid(a));
  assert.eq([a.isEnabled(), a.getName(), a.getOwner(), a.init()], [true, "", null, true]);
  const b = cc.Component.create();
  assert.ok(b !== cc.Component.create(), "create makes a new object every time");
  assert.throws(() => cc.Component.create(1), "js_cocos2dx_Component_create : wrong number of arguments");

  const made = [];
  const Health = cc.Component.extend({
    ctor: function (points) {
      this._super(points);
      this.points = points;
    },
    _ctor: function (points) { made.push(points); },
  });
  const h = new Health(10);
  assert.ok(__isObjectValid(h));
  assert.eq(h.points, 10);
  assert.eq(made, [10]);
  h.setName("health");
  assert.eq(h.getName(), "health");
  assert.eq(cc.Component.extend, cc.Class.extend);
});

test("accessors", () => {
  const c = new cc.Component();
  c.setEnabled(0);
  assert.eq(c.isEnabled(), false);
  c.setEnabled("yes");
  assert.eq(c.isEnabled(), true);
  c.setName("mover");
  assert.eq(c.getName(), "mover");
  const owner = new cc.Node();
  c.setOwner(owner);
  assert.eq(c.getOwner(), owner);
  assert.throws(() => c.setEnabled(), "js_cocos2dx_Component_setEnabled : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => c.getOwner(1), "js_cocos2dx_Component_getOwner : wrong number of arguments: 1, was expecting 0");
});

test("the container class is registered but cannot be made by scripts", () => {
  assert.stops(() => new cc.ComponentContainer());
  const names = Object.keys(cc.ComponentContainer.prototype).filter((k) => typeof cc.ComponentContainer.prototype[k] === "function");
  assert.eq(names, ["visit", "remove", "removeAll", "add", "isEmpty", "getComponent"]);
  assert.eq(cc.ComponentContainer.prototype.__is_ref, false);
  assert.throws(() => cc.ComponentContainer.prototype.getComponent.call(new cc.Node(), "x"),
                "js_cocos2dx_ComponentContainer_get : Invalid Native Object");
  // The generated table of cc.ComponentJS is empty; the hand-written core
  // module adds at most these two.
  const own = Object.getOwnPropertyNames(cc.ComponentJS.prototype).filter(
      (k) => k !== "constructor" && typeof cc.ComponentJS.prototype[k] === "function");
  assert.ok(own.every((k) => k === "getScriptObject" || k === "ctor"), own.join());
  assert.eq(cc.ComponentJS.prototype.getName, cc.Component.prototype.getName);
});

test("a directly set owner stays alive with its component, and goes with it", () => {
  const settle = () => { for (let i = 0; i < 3; i++) { harness.gc(true); harness.step(); } };
  settle();
  const before = harness.liveRefs();
  let c = new cc.Component();
  c.setOwner(new cc.Node());
  settle();
  assert.ok(c.getOwner() instanceof cc.Node);
  c.setOwner(new cc.Scene());
  settle();
  assert.ok(c.getOwner() instanceof cc.Scene, "the first owner was let go");
  c = null;
  settle();
  assert.eq(harness.liveRefs(), before);
});
