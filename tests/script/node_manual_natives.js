// The hand-written natives of nodes, layers, clipping nodes, node grids,
// scenes and menus: argument forms, messages and what reaches the engine.

function origin(node) {
  return node.convertToWorldSpace();
}

test("definitions: lengths and attributes", () => {
  const rows = [
    [cc.Node.prototype, "setPosition", 1], [cc.Node.prototype, "setContentSize", 1],
    [cc.Node.prototype, "setAnchorPoint", 1], [cc.Node.prototype, "setColor", 1],
    [cc.Node.prototype, "convertToWorldSpace", 0], [cc.Node.prototype, "convertToWorldSpaceAR", 0],
    [cc.Node.prototype, "setAdditionalTransform", 1], [cc.Node.prototype, "onEnter", 0],
    [cc.Node.prototype, "onExit", 0], [cc.Node.prototype, "onEnterTransitionDidFinish", 0],
    [cc.Node.prototype, "onExitTransitionDidStart", 0], [cc.Node.prototype, "cleanup", 0],
    [cc.NodeGrid.prototype, "setGrid", 1], [cc.Layer.prototype, "init", 0],
    [cc.ClippingNode.prototype, "init", 0], [cc.Menu.prototype, "alignItemsInRows", 1],
    [cc.Menu.prototype, "alignItemsInColumns", 1], [cc.Scene.prototype, "setPhysics3DDebugCamera", 1],
    [cc.Scene.prototype, "initWithPhysics", 0], [cc.Scene.prototype, "getPhysics3DWorld", 0],
    [cc.Scene.prototype, "getNavMesh", 0], [cc.Scene.prototype, "setNavMeshDebugCamera", 1],
    [cc.Scene.prototype, "setNavMesh", 1],
  ];
  for (const [target, name, length] of rows) {
    const d = Object.getOwnPropertyDescriptor(target, name);
    assert.ok(d, name);
    assert.eq([d.value.length, d.enumerable, d.configurable], [length, true, false], name);
  }
  for (const [target, length] of [[cc.Menu, 0], [cc.MenuItemToggle, 1]]) {
    const d = Object.getOwnPropertyDescriptor(target, "_create");
    assert.eq([d.value.length, d.enumerable, d.writable, d.configurable], [length, false, false, false]);
  }
});

// --- setPosition, setAnchorPoint, setContentSize ------------------------------------

test("setPosition: a point or two numbers", () => {
  const a = new cc.Node(), b = new cc.Node();
  a.setPosition(10, 20);
  b.setPosition({ x: 10, y: 20 });
  assert.eq(origin(a), { x: 10, y: 20 });
  assert.eq(origin(b), { x: 10, y: 20 });
  // Two numbers go through ToNumber: numeric strings count.
  a.setPosition("3", "4");
  assert.eq(origin(a), { x: 3, y: 4 });
  // Single precision.
  a.setPosition(0.1, 0);
  assert.eq(origin(a).x, Math.fround(0.1));
});

test("setPosition accepts NaN", () => {
  const n = new cc.Node();
  n.setPosition(NaN, 0);
  assert.ok(Number.isNaN(origin(n).x));
  n.setPosition({ x: 1, y: NaN });
  assert.ok(Number.isNaN(origin(n).y));
});

for (const name of ["setPosition", "setAnchorPoint", "setContentSize"]) {
  test(`${name}: counts, bad arguments and receivers`, () => {
    const n = new cc.Node();
    assert.throws(() => n[name](1, 2, 3), "wrong number of arguments: 3, was expecting 1");
    assert.throws(() => n[name](), "wrong number of arguments: 0, was expecting 1");
    const r = assert.throws(() => n[name](5), "Error processing arguments");
    assert.eq(r.logs.length, 2);
    assert.ok(/^jsb: ERROR: File (?:[\w.]+\/)*jsb_node_natives\.cpp: Line: \d+, /.test(r.logs[0]), r.logs[0]);
    assert.ok(r.logs[0].endsWith(`Function: js_cocos2dx_CCNode_${name}`), r.logs[0]);
    assert.eq(r.logs[1], "Error processing arguments");
    const plain = assert.throws(() => cc.Node.prototype[name].call({}, 1, 2), "Invalid Native Object");
    assert.eq(plain.logs, []);
  });
}

test("setContentSize and setAnchorPoint move the node's origin", () => {
  const n = new cc.Node();
  n.setContentSize(40, 20);
  n.setAnchorPoint(0.5, 0.5);
  assert.eq(origin(n), { x: -20, y: -10 });
  n.setContentSize({ width: 10, height: 4 });
  n.setAnchorPoint({ x: 1, y: 1 });
  assert.eq(origin(n), { x: -10, y: -4 });
  // The anchor itself stays at the position.
  n.setPosition(7, 8);
  assert.eq(n.convertToWorldSpaceAR(), { x: 7, y: 8 });
});

