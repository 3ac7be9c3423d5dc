// Grid actions and the 3D grid effects: the tables, the grid an effect puts on
// its node grid, and vertex positions at chosen times (frames of 0.25 s; the
// first frame of an action is at time 0). The window, and so every grid
// rectangle here, is 1024 x 768; a 4 x 2 grid has cells of 256 x 384.

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();
const size = { width: 4, height: 2 };
const PI = Math.PI;

function stage() {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  const nodeGrid = cc.NodeGrid.create();
  scene.addChild(nodeGrid);
  return nodeGrid;
}

// Runs `action` on a new node grid for `frames` frames; the grid it works on.
function runFor(action, frames) {
  const nodeGrid = stage();
  nodeGrid.runAction(action);
  step(frames);
  return { nodeGrid, grid: action.getGrid() };
}

const f32 = Math.fround;

// --- tables ---------------------------------------------------------------------------

test("the abstract bases refuse silently; PageTurn3D refuses with its message", () => {
  for (const C of [cc.GridAction, cc.Grid3DAction, cc.TiledGrid3DAction]) assert.stops(() => new C());
  assert.throws(() => new cc.PageTurn3D(),
    "Constructor for the requested class is not available, please refer to the API reference.");
  assert.ok(cc.FlipY3D.create(1) instanceof cc.FlipX3D);
  assert.ok(cc.Waves3D.create(1, size, 1, 1) instanceof cc.Grid3DAction);
  assert.ok(cc.ReuseGrid.create(1) instanceof cc.ActionInstant);
});

test("new Waves3D is uninitialised until initWithDuration", () => {
  const w = new cc.Waves3D();
  assert.eq(w.getGrid(), null);
  assert.eq(w.initWithDuration(1, { width: 15, height: 10 }, 5, 40), true);
  assert.eq(w.getAmplitude(), 40);
  assert.eq(w.getDuration(), 1);
  assert.throws(() => w.initWithDuration(1, { width: 0, height: 10 }, 5, 40), "js_cocos2dx_Waves3D_initWithDuration : Error processing arguments");
});

// [call, message]
for (const [call, message] of [
  [() => cc.Waves3D.create(1, size, 5), "js_cocos2dx_Waves3D_create : wrong number of arguments"],
  [() => cc.Waves3D.create(NaN, size, 5, 40), "js_cocos2dx_Waves3D_create : Error processing arguments"],
  [() => cc.Ripple3D.create(2, size, { x: 160 }, 240, 4, 160), "js_cocos2dx_Ripple3D_create : Error processing arguments"],
  [() => cc.StopGrid.create(1), "js_cocos2dx_StopGrid_create : wrong number of arguments"],
  [() => cc.Waves3D.create(1, size, 1, 1).setAmplitude({}), "js_cocos2dx_Waves3D_setAmplitude : Error processing arguments"],
  [() => cc.FlipX3D.create(1).initWithSize(2, size), "js_cocos2dx_FlipX3D_initWithSize : Error processing arguments"],
  [() => cc.Lens3D.create(1, size, { x: 1, y: 1 }, 5).setPosition({ y: 1 }), "js_cocos2dx_Lens3D_setPosition : Error processing arguments"],
  [() => cc.Twirl.create(1, size, { x: 1, y: 1 }, 1, 1).getPosition(1), "js_cocos2dx_Twirl_getPosition : wrong number of arguments: 1, was expecting 0"],
  [() => cc.GridAction.prototype.getGrid.call({}), "js_cocos2dx_GridAction_getGrid : Invalid Native Object"],
]) {
  test(`refused: ${message}`, () => assert.throws(call, message));
}

test("conversions: ints truncate, bools through ToBoolean", () => {
  const shaky = cc.Shaky3D.create(1, size, 5.9, "");
  assert.ok(shaky instanceof cc.Shaky3D);
  const waves = cc.Waves.create(1, size, 2, 5, 1, 0);
  const { grid } = runFor(waves, 2);
  // Horizontal only: y moves, x stays.
  const o = testGrids.originalVertex(grid, 1, 1);
  const v = testGrids.vertex(grid, 1, 1);
  assert.eq(v.x, o.x);
  assert.near(v.y, o.y + 5 * Math.sin(0.25 * PI * 2 * 2 + o.x * 0.01), 1e-3);
  assert.eq(cc.ReuseGrid.create(2.9) instanceof cc.ReuseGrid, true);
});

test("accessors round-trip", () => {
  const e = cc.Ripple3D.create(1, size, { x: 1, y: 2 }, 10, 1, 5);
  e.setAmplitude("3");
  assert.eq(e.getAmplitude(), 3);
  e.setAmplitudeRate(0.1);
  assert.eq(e.getAmplitudeRate(), f32(0.1));
  e.setPosition({ x: 7, y: 8 });
  assert.eq(e.getPosition(), { x: 7, y: 8 });
  const lens = cc.Lens3D.create(1, size, { x: 1, y: 2 }, 10);
  assert.eq(lens.getLensEffect(), f32(0.7));
  lens.setLensEffect(2);
  assert.eq(lens.getLensEffect(), 2);
  lens.setConcave(0);
  assert.eq(lens.getConcave, undefined);
  assert.eq(cc.Grid3DAction.prototype.getGridRect.call(lens), { x: 0, y: 0, width: 0, height: 0 });
});

