// Grids (cc.GridBase, cc.Grid3D, cc.TiledGrid3D) and cc.NodeGrid: the tables,
// the stored state and the vertex and tile grids behind them. The window is
// 1024 x 768, the rectangle of a grid made without one.

const director = cc.Director.getInstance();
const size = { width: 4, height: 2 };

function stage() {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1);
  return scene;
}

// --- construction ---------------------------------------------------------------------

test("GridBase refuses construction; Grid3D, TiledGrid3D and NodeGrid construct", () => {
  assert.throws(() => new cc.GridBase(),
    "Constructor for the requested class is not available, please refer to the API reference.");
  assert.ok(new cc.Grid3D() instanceof cc.GridBase);
  assert.ok(new cc.TiledGrid3D() instanceof cc.GridBase);
  assert.ok(new cc.NodeGrid() instanceof cc.Node);
  assert.eq(Object.getPrototypeOf(cc.GridBase.prototype), Object.prototype);
});

test("an uninitialised grid initialises through initWithSize", () => {
  const g = new cc.Grid3D();
  assert.eq(g.initWithSize(size), true);
  assert.eq(g.getGridSize(), { width: 4, height: 2 });
  assert.eq(g.getStep(), { x: 256, y: 384 });
  const t = new cc.TiledGrid3D();
  assert.eq(t.initWithSize(size, { x: 10, y: 20, width: 40, height: 10 }), true);
  assert.eq(t.getGridRect(), { x: 10, y: 20, width: 40, height: 10 });
  assert.eq(t.getStep(), { x: 10, y: 5 });
});

// Every create form, by argument count; the class of the result.
for (const [name, args, cls] of [
  ["GridBase.create(size)", () => cc.GridBase.create(size), cc.Grid3D],
  ["GridBase.create(size, null, true)", () => cc.GridBase.create(size, null, true), cc.Grid3D],
  ["Grid3D.create(size)", () => cc.Grid3D.create(size), cc.Grid3D],
  ["Grid3D.create(size, rect)", () => cc.Grid3D.create(size, { x: 0, y: 0, width: 8, height: 8 }), cc.Grid3D],
  ["Grid3D.create(size, null, false)", () => cc.Grid3D.create(size, null, false), cc.Grid3D],
  ["Grid3D.create(size, null, false, rect)", () => cc.Grid3D.create(size, null, false, { x: 0, y: 0, width: 8, height: 8 }), cc.Grid3D],
  ["TiledGrid3D.create(size)", () => cc.TiledGrid3D.create(size), cc.TiledGrid3D],
  ["TiledGrid3D.create(size, null, 0)", () => cc.TiledGrid3D.create(size, null, 0), cc.TiledGrid3D],
]) {
  test(`${name} makes a grid of its class`, () => {
    const g = args();
    assert.ok(g instanceof cls);
    assert.eq(g.getGridSize(), { width: 4, height: 2 });
    assert.eq(g.isActive(), false);
    assert.eq(g.getReuseGrid(), 0);
  });
}

test("create forms that do not fit report without counts", () => {
  for (const f of [() => cc.Grid3D.create(5), () => cc.Grid3D.create()]) {
    assert.throws(f, "js_cocos2dx_Grid3D_create : wrong number of arguments");
  }
  assert.throws(() => cc.TiledGrid3D.create(size, undefined, true), "js_cocos2dx_TiledGrid3D_create : wrong number of arguments");
  assert.throws(() => cc.TiledGrid3D.create(size, {}, true), "Invalid Native Object");
  assert.throws(() => cc.GridBase.create(size, 1), "js_cocos2dx_GridBase_create : wrong number of arguments");
  assert.eq(cc.TiledGrid3D.create(size, null, 0).isTextureFlipped(), false);
  assert.eq(cc.TiledGrid3D.create(size, null, "x").isTextureFlipped(), true);
});

// Grid sizes that no grid can be laid out for are refused before anything is
// allocated: the overloaded natives find no form that fits, the others report
// bad arguments.
for (const bad of [{ width: NaN, height: 2 }, { width: 4 }, { width: 0, height: 2 }, { width: -3, height: 2 },
  { width: 4, height: 0.5 }, { width: 1e9, height: 1e9 }, { width: 5000, height: 5000 }, { width: Infinity, height: 1 }]) {
  test(`grid size ${JSON.stringify(bad)} is refused`, () => {
    assert.throws(() => cc.Grid3D.create(bad), "js_cocos2dx_Grid3D_create : wrong number of arguments");
    assert.throws(() => cc.TiledGrid3D.create(bad, null, true), "js_cocos2dx_TiledGrid3D_create : wrong number of arguments");
    assert.throws(() => new cc.Grid3D().initWithSize(bad), "js_cocos2dx_GridBase_initWithSize : wrong number of arguments");
    assert.throws(() => cc.Waves3D.create(1, bad, 1, 1), "js_cocos2dx_Waves3D_create : Error processing arguments");
    assert.throws(() => new cc.ShuffleTiles().initWithDuration(1, bad, 1), "js_cocos2dx_ShuffleTiles_initWithDuration : Error processing arguments");
    assert.throws(() => cc.TurnOffTiles.create(1, bad), "js_cocos2dx_TurnOffTiles_create : wrong number of arguments");
    assert.throws(() => cc.TransitionPageTurn.create(1, new cc.Scene(), true).actionWithSize(bad),
      "js_cocos2dx_TransitionPageTurn_actionWithSize : Error processing arguments");
  });
}