// --- convertToWorldSpace ---------------------------------------------------------------

for (const name of ["convertToWorldSpace", "convertToWorldSpaceAR"]) {
  test(`${name}: forms and messages`, () => {
    const n = new cc.Node();
    n.setPosition(5, 6);
    assert.eq(n[name](), n[name]({ x: 0, y: 0 }));
    assert.eq(n[name]({ x: 1, y: 2 }), { x: 6, y: 8 });
    assert.ok(n[name]() !== n[name](), "a new record each call");
    assert.throws(() => n[name]({ x: 1 }, 2), `js_cocos2dx_CCNode_${name} : wrong number of arguments: 2, was expecting 0 or 1`);
    const r = assert.throws(() => n[name]({ x: NaN, y: 0 }), `js_cocos2dx_CCNode_${name} : Error processing arguments`);
    assert.eq(r.logs[1], `js_cocos2dx_CCNode_${name} : Error processing arguments`);
    assert.throws(() => n[name]({ x: 1 }), `js_cocos2dx_CCNode_${name} : Error processing arguments`);
    assert.throws(() => cc.Node.prototype[name].call({}), `js_cocos2dx_CCNode_${name} : Invalid Native Object`);
  });
}

// --- setColor and setAdditionalTransform ---------------------------------------------

test("setColor: messages name js_cocos2dx_Node_setColor", () => {
  const n = new cc.Node();
  n.setColor({ r: 1, g: 2, b: 3 });
  assert.throws(() => n.setColor(), "js_cocos2dx_Node_setColor : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => n.setColor(5), "js_cocos2dx_Node_setColor : Error processing arguments");
  assert.throws(() => cc.Node.prototype.setColor.call({}, { r: 1, g: 1, b: 1 }),
                "js_cocos2dx_Node_setColor : Invalid Native Object");
});

test("setAdditionalTransform: a matrix, else an affine transform", () => {
  const n = new cc.Node();
  n.setAdditionalTransform([2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  assert.eq(n.convertToWorldSpace({ x: 1, y: 1 }), { x: 2, y: 2 });
  n.setAdditionalTransform({ a: 1, b: 0, c: 0, d: 1, tx: 5, ty: 0 });
  assert.eq(n.convertToWorldSpace({ x: 1, y: 1 }), { x: 6, y: 1 });
  // The additional transform applies before the node's own.
  n.setPosition(10, 0);
  n.setAdditionalTransform([3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
  assert.eq(n.convertToWorldSpace({ x: 1, y: 0 }), { x: 13, y: 0 });
  for (const args of [[], [null], [undefined], [1, 2]])
    assert.throws(() => n.setAdditionalTransform(...args), "js_cocos2dx_Node_setAdditionalTransform : wrong number of arguments");
  assert.throws(() => cc.Node.prototype.setAdditionalTransform.call({}, []),
                "js_cocos2dx_Node_setAdditionalTransform : Invalid Native Object");
});

test("setAdditionalTransform: refused values leave the transform as it was", () => {
  const n = new cc.Node();
  n.setAdditionalTransform({ a: 2, b: 0, c: 0, d: 2, tx: 0, ty: 0 });
  const cases = [
    ["an array of 3", [1, 2, 3]],
    ["an empty array", []],
    ["an array of 6 in affine order", [1, 0, 0, 1, 5, 0]],
    ["a matrix with NaN", [NaN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]],
    ["a matrix with a string", ["1", 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]],
    ["an affine transform without ty", { a: 1, b: 0, c: 0, d: 1, tx: 5 }],
    ["an affine transform with NaN", { a: 1, b: 0, c: 0, d: NaN, tx: 5, ty: 0 }],
    ["an affine transform with a word", { a: "x", b: 0, c: 0, d: 1, tx: 5, ty: 0 }],
    ["a plain object", {}],
  ];
  for (const [name, value] of cases) {
    assert.throws(() => n.setAdditionalTransform(value), "js_cocos2dx_Node_setAdditionalTransform : wrong number of arguments", name);
    assert.eq(n.convertToWorldSpace({ x: 1, y: 1 }), { x: 2, y: 2 }, name);
  }
  // Numeric strings still convert in the affine form.
  n.setAdditionalTransform({ a: "1", b: 0, c: 0, d: 1, tx: "4", ty: 0 });
  assert.eq(n.convertToWorldSpace({ x: 1, y: 1 }), { x: 5, y: 1 });
});

// --- node events --------------------------------------------------------------------

for (const name of ["onEnter", "onExit", "onEnterTransitionDidFinish", "onExitTransitionDidStart", "cleanup"]) {
  test(`${name}: arguments ignored, result undefined, receiver checked`, () => {
    const n = new cc.Node();
    assert.eq(n[name](1, 2, "x"), undefined);
    const r = assert.throws(() => cc.Node.prototype[name].call({}), `js_cocos2dx_Node_${name} : Invalid Native Object`);
    assert.eq(r.logs.length, 2);
  });
}

// --- layers, clipping nodes, node grids ------------------------------------------------

test("Layer.init", () => {
  const layer = new cc.Layer();
  assert.eq(layer.init(), true);
  assert.throws(() => layer.init(1), "js_cocos2dx_CCLayer_init : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => cc.Layer.prototype.init.call({}), "js_cocos2dx_CCLayer_init : Invalid Native Object");
  // A native of another class is refused like a missing one.
  assert.throws(() => cc.Layer.prototype.init.call(new cc.Node()), "js_cocos2dx_CCLayer_init : Invalid Native Object");
});

test("ClippingNode.init: no argument or a stencil", () => {
  const clipper = new cc.ClippingNode();
  assert.eq(clipper.init(), true);
  assert.eq(clipper.init(new cc.Node()), true);
  assert.throws(() => clipper.init(new cc.Node(), 1), "js_cocos2dx_ClippingNode_init : wrong number of arguments: 2, was expecting 1");
  for (const bad of [null, undefined, 5, "s"])
    assert.throws(() => clipper.init(bad), "js_cocos2dx_ClippingNode_init : Error processing arguments");
  const r = assert.throws(() => clipper.init({}), "Invalid Native Object");
  assert.eq(r.logs[1], "Invalid Native Object");
});

test("NodeGrid.setGrid: a grid or null", () => {
  const nodeGrid = new cc.NodeGrid();
  nodeGrid.setGrid(new cc.Grid3D());
  nodeGrid.setGrid(null);
  assert.throws(() => nodeGrid.setGrid(undefined), "js_cocos2dx_NodeGrid_setGrid : Error processing arguments");
  assert.throws(() => nodeGrid.setGrid(), "js_cocos2dx_NodeGrid_setGrid : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => nodeGrid.setGrid(null, 1), "js_cocos2dx_NodeGrid_setGrid : wrong number of arguments: 2, was expecting 1");
  assert.throws(() => nodeGrid.setGrid(new cc.Node()), "Invalid Native Object");
  assert.throws(() => cc.NodeGrid.prototype.setGrid.call(new cc.Node(), null), "js_cocos2dx_NodeGrid_setGrid : Invalid Native Object");
});

// --- scenes ------------------------------------------------------------------------------

test("Scene services: navigation mesh, 3D physics, debug cameras", () => {
  const scene = new cc.Scene();
  assert.eq(scene.getNavMesh(), null);
  assert.eq(scene.getPhysics3DWorld(), null);
  assert.eq(scene.initWithPhysics(), true);
  scene.setNavMesh(null);
  assert.eq(scene.getNavMesh(), null);
  scene.setNavMeshDebugCamera(null);
  scene.setNavMeshDebugCamera(new cc.Camera());
  scene.setPhysics3DDebugCamera(new cc.Camera());
  assert.throws(() => scene.setPhysics3DDebugCamera(null), "js_cocos2dx_Scene_setPhysics3DDebugCamera : Error processing arguments");
  assert.throws(() => scene.setNavMesh(new cc.Node()), "Invalid Native Object");
  for (const name of ["initWithPhysics", "getNavMesh", "getPhysics3DWorld"])
    assert.throws(() => scene[name](1), `js_cocos2dx_Scene_${name} : wrong number of arguments: 1, was expecting 0`);
  for (const name of ["setNavMesh", "setNavMeshDebugCamera", "setPhysics3DDebugCamera"]) {
    assert.throws(() => scene[name](), `js_cocos2dx_Scene_${name} : wrong number of arguments: 0, was expecting 1`);
    assert.throws(() => scene[name](5), `js_cocos2dx_Scene_${name} : Error processing arguments`);
    assert.throws(() => cc.Scene.prototype[name].call(new cc.Node(), null), `js_cocos2dx_Scene_${name} : Invalid Native Object`);
  }
});

// --- menus -----------------------------------------------------------------------------

test("Menu._create: items in order, or none", () => {
  const empty = cc.Menu._create();
  assert.ok(empty instanceof cc.Menu);
  const menu = cc.Menu._create(new cc.MenuItem(), new cc.MenuItem());
  assert.ok(menu instanceof cc.Menu);
  for (const bad of [[new cc.MenuItem(), 5], [{}], [new cc.Node()], [null]])
    assert.throws(() => cc.Menu._create(...bad), "Invalid Native Object");
});

test("MenuItemToggle._create: one or more items", () => {
  assert.throws(() => cc.MenuItemToggle._create(), "wrong number of arguments");
  const toggle = cc.MenuItemToggle._create(new cc.MenuItem(), new cc.MenuItem());
  assert.ok(toggle instanceof cc.MenuItemToggle);
  assert.throws(() => cc.MenuItemToggle._create(new cc.MenuItem(), {}), "Invalid Native Object");
  const before = harness.liveRefs();
  harness.call(() => cc.MenuItemToggle._create(5));
  harness.gc();
  assert.ok(harness.liveRefs() <= before, "the refused toggle is released");
});

test("Menu alignment natives check only the receiver", () => {
  const menu = cc.Menu._create(new cc.MenuItem());
  assert.eq(menu.alignItemsInColumns(1), undefined);
  assert.eq(menu.alignItemsInRows(1), undefined);
  // Counts that do not fit the items leave them alone.
  assert.eq(menu.alignItemsInColumns(3, 2), undefined);
  assert.eq(menu.alignItemsInRows(), undefined);
  const r = assert.throws(() => cc.Menu.prototype.alignItemsInColumns.call({}, 1), "Invalid Native Object");
  assert.eq(r.logs, []);
});

// --- with the generated natives ---------------------------------------------------------

test("node.onEnter(1, 2) runs the engine's enter handler once", () => {
  const parent = new cc.Node(), child = new cc.Node();
  parent.addChild(child);
  let entered = 0;
  parent.setOnEnterCallback(() => entered++);
  assert.eq(parent.onEnter(1, 2), undefined);
  assert.eq([entered, parent.isRunning(), child.isRunning()], [1, true, true]);
  parent.onExit();
  parent.cleanup();
  assert.eq(parent.isRunning(), false);
});

test("a script override calling the native does not recurse, and the next node's override still runs", () => {
  const seen = [];
  const Sub = cc.Node.extend({
    onEnter: function () { seen.push(this.getName()); cc.Node.prototype.onEnter.call(this); },
  });
  const root = new cc.Node(), a = new Sub(), b = new Sub();
  a.setName("a");
  b.setName("b");
  root.addChild(a);
  a.addChild(b);
  root.onEnter();
  assert.eq(seen, ["a", "b"]);
});

test("Menu._create: the items become children in argument order", () => {
  const items = [new cc.MenuItem(), new cc.MenuItem(), new cc.MenuItem()];
  const menu = cc.Menu._create(...items);
  const children = menu.getChildren();
  assert.eq(children.length, 3);
  items.forEach((item, i) => {
    assert.ok(children[i] === item);
    assert.eq(item.getLocalZOrder(), i);
  });
  assert.eq(menu.isCascadeColorEnabled(), true);
});

test("MenuItemToggle._create: sub-items in order, index 0 selected", () => {
  const a = new cc.MenuItem(), b = new cc.MenuItem();
  a.setContentSize(10, 6);
  const toggle = cc.MenuItemToggle._create(a, b);
  assert.eq(toggle.getChildrenCount(), 1);
  assert.ok(toggle.getChildren()[0] === a);
  assert.eq(toggle.getContentSize(), { width: 10, height: 6 });
  assert.eq(a.getPosition(), { x: 5, y: 3 });
});

test("menu.alignItemsInColumns(3, 2) lays five items out in two rows", () => {
  const items = [0, 1, 2, 3, 4].map(() => new cc.MenuItem());
  const menu = cc.Menu._create(...items);
  menu.alignItemsInColumns(3, 2);
  const w = cc.Director.getInstance().getWinSize().width;
  // Zero-height items: rows 5 apart, the block centred.
  const expected = [
    [w / 4 - w / 2, 2], [w / 2 - w / 2, 2], [3 * w / 4 - w / 2, 2],
    [w / 3 - w / 2, -3], [2 * w / 3 - w / 2, -3],
  ];
  items.forEach((item, i) => {
    const p = item.getPosition();
    assert.near([p.x, p.y], expected[i], 1e-3, String(i));
  });
  // Counts that do not add up change nothing.
  menu.alignItemsInColumns(2, 2);
  assert.near(items[4].getPosition().x, expected[4][0], 1e-3);
  menu.alignItemsInRows(5);
  const xs = items.map((i) => i.getPosition().x);
  assert.ok(xs.every((x) => x === xs[0]), "one column");
});
