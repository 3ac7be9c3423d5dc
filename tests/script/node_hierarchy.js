// cc.Node: construction, hierarchy, names, running state and the lifecycle
// callbacks, with their argument forms and messages.

function names(nodes) {
  return nodes.map((n) => n.getName());
}

function tree() {
  const root = new cc.Node();
  root.setName("root");
  const add = (parent, name) => {
    const n = new cc.Node();
    n.setName(name);
    parent.addChild(n);
    return n;
  };
  const a = add(root, "a"), b = add(root, "b");
  add(a, "item1");
  add(a, "item2");
  add(add(b, "item3"), "deep");
  return root;
}

test("create, the constructor and ctor", () => {
  assert.ok(cc.Node.create() instanceof cc.Node);
  assert.throws(() => cc.Node.create(1), "js_cocos2dx_Node_create : wrong number of arguments");
  assert.eq(cc.Node.create.length, 0);
  assert.eq(new cc.Node().init(), true);
  assert.eq(cc.Node.extend, cc.Class.extend);
  const Sub = cc.Node.extend({ ctor: function (x) { this._super(); this.x = x; } });
  const s = new Sub(5);
  assert.eq(s.x, 5);
  s.addChild(new cc.Node());
  assert.eq(s.getChildrenCount(), 1);
});

// --- addChild -------------------------------------------------------------------------

for (const [args, expect] of [
  [(c) => [c], { tag: -1, name: "kid", z: 3 }],
  [(c) => [c, 1], { tag: -1, name: "kid", z: 1 }],
  [(c) => [c, 1, 7], { tag: 7, name: "kid", z: 1 }],
  [(c) => [c, 1, "7"], { tag: 7, name: "kid", z: 1 }],
  [(c) => [c, 1, true], { tag: 1, name: "kid", z: 1 }],
  [(c) => [c, 1, null], { tag: 0, name: "kid", z: 1 }],
  [(c) => [c, 2, "other"], { tag: -1, name: "other", z: 2 }],
  [(c) => [c, "2", 7], { tag: 7, name: "kid", z: 2 }],
]) {
  test(`addChild form ${args({ toString: () => "child" }).map(String).join(", ")}`, () => {
    const parent = new cc.Node(), child = new cc.Node();
    child.setName("kid");
    child.setLocalZOrder(3);
    assert.eq(parent.addChild(...args(child)), undefined);
    assert.eq({ tag: child.getTag(), name: child.getName(), z: child.getLocalZOrder() }, expect);
    assert.ok(child.getParent() === parent);
  });
}

test("addChild: refused forms and messages", () => {
  const parent = new cc.Node(), child = new cc.Node();
  for (const args of [[5], [5, 1], [child, "x", 7], [child, {}, 7], [], [child, 1, 2, 3]]) {
    const r = assert.throws(() => parent.addChild(...args), "js_cocos2dx_Node_addChild : wrong number of arguments");
    assert.eq(r.logs, [], "raised, not logged");
  }
  const r = assert.throws(() => parent.addChild({}), "Invalid Native Object");
  assert.eq(r.logs[1], "Invalid Native Object");
  assert.throws(() => parent.addChild({}, 1, "n"), "Invalid Native Object");
  assert.throws(() => cc.Node.prototype.addChild.call({}, child), "js_cocos2dx_Node_addChild : Invalid Native Object");
  parent.addChild(null);  // passed on; the engine ignores it
  assert.eq(parent.getChildrenCount(), 0);
});

test("addChild refuses a child with a parent, the node itself and its ancestors", () => {
  const root = new cc.Node(), mid = new cc.Node(), leaf = new cc.Node(), other = new cc.Node();
  root.addChild(mid);
  mid.addChild(leaf);
  const logs = harness.logs(() => other.addChild(leaf));
  assert.ok(logs.some((l) => l.includes("already has a parent")), logs.join("|"));
  assert.ok(leaf.getParent() === mid);
  assert.eq(other.getChildrenCount(), 0);
  for (const ancestor of [leaf, mid, root]) {
    leaf.addChild(ancestor, 0, 1);
    assert.eq(leaf.getChildrenCount(), 0);
  }
  assert.eq(root.getParent(), null);
  // setParent cannot make a cycle either.
  root.setParent(leaf);
  assert.eq(root.getParent(), null);
  leaf.setParent(null);
  assert.eq(leaf.getParent(), null);
  assert.eq(mid.getChildrenCount(), 1, "setParent alone does not touch the child list");
});