test("the largest grids are allowed", () => {
  assert.ok(cc.Grid3D.create({ width: 1023, height: 1023 }) instanceof cc.Grid3D);
  assert.throws(() => cc.Grid3D.create({ width: 1024, height: 1024 }), "js_cocos2dx_Grid3D_create : wrong number of arguments");
});

test("a fractional grid size is cut to whole cells", () => {
  assert.eq(cc.Grid3D.create({ width: 4.9, height: 2.2 }).getGridSize(), { width: 4, height: 2 });
});

test("initWithSize with a rectangle lacking its height passes NaN on", () => {
  const g = new cc.Grid3D();
  assert.eq(g.initWithSize(size, { x: 0, y: 0, width: 8 }), true);
  assert.ok(Number.isNaN(g.getGridRect().height));
  assert.throws(() => g.initWithSize(1, 2, 3, 4, 5), "js_cocos2dx_GridBase_initWithSize : wrong number of arguments");
});

// --- stored state -------------------------------------------------------------------

test("setters store; nothing is recomputed", () => {
  const g = cc.Grid3D.create(size);
  g.setGridSize({ width: 9, height: 9 });
  g.setStep({ x: 1.5, y: 2 });
  g.setGridRect({ x: 1, y: 2, width: 3, height: 4 });
  assert.eq(g.getGridSize(), { width: 9, height: 9 });
  assert.eq(g.getStep(), { x: 1.5, y: 2 });
  assert.eq(g.getGridRect(), { x: 1, y: 2, width: 3, height: 4 });
  assert.eq(testGrids.vertex(g, 4, 2), { x: 1024, y: 768, z: 0 }, "vertices keep the old size");
  g.setReuseGrid(2.7);
  assert.eq(g.getReuseGrid(), 2);
  g.setActive("");
  assert.eq(g.isActive(), false);
  g.setActive("0");
  assert.eq(g.isActive(), true);
  g.setNeedDepthTestForBlit(1);
  assert.eq(g.getNeedDepthTestForBlit(), true);
  assert.throws(() => g.setStep({ x: 1 }), "js_cocos2dx_GridBase_setStep : Error processing arguments");
  assert.throws(() => g.getStep(1), "js_cocos2dx_GridBase_getStep : wrong number of arguments: 1, was expecting 0");
});

test("a Grid3D has a vertex at every cell corner, a TiledGrid3D four corners per tile", () => {
  const g = cc.Grid3D.create(size, { x: 10, y: 20, width: 40, height: 10 });
  for (const [x, y, expected] of [[0, 0, { x: 10, y: 20, z: 0 }], [4, 2, { x: 50, y: 30, z: 0 }],
    [1, 1, { x: 20, y: 25, z: 0 }], [5, 0, { x: 0, y: 0, z: 0 }], [-1, 0, { x: 0, y: 0, z: 0 }]]) {
    assert.eq(testGrids.vertex(g, x, y), expected, `vertex ${x},${y}`);
    assert.eq(testGrids.originalVertex(g, x, y), expected, `original ${x},${y}`);
  }
  const t = cc.TiledGrid3D.create(size, { x: 10, y: 20, width: 40, height: 10 });
  assert.eq(testGrids.tile(t, 1, 1), {
    bl: { x: 20, y: 25, z: 0 }, br: { x: 30, y: 25, z: 0 }, tl: { x: 20, y: 30, z: 0 }, tr: { x: 30, y: 30, z: 0 },
  });
  assert.eq(testGrids.tile(t, 4, 0).tr, { x: 0, y: 0, z: 0 }, "outside the grid: an empty tile");
});

