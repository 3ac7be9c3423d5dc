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
    assert.ok(r.logs[0].startsWith("jsb: ERROR: File "), r.logs[0]);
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