test("FlipX3D initialises with a 1 x 1 grid only; FlipY3D inherits the natives", () => {
  const flip = new cc.FlipX3D();
  assert.eq(flip.initWithSize({ width: 1, height: 1 }, 2), true);
  assert.eq(flip.getDuration(), 2);
  assert.eq(flip.initWithSize(size, 2), false);
  assert.eq(cc.FlipY3D.prototype.initWithSize, cc.FlipX3D.prototype.initWithSize);
  assert.eq(new cc.FlipY3D().initWithDuration(3), true);
});

// --- the grid of a running effect ---------------------------------------------------------

test("an effect puts an active Grid3D of its size on its node grid; getGrid is the same object", () => {
  const action = cc.Waves3D.create(1, size, 1, 10);
  assert.eq(action.getGrid(), null, "no grid before it starts");
  const { nodeGrid, grid } = runFor(action, 1);
  assert.ok(grid instanceof cc.Grid3D);
  assert.eq(action.getGrid(), grid);
  assert.eq(nodeGrid.getGrid(), grid);
  assert.eq(grid.isActive(), true);
  assert.eq(grid.getGridSize(), size);
  assert.eq(grid.getStep(), { x: 256, y: 384 });
  step(1);
  assert.eq(testGrids.draws(grid)[0] >= 1, true, "the node grid is drawn through it");
});

test("the grid rectangle is the node grid's", () => {
  const nodeGrid = stage();
  const ng = cc.NodeGrid.create({ x: 0, y: 0, width: 40, height: 20 });
  nodeGrid.addChild(ng);
  const action = cc.Waves3D.create(1, size, 1, 10);
  ng.runAction(action);
  step(1);
  assert.eq(action.getGridRect(), { x: 0, y: 0, width: 40, height: 20 });
  assert.eq(action.getGrid().getStep(), { x: 10, y: 10 });
});

// [name, action, frames run, check(grid)]: times are (frames - 1) * 0.25.
const vertexCases = [
  ["Waves3D lifts z by a sine of time and place", () => cc.Waves3D.create(1, size, 1, 10), 2, (g) => {
    const o = testGrids.originalVertex(g, 1, 1);
    assert.near(testGrids.vertex(g, 1, 1).z, 10 * Math.sin(0.25 * PI * 2 + (o.x + o.y) * 0.01), 1e-3);
    assert.eq(testGrids.vertex(g, 1, 1).x, 256);
  }],
  ["Ripple3D moves only vertices inside its radius", () => cc.Ripple3D.create(1, size, { x: 256, y: 384 }, 300, 1, 10), 2, (g) => {
    assert.near(testGrids.vertex(g, 1, 1).z, 10 * Math.sin(0.25 * PI * 2 + 30), 1e-3);
    assert.eq(testGrids.vertex(g, 0, 0).z, 0);
  }],
  ["Lens3D lifts its centre by radius x lens effect", () => cc.Lens3D.create(1, size, { x: 256, y: 384 }, 300), 1, (g) => {
    assert.near(testGrids.vertex(g, 1, 1).z, 210, 1e-3);
    assert.eq(testGrids.vertex(g, 3, 0).z, 0);
  }],
  ["Liquid sways inner vertices and keeps the border", () => cc.Liquid.create(1, size, 1, 10), 2, (g) => {
    assert.near(testGrids.vertex(g, 1, 1).x, 256 + 10 * Math.sin(0.25 * PI * 2 + 2.56), 1e-3);
    assert.eq(testGrids.vertex(g, 0, 0), { x: 0, y: 0, z: 0 });
  }],
  ["Twirl keeps its centre", () => cc.Twirl.create(1, size, { x: 256, y: 384 }, 1, 10), 2, (g) => {
    assert.near(testGrids.vertex(g, 1, 1).x, 256, 1e-3);
    assert.near(testGrids.vertex(g, 1, 1).y, 384, 1e-3);
    const v = testGrids.vertex(g, 3, 1);
    assert.near(Math.hypot(v.x - 256, v.y - 384), 512, 1e-2, "turned about the centre");
  }],
  ["Shaky3D moves vertices within its range, z only when asked", () => cc.Shaky3D.create(1, size, 5, false), 2, (g) => {
    for (let x = 0; x <= 4; x++) {
      const v = testGrids.vertex(g, x, 1), o = testGrids.originalVertex(g, x, 1);
      assert.ok(Math.abs(v.x - o.x) <= 5 && Math.abs(v.y - o.y) <= 5 && v.z === 0);
    }
  }],
  ["FlipX3D is edge-on at half time", () => cc.FlipX3D.create(1), 3, (g) => {
    assert.eq(g.getGridSize(), { width: 1, height: 1 });
    const v = testGrids.vertex(g, 0, 0);
    assert.near(v.x, 512, 1e-2);
    assert.near(v.z, -512, 1e-2);
  }],
  ["FlipY3D turns about the horizontal line", () => cc.FlipY3D.create(1), 5, (g) => {
    const v = testGrids.vertex(g, 0, 0);
    assert.near(v.y, 768, 1e-2);
    assert.near(v.x, 0, 1e-2);
  }],
  ["PageTurn3D lifts the page off the plane", () => cc.PageTurn3D.create(1, size), 3, (g) => {
    assert.ok(testGrids.vertex(g, 4, 0).z >= 0.5);
    assert.ok(testGrids.vertex(g, 4, 0).x !== 1024);
  }],
];
for (const [name, make, frames, check] of vertexCases) {
  test(name, () => check(runFor(make(), frames).grid));
}