test("blit, reuse and the drawing calls run on every kind", () => {
  for (const g of [cc.Grid3D.create(size), cc.TiledGrid3D.create(size)]) {
    g.beforeDraw();
    g.afterDraw(null);
    g.blit();
    g.beforeBlit();
    g.afterBlit();
    g.set2DProjection();
    g.calculateVertexPoints();
    g.reuse();
    assert.eq(testGrids.draws(g), [1, 2]);
    assert.throws(() => g.afterDraw(3), "js_cocos2dx_GridBase_afterDraw : Error processing arguments");
  }
});

// --- NodeGrid -------------------------------------------------------------------------

test("NodeGrid.create with or without a rectangle", () => {
  assert.ok(cc.NodeGrid.create() instanceof cc.NodeGrid);
  const n = cc.NodeGrid.create({ x: 1, y: 2, width: 30, height: 40 });
  assert.eq(n.getGridRect(), { x: 1, y: 2, width: 30, height: 40 });
  assert.throws(() => cc.NodeGrid.create({ x: 1, y: 2, width: 3, height: 4 }, 1),
    "js_cocos2dx_NodeGrid_create : wrong number of arguments");
});

test("getGrid answers null, then the grid's own script object", () => {
  const n = cc.NodeGrid.create();
  assert.eq(n.getGrid(), null);
  const g = cc.TiledGrid3D.create(size);
  n.setGrid(g);
  assert.eq(n.getGrid(), g);
  n.setGrid(null);
  assert.eq(n.getGrid(), null);
  assert.throws(() => n.getGrid(1), "js_cocos2dx_NodeGrid_getGrid : wrong number of arguments");
  assert.throws(() => n.setGrid(undefined), "js_cocos2dx_NodeGrid_setGrid : Error processing arguments");
});

test("setTarget takes a node or null", () => {
  const n = cc.NodeGrid.create();
  n.setTarget(new cc.Node());
  n.setTarget(null);
  assert.throws(() => n.setTarget(3), "js_cocos2dx_NodeGrid_setTarget : Error processing arguments");
});

test("a node grid on the stage draws through its grid only while the grid is active", () => {
  const scene = stage();
  const n = cc.NodeGrid.create();
  n.addChild(new cc.Node());
  scene.addChild(n);
  const g = cc.Grid3D.create(size);
  n.setGrid(g);
  harness.step(2);
  assert.eq(testGrids.draws(g), [0, 0]);
  g.setActive(true);
  harness.step(3);
  assert.eq(testGrids.draws(g), [3, 3]);
  n.setVisible(false);
  harness.step(1);
  assert.eq(testGrids.draws(g), [3, 3]);
});

test("an active grid blits its cells or tiles with the texture its node grid's content went into", () => {
  for (const make of [cc.Grid3D, cc.TiledGrid3D]) {
    const scene = stage();
    const n = cc.NodeGrid.create();
    n.addChild(cc.LayerColor.create({ r: 255, g: 0, b: 0, a: 255 }, 100, 100));
    scene.addChild(n);
    const g = make.create(size);
    n.setGrid(g);
    g.setActive(true);
    harness.step(1);
    // The layer's quad (into the grid's texture), then one quad per cell.
    let quads = renderProbe.quads(), batches = renderProbe.batches();
    assert.eq(batches.map((b) => [b.count, b.src, b.dst]), [[1, 0x0302, 0x0303], [8, 1, 0x0303]], make.name);
    assert.ok(batches[0].texture !== batches[1].texture);
    assert.eq([quads[1].bl, quads[1].tr, quads[1].uv], [[0, 0], [256, 384], [[0, 0.5], [0, 0], [0.25, 0.5], [0.25, 0]]]);
    assert.eq([quads[8].bl, quads[8].tr], [[768, 384], [1024, 768]]);
    if (make === cc.TiledGrid3D) {
      // A tile moved away keeps showing its own part of the texture.
      testGrids.moveTile(g, 0, 0, 500, 10);
    } else {
      testGrids.moveVertex(g, 1, 1, 300, 400);
    }
    harness.step(1);
    quads = renderProbe.quads();
    if (make === cc.TiledGrid3D) {
      assert.eq([quads[1].bl, quads[1].tr, quads[1].uv[1], quads[1].uv[2]], [[500, 10], [756, 394], [0, 0], [0.25, 0.5]]);
    } else {
      assert.eq([quads[1].tr, quads[1].uv[2], quads[2].br], [[300, 400], [0.25, 0.5], [300, 400]]);
    }
    g.setActive(false);
    harness.step(1);
    assert.eq(renderProbe.quads().length, 1, "inactive: the layer alone, straight to the frame");
  }
});

test("grids live while a node grid holds them", () => {
  const n = cc.NodeGrid.create();
  n.setGrid(cc.Grid3D.create({ width: 2, height: 2 }));
  harness.gc();
  assert.ok(n.getGrid() instanceof cc.Grid3D);
});