test("a child unlinked by setParent(null) stays held: no second list, no loop", () => {
  const root = new cc.Node(), mid = new cc.Node(), leaf = new cc.Node(), other = new cc.Node();
  root.addChild(mid);
  mid.addChild(leaf);
  mid.setParent(null);
  leaf.setParent(null);
  const holder = new cc.ProtectedNode(), kept = new cc.Node();
  holder.addProtectedChild(kept);
  kept.setParent(null);
  const cases = [[other, leaf], [leaf, mid], [leaf, root], [mid, root], [other, kept], [kept, holder]];
  for (const [parent, child] of cases) {
    const before = parent.getChildrenCount();
    const logs = harness.logs(() => parent.addChild(child));
    assert.eq([parent.getChildrenCount() - before, logs.length], [0, 1], logs.join("|"));
  }
  mid.removeChild(leaf);
  other.addChild(leaf);
  assert.ok(leaf.getParent() === other, "once removed it can be adopted");
  // Drawn, a loop would recurse without end.
  actionFrames.stage(root);
  harness.step();
});

// --- lookups and the child list ------------------------------------------------------------

test("lookups by tag and name give the children's own objects", () => {
  const parent = new cc.Node(), a = new cc.Node(), b = new cc.Node();
  parent.addChild(a, 0, 5);
  parent.addChild(b, 0, "bee");
  assert.ok(parent.getChildByTag(5) === a);
  assert.ok(parent.getChildByName("bee") === b);
  assert.eq(parent.getChildByTag(99), null);
  assert.eq(parent.getChildByName("none"), null);
  const children = parent.getChildren();
  assert.ok(Array.isArray(children) && children[0] === a && children[1] === b);
  assert.ok(parent.getChildren() !== children, "a new array each call");
  assert.eq(new cc.Node().getChildren(), []);
  assert.eq(parent.getChildrenCount(), 2);
  assert.ok(a.getParent() === parent);
  assert.eq(parent.getParent(), null);
  assert.throws(() => parent.getChildren(1), "js_cocos2dx_Node_getChildren : wrong number of arguments");
  assert.throws(() => parent.getParent(1), "js_cocos2dx_Node_getParent : wrong number of arguments");
  assert.throws(() => parent.getChildByTag(), "js_cocos2dx_Node_getChildByTag : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => parent.setTag("x"), "js_cocos2dx_Node_setTag : Error processing arguments");
});

test("children keep their script objects while the parent lives", () => {
  const parent = new cc.Node();
  (() => {
    const child = new cc.Node();
    child.custom = "kept";
    parent.addChild(child);
  })();
  harness.gc();
  harness.gc(true);
  assert.eq(parent.getChildren()[0].custom, "kept");
});

test("order: local z order, then order of arrival", () => {
  const parent = new cc.Node();
  for (const [name, z] of [["a", 3], ["b", 1], ["c", 2], ["d", 1], ["e", -1]]) {
    const n = new cc.Node();
    parent.addChild(n, z, name);
  }
  assert.eq(names(parent.getChildren()), ["a", "b", "c", "d", "e"]);
  parent.sortAllChildren();
  assert.eq(names(parent.getChildren()), ["e", "b", "d", "c", "a"]);
  parent.getChildByName("b").setLocalZOrder(2);
  parent.reorderChild(parent.getChildByName("a"), -5);
  parent.reorderChild(null, 4);
  parent.sortAllChildren();
  assert.eq(names(parent.getChildren()), ["a", "e", "d", "c", "b"]);
  assert.throws(() => parent.reorderChild(parent.getChildByName("a")),
                "js_cocos2dx_Node_reorderChild : wrong number of arguments: 1, was expecting 2");
  const first = parent.getChildByName("e").getOrderOfArrival();
  assert.ok(parent.getChildByName("c").getOrderOfArrival() > 0 && typeof first === "number");
});

// --- removal -----------------------------------------------------------------------------

function withAction(node) {
  node.runAction(new cc.Action());
  return node;
}

test("removeChild and its kin: cleanup by default, or not", () => {
  const parent = new cc.Node();
  const a = withAction(new cc.Node()), b = withAction(new cc.Node());
  parent.addChild(a, 0, 1);
  parent.addChild(b, 0, 2);
  parent.removeChild(a);
  assert.eq([a.getParent(), a.getNumberOfRunningActions()], [null, 0]);
  parent.removeChild(b, false);
  assert.eq([b.getParent(), b.getNumberOfRunningActions()], [null, 1]);
  for (const [name, key] of [["removeChildByTag", 7], ["removeChildByName", "n"]]) {
    const c1 = withAction(new cc.Node()), c2 = withAction(new cc.Node());
    parent.addChild(c1, 0, key);
    parent[name](key);
    assert.eq(c1.getNumberOfRunningActions(), 0);
    parent.addChild(c2, 0, key);
    parent[name](key, false);
    assert.eq([c2.getParent(), c2.getNumberOfRunningActions()], [null, 1]);
  }
  parent.removeChild(null);
  for (const [name, args] of [["removeChild", []], ["removeChild", [a, true, 3]], ["removeChildByTag", []], ["removeChildByName", []]]) {
    assert.throws(() => parent[name](...args),
                  `js_cocos2dx_Node_${name} : wrong number of arguments: ${args.length}, was expecting 1`);
  }
});

test("removeAllChildren and removeFromParent: one or no argument", () => {
  const parent = new cc.Node();
  const a = withAction(new cc.Node()), b = withAction(new cc.Node());
  parent.addChild(a);
  parent.addChild(b);
  parent.removeAllChildren(false);
  assert.eq([parent.getChildrenCount(), a.getNumberOfRunningActions(), b.getParent()], [0, 1, null]);
  parent.addChild(a);
  parent.removeAllChildren();
  assert.eq(a.getNumberOfRunningActions(), 0);
  assert.throws(() => parent.removeAllChildren(1, 2), "js_cocos2dx_Node_removeAllChildrenWithCleanup : wrong number of arguments");
  withAction(a);
  parent.addChild(a);
  a.removeFromParent(false);
  assert.eq([a.getParent(), a.getNumberOfRunningActions()], [null, 1]);
  parent.addChild(a);
  a.removeFromParent();
  assert.eq([a.getParent(), a.getNumberOfRunningActions()], [null, 0]);
  a.removeFromParent();  // no parent: nothing
  assert.throws(() => a.removeFromParent(1, 2), "js_cocos2dx_Node_removeFromParentAndCleanup : wrong number of arguments");
});

// --- names, scene, user object ---------------------------------------------------------------

test("names, tags, description, scene, user object", () => {
  const n = new cc.Node();
  n.setName("x");
  n.setName(12);
  assert.eq(n.getName(), "12");
  n.setTag(3.9);
  assert.eq(n.getTag(), 3);
  assert.eq(n.getDescription(), "<Node | Tag = 3>");
  const scene = new cc.Scene();
  const mid = new cc.Node();
  scene.addChild(mid);
  mid.addChild(n);
  assert.ok(n.getScene() === scene);
  assert.eq(scene.getScene(), null);
  assert.eq(new cc.Node().getScene(), null);
  const kept = new cc.Node();
  n.setUserObject(kept);
  n.setUserObject(null);
  assert.throws(() => n.setUserObject({}), "Invalid Native Object");
  assert.throws(() => n.setUserObject(5), "js_cocos2dx_Node_setUserObject : Error processing arguments");
});

// --- running state and callbacks -----------------------------------------------------------------

const callbackRows = [
  ["setOnEnterCallback", "getOnEnterCallback", (n) => n.onEnter()],
  ["setOnExitCallback", "getOnExitCallback", (n) => n.onExit()],
  ["setonEnterTransitionDidFinishCallback", "getonEnterTransitionDidFinishCallback", (n) => n.onEnterTransitionDidFinish()],
  ["setonExitTransitionDidStartCallback", "getonExitTransitionDidStartCallback", (n) => n.onExitTransitionDidStart()],
];

for (const [setter, getter, fire] of callbackRows) {
  test(`${setter}: installs, replaces and clears; ${getter} is null`, () => {
    const n = new cc.Node();
    const seen = [];
    n[setter](function () { seen.push(this === n ? "this" : "other"); });
    assert.eq(n[getter](), null);
    fire(n);
    assert.eq(seen, ["this"]);
    n[setter](() => seen.push("second"));
    fire(n);
    assert.eq(seen, ["this", "second"]);
    for (const empty of [null, undefined, 5, {}]) {
      n[setter](empty);
      fire(n);
    }
    assert.eq(seen, ["this", "second"]);
    assert.eq(n[getter](), null);
    assert.throws(() => n[setter](), `js_cocos2dx_Node_${setter} : wrong number of arguments: 0, was expecting 1`);
    assert.throws(() => n[getter](1), `js_cocos2dx_Node_${getter} : wrong number of arguments: 1, was expecting 0`);
    assert.throws(() => cc.Node.prototype[setter].call({}, null), `js_cocos2dx_Node_${setter} : Invalid Native Object`);
  });
}

test("a callback that throws is reported and the node goes on", () => {
  const parent = new cc.Node(), child = new cc.Node();
  parent.addChild(child);
  let calls = 0;
  child.setOnEnterCallback(() => { calls++; throw new Error("boom"); });
  const r = harness.call(() => parent.onEnter());
  assert.eq(r.status, "ok");
  assert.ok(harness.lastFormattedLog().includes("boom"), harness.lastFormattedLog());
  assert.eq([calls, parent.isRunning(), child.isRunning()], [1, true, true]);
  parent.onExit();
  parent.onEnter();
  assert.eq(calls, 2);
});

test("a handler stopped by an uncatchable error is reported as script errors are, and the tree goes on", () => {
  // [handler, what runs it]; `new cc.AudioEngine()` stops the running script
  // without an exception.
  for (const [name, run] of [
    ["onEnter", (parent) => parent.onEnter()],
    ["onExit", (parent) => { parent.onEnter(); parent.onExit(); }],
    ["cleanup", (parent) => parent.cleanup()],
  ]) {
    const steps = [];
    const Stopping = cc.Node.extend({
      [name]: function () {
        steps.push("called");
        this._super();
        new cc.AudioEngine();
        steps.push("never");
      },
    });
    let belowCleaned = false;
    const Below = cc.Node.extend({ cleanup: function () { belowCleaned = true; this._super(); } });
    const parent = new cc.Node(), child = new Stopping(), below = new Below();
    child.addChild(below);
    parent.addChild(child);
    const reports = harness.scriptReports();
    const r = harness.call(() => run(parent));
    assert.eq(r.status, "ok", name);
    assert.eq([steps, harness.scriptReports() - reports], [["called"], 1], name);
    assert.ok(harness.lastFormattedLog().endsWith(`:${name}: the script was stopped by an uncatchable error\n`),
              harness.lastFormattedLog());
    // The base behaviour ran before the stop.
    assert.eq(below.isRunning(), name === "onEnter", name);
    assert.eq(belowCleaned, name === "cleanup", name);
  }
});

test("enter and exit reach the subtree; a child added to a running node enters", () => {
  const root = tree();
  assert.eq(root.isRunning(), false);
  root.onEnter();
  const deep = root.getChildByName("b").getChildByName("item3").getChildByName("deep");
  assert.eq(deep.isRunning(), true);
  const late = new cc.Node();
  const order = [];
  late.setOnEnterCallback(() => order.push("enter"));
  late.setonEnterTransitionDidFinishCallback(() => order.push("finish"));
  root.addChild(late);
  assert.eq(order, ["enter"]);
  root.onEnterTransitionDidFinish();
  const later = new cc.Node();
  later.setonEnterTransitionDidFinishCallback(() => order.push("later finish"));
  root.addChild(later);
  assert.eq(order, ["enter", "finish", "later finish"]);
  root.removeChild(later);
  assert.eq(later.isRunning(), false);
  root.onExit();
  assert.eq(deep.isRunning(), false);
});

test("a script's onEnter override reaches the engine through this._super", () => {
  const seen = [];
  const Sub = cc.Node.extend({
    onEnter: function () { seen.push("script"); this._super(); seen.push(this.isRunning()); },
  });
  const parent = new cc.Node(), child = new Sub();
  parent.addChild(child);
  parent.onEnter();
  assert.eq(seen, ["script", true]);
  // Called directly, the override runs once and the engine's handler once.
  seen.length = 0;
  child.onExit();
  child.onEnter();
  assert.eq(seen, ["script", true]);
});

// --- enumerateChildren ----------------------------------------------------------------------------

for (const [pattern, expected] of [
  ["a", ["a"]], ["item.*", []], ["//item.*", ["item1", "item2", "item3"]], ["a/item1", ["item1"]],
  ["[ab]/item[23]", ["item2", "item3"]], ["//deep", ["deep"]], ["b/item3/deep", ["deep"]],
  ["[", []], ["*", []], ["", []], [5, []],
]) {
  test(`enumerateChildren(${JSON.stringify(pattern)})`, () => {
    const root = tree();
    const seen = [];
    assert.eq(root.enumerateChildren(pattern, function (n) { assert.ok(this === root); seen.push(n.getName()); }), undefined);
    assert.eq(seen, expected);
  });
}

for (const [result, stops] of [[undefined, false], [0, false], ["", false], [1, true], ["s", true], [{}, true]]) {
  test(`enumerateChildren: a callback returning ${JSON.stringify(result)} ${stops ? "stops" : "goes on"}`, () => {
    const seen = [];
    tree().enumerateChildren("//item.*", (n) => { seen.push(n.getName()); return result; });
    assert.eq(seen.length, stops ? 1 : 3);
  });
}

test("enumerateChildren: failures, empty callbacks, throwing callbacks", () => {
  const root = tree();
  root.enumerateChildren("a", 5);
  root.enumerateChildren("a", null);
  assert.throws(() => root.enumerateChildren(undefined, () => {}), "js_cocos2dx_Node_enumerateChildren : Error processing arguments");
  assert.throws(() => root.enumerateChildren("a"), "js_cocos2dx_Node_enumerateChildren : wrong number of arguments: 1, was expecting 2");
  let calls = 0;
  const r = harness.call(() => root.enumerateChildren("//item.*", () => { calls++; throw new Error("no"); }));
  assert.eq([r.status, calls], ["ok", 3], "a throwing callback counts as false");
  // A callback may change the tree it walks.
  root.enumerateChildren("//item.*", (n) => { n.removeFromParent(); });
  assert.eq(root.getChildByName("a").getChildrenCount(), 0);
});

test("an unreachable tree with callbacks is released", () => {
  harness.gc();
  harness.step(1);
  const before = harness.liveRefs();
  (() => {
    const root = new cc.Node();
    for (let i = 0; i < 200; i++) {
      const n = new cc.Node();
      n.setOnEnterCallback(() => n.getTag());
      n.setUserObject(new cc.Node());
      root.addChild(n);
    }
    root.onEnter();
    root.onExit();
  })();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step(1);
  }
  // Objects of earlier cases may go too; none of this tree's may stay.
  assert.ok(harness.liveRefs() <= before, `${harness.liveRefs()} live, ${before} before`);
});