test("amplitude rate scales the effect", () => {
  const action = cc.Waves3D.create(1, size, 1, 10);
  action.setAmplitudeRate(0);
  const { grid } = runFor(action, 2);
  assert.eq(testGrids.vertex(grid, 1, 1).z, 0);
});

// --- stop and reuse -----------------------------------------------------------------------------

test("StopGrid deactivates the grid; the last vertices stay", () => {
  const action = cc.Waves3D.create(0.5, size, 1, 10);
  const { nodeGrid, grid } = runFor(action, 4);
  const z = testGrids.vertex(grid, 1, 1).z;
  nodeGrid.runAction(cc.StopGrid.create());
  step(1);
  assert.eq(grid.isActive(), false);
  assert.eq(testGrids.vertex(grid, 1, 1).z, z);
});

test("ReuseGrid: the next effect of the same size works on the moved grid", () => {
  const first = cc.Waves3D.create(0.5, size, 1, 10);
  const { nodeGrid, grid } = runFor(first, 4);
  const moved = testGrids.vertex(grid, 1, 1);
  nodeGrid.runAction(cc.ReuseGrid.create(1));
  step(1);
  assert.eq(grid.getReuseGrid(), 1);
  const second = cc.Lens3D.create(1, size, { x: 0, y: 0 }, 1);
  nodeGrid.runAction(second);
  step(1);
  assert.eq(second.getGrid(), grid);
  assert.eq(grid.getReuseGrid(), 0);
  assert.eq(testGrids.originalVertex(grid, 1, 1), moved);
});

test("without ReuseGrid a new effect brings a new grid", () => {
  const first = cc.Waves3D.create(0.25, size, 1, 10);
  const { nodeGrid, grid } = runFor(first, 3);
  const second = cc.Waves3D.create(0.25, size, 1, 10);
  nodeGrid.runAction(second);
  step(1);
  assert.ok(second.getGrid() !== grid);
  assert.eq(nodeGrid.getGrid(), second.getGrid());
});

test("an effect on a plain node works on its own grid", () => {
  const scene = new cc.Scene();
  director.replaceScene(scene);
  step(1);
  const node = new cc.Node();
  scene.addChild(node);
  const action = cc.Ripple3D.create(0.5, size, { x: 256, y: 384 }, 300, 1, 10);
  node.runAction(action);
  step(3);
  assert.ok(action.getGrid() instanceof cc.Grid3D);
  node.runAction(cc.StopGrid.create());
  node.runAction(cc.ReuseGrid.create(3));
  step(1);
});

test("effects in sequences, reversed and cloned", () => {
  const nodeGrid = stage();
  const waves = cc.Waves3D.create(0.5, size, 1, 10);
  nodeGrid.runAction(cc.Sequence.create(waves, cc.StopGrid.create()));
  step(4);
  assert.eq(nodeGrid.getGrid().isActive(), false);
  assert.ok(waves.clone() instanceof cc.Waves3D);
  assert.ok(waves.reverse() instanceof cc.ReverseTime);
});

test("declared counts", () => {
  for (const [fn, n] of [
    [cc.GridBase.create, 1], [cc.GridBase.prototype.initWithSize, 1], [cc.Grid3D.create, 1], [cc.NodeGrid.create, 0],
    [cc.Ripple3D.create, 6], [cc.Ripple3D.prototype.initWithDuration, 6], [cc.FlipX3D.create, 1],
    [cc.FlipX3D.prototype.initWithSize, 2], [cc.Lens3D.create, 4], [cc.Twirl.prototype.initWithDuration, 5],
    [cc.Waves.create, 6], [cc.PageTurn3D.create, 2], [cc.ReuseGrid.create, 1], [cc.StopGrid.create, 0],
    [cc.GridAction.prototype.initWithDuration, 2], [cc.ShuffleTiles.prototype.placeTile, 2], [cc.SplitCols.create, 2],
    [cc.TransitionSceneOriented.create, 3], [cc.TransitionPageTurn.create, 3], [cc.TransitionEaseScene.prototype.easeActionWithAction, 1],
  ]) {
    assert.eq(fn.length, n, fn.name);
  }
  assert.ok(cc.Ripple3D.prototype.hasOwnProperty("getAmplitudeRate"), "in front of ActionInterval's");
});
