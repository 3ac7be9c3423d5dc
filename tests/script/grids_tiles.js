// Tiled grid effects: the tables and tile positions at chosen times (frames
// of 0.25 s; the first frame of an action is at time 0). Grids cover the
// 1024 x 768 window; a 4 x 2 grid has tiles of 256 x 384.

const DT = 0.25;
const step = (frames) => harness.step(frames, DT);
const director = cc.Director.getInstance();
const size = { width: 4, height: 2 };
const PI = Math.PI;

function runFor(action, frames) {
  const scene = new cc.Scene();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  step(1);
  const nodeGrid = cc.NodeGrid.create();
  scene.addChild(nodeGrid);
  nodeGrid.runAction(action);
  step(frames);
  return { nodeGrid, grid: action.getGrid() };
}

const whole = (x, y) => ({
  bl: { x: 256 * x, y: 384 * y, z: 0 }, br: { x: 256 * (x + 1), y: 384 * y, z: 0 },
  tl: { x: 256 * x, y: 384 * (y + 1), z: 0 }, tr: { x: 256 * (x + 1), y: 384 * (y + 1), z: 0 },
});
const off = { bl: { x: 0, y: 0, z: 0 }, br: { x: 0, y: 0, z: 0 }, tl: { x: 0, y: 0, z: 0 }, tr: { x: 0, y: 0, z: 0 } };
const corners = ["bl", "br", "tl", "tr"];

// --- tables ---------------------------------------------------------------------------

for (const [call, message] of [
  [() => cc.TurnOffTiles.create(2), "js_cocos2dx_TurnOffTiles_create : wrong number of arguments"],
  [() => cc.TurnOffTiles.create(NaN, size), "js_cocos2dx_TurnOffTiles_create : wrong number of arguments"],
  [() => cc.ShuffleTiles.create(2, size, 25).shuffle([1, 2], 2), "js_cocos2dx_ShuffleTiles_shuffle : Error processing arguments"],
  [() => cc.ShuffleTiles.create(2, size, 25).shuffle([1, 2]), "js_cocos2dx_ShuffleTiles_shuffle : wrong number of arguments: 1, was expecting 2"],
  [() => cc.ShuffleTiles.create(2, size, 25).placeTile({ x: 1, y: 2 }, {}), "js_cocos2dx_ShuffleTiles_placeTile : Error processing arguments"],
  [() => cc.TurnOffTiles.create(2, size).shuffle([], 1), "js_cocos2dx_TurnOffTiles_shuffle : Error processing arguments"],
  [() => cc.FadeOutTRTiles.create(1, size).turnOffTile({ x: 1 }), "js_cocos2dx_FadeOutTRTiles_turnOffTile : Error processing arguments"],
  [() => cc.SplitRows.create(1), "js_cocos2dx_SplitRows_create : wrong number of arguments"],
  [() => cc.ShakyTiles3D.create(1, size, NaN, true), "js_cocos2dx_ShakyTiles3D_create : Error processing arguments"],
  [() => cc.JumpTiles3D.create(1, size, 1, 1).setAmplitude(NaN), "js_cocos2dx_JumpTiles3D_setAmplitude : Error processing arguments"],
]) {
  test(`refused: ${message}`, () => assert.throws(call, message));
}

test("TurnOffTiles.create takes two or three arguments; the first failure ends the form", () => {
  assert.ok(cc.TurnOffTiles.create(2, size) instanceof cc.TurnOffTiles);
  assert.ok(cc.TurnOffTiles.create(2, size, 25) instanceof cc.TurnOffTiles);
  let read = false;
  const sized = { get width() { read = true; return 4; }, height: 2 };
  assert.throws(() => cc.TurnOffTiles.create(NaN, sized, 1), "js_cocos2dx_TurnOffTiles_create : wrong number of arguments");
  assert.eq(read, false);
  assert.eq(cc.TurnOffTiles.create.length, 2);
});

test("the fade-out kinds inherit the fade natives and construct", () => {
  assert.ok(new cc.FadeOutUpTiles() instanceof cc.FadeOutTRTiles);
  assert.eq(cc.FadeOutUpTiles.prototype.turnOnTile, cc.FadeOutTRTiles.prototype.turnOnTile);
  assert.ok(cc.FadeOutDownTiles.create(1, size) instanceof cc.FadeOutUpTiles);
  assert.ok(cc.FadeOutBLTiles.create(1, size) instanceof cc.FadeOutTRTiles);
  const f = new cc.FadeOutBLTiles();
  assert.eq(f.initWithDuration(1, size), true, "the inherited GridAction initWithDuration");
});

test("testFunc answers per kind, also for NaN sizes", () => {
  const tr = cc.FadeOutTRTiles.create(1, size);
  assert.eq(tr.testFunc({ width: 3, height: 3 }, 0.5), Math.pow(6 / 3, 6));
  assert.eq(tr.testFunc({ width: 3, height: 4 }, 0), 1);
  assert.ok(Number.isNaN(tr.testFunc({ x: 3, y: 4 }, 0.5)));
  const up = cc.FadeOutUpTiles.create(1, size);
  assert.eq(up.testFunc({ width: 0, height: 1 }, 0.25), Math.pow(1 / 0.5, 6));
  const down = cc.FadeOutDownTiles.create(1, size);
  assert.eq(down.testFunc({ width: 0, height: 1 }, 0.5), 1);
  const bl = cc.FadeOutBLTiles.create(1, size);
  assert.eq(bl.testFunc({ width: 0, height: 0 }, 0.5), 1);
});

test("tile operations before a grid exists do nothing", () => {
  const tiles = cc.ShuffleTiles.create(2, size, 25);
  assert.eq(tiles.getDelta({ width: 3, height: 4 }), { width: 0, height: 0 });
  const fade = cc.FadeOutTRTiles.create(1, size);
  fade.turnOnTile({ x: 1, y: 1 });
  fade.turnOffTile({ x: 1, y: 1 });
  fade.transformTile({ x: 1, y: 1 }, 0.5);
  const turn = cc.TurnOffTiles.create(1, size);
  turn.turnOnTile({ x: 0, y: 0 });
  turn.turnOffTile({ x: 99, y: -4 });
});

test("accessors", () => {
  const jump = cc.JumpTiles3D.create(1, size, 2, 30);
  jump.setAmplitudeRate(0.5);
  assert.eq(jump.getAmplitudeRate(), 0.5);
  assert.eq(jump.getAmplitude(), 30);
  const waves = new cc.WavesTiles3D();
  assert.eq(waves.initWithDuration(1, size, 2, 8), true);
  waves.setAmplitude(4);
  assert.eq(waves.getAmplitude(), 4);
  assert.eq(new cc.SplitCols().initWithDuration(1, 3.7), true);
});

// --- tiles at chosen times --------------------------------------------------------------------

const tileCases = [
  ["WavesTiles3D lifts whole tiles", () => cc.WavesTiles3D.create(1, size, 1, 10), 2, (g) => {
    const t = testGrids.tile(g, 1, 1);
    const z = 10 * Math.sin(0.25 * PI * 2 + (384 + 256) * 0.01);
    for (const c of corners) assert.near(t[c].z, z, 1e-3);
    assert.eq(t.bl.x, 256);
  }],
  ["JumpTiles3D moves even tiles up and odd ones down", () => cc.JumpTiles3D.create(1, size, 1, 10), 2, (g) => {
    assert.near(testGrids.tile(g, 0, 0).bl.z, 10, 1e-3);
    assert.near(testGrids.tile(g, 1, 0).bl.z, -10, 1e-3);
  }],
  ["ShakyTiles3D moves whole tiles within the range", () => cc.ShakyTiles3D.create(1, size, 4, false), 2, (g) => {
    const t = testGrids.tile(g, 2, 1), o = whole(2, 1);
    const dx = t.bl.x - o.bl.x;
    assert.ok(Math.abs(dx) <= 4);
    for (const c of corners) assert.eq(t[c].x - o[c].x, dx);
  }],
  ["ShatteredTiles3D shatters once", () => cc.ShatteredTiles3D.create(1, size, 4, true), 2, (g) => {
    const first = testGrids.tile(g, 0, 0);
    step(1);
    assert.eq(testGrids.tile(g, 0, 0), first);
  }],
  ["FadeOutTRTiles: far tiles whole, near tiles shrunk, the first gone", () => cc.FadeOutTRTiles.create(1, size), 3, (g) => {
    // t = 0.5: n = 3; tile (3,1): (4/3)^6 > 1 whole; (1,1): (2/3)^6 shrunk; (0,0): 0 off.
    assert.eq(testGrids.tile(g, 3, 1), whole(3, 1));
    assert.eq(testGrids.tile(g, 0, 0), off);
    const d = Math.pow(2 / 3, 6);
    assert.near(testGrids.tile(g, 1, 1).bl.x, 256 + 128 * (1 - d), 1e-2);
  }],
  ["FadeOutUpTiles shrinks rows in height only", () => cc.FadeOutUpTiles.create(1, size), 3, (g) => {
    // t = 0.5: n = 1; row 1: 1 whole? (1/1)^6 = 1 whole; row 0 off.
    assert.eq(testGrids.tile(g, 2, 1), whole(2, 1));
    assert.eq(testGrids.tile(g, 2, 0), off);
  }],
  ["TurnOffTiles turns half the tiles off at half time", () => cc.TurnOffTiles.create(1, size, 7), 3, (g) => {
    let offCount = 0;
    for (let x = 0; x < 4; x++) for (let y = 0; y < 2; y++) {
      const t = testGrids.tile(g, x, y);
      if (t.tr.x === 0 && t.tr.y === 0) offCount++;
      else assert.eq(t, whole(x, y));
    }
    assert.eq(offCount, 4);
  }],
  ["ShuffleTiles moves every tile by its delta", () => cc.ShuffleTiles.create(1, size, 3), 3, (g) => {
    let moved = 0;
    for (let x = 0; x < 4; x++) for (let y = 0; y < 2; y++) {
      const t = testGrids.tile(g, x, y);
      if (t.bl.x !== 256 * x || t.bl.y !== 384 * y) moved++;
      assert.eq(t.bl.x % 128, 0, "half-way to a tile position");
    }
    assert.ok(moved > 0);
  }],
  ["SplitRows slides alternate rows apart", () => cc.SplitRows.create(1, 2), 3, (g) => {
    assert.eq(g.getGridSize(), { width: 1, height: 2 });
    assert.near(testGrids.tile(g, 0, 0).bl.x, 512, 1e-3);
    assert.near(testGrids.tile(g, 0, 1).bl.x, -512, 1e-3);
  }],
  ["SplitCols slides alternate columns apart", () => cc.SplitCols.create(1, 2), 3, (g) => {
    assert.eq(g.getGridSize(), { width: 2, height: 1 });
    assert.near(testGrids.tile(g, 0, 0).bl.y, 384, 1e-3);
    assert.near(testGrids.tile(g, 1, 0).bl.y, -384, 1e-3);
  }],
];
for (const [name, make, frames, check] of tileCases) {
  test(name, () => {
    const { grid } = runFor(make(), frames);
    assert.ok(grid instanceof cc.TiledGrid3D);
    check(grid);
  });
}

test("ShuffleTiles: getDelta matches where the tile goes; the same seed, the same shuffle", () => {
  const a = cc.ShuffleTiles.create(1, size, 11);
  const { grid } = runFor(a, 5);
  for (let x = 0; x < 4; x++) for (let y = 0; y < 2; y++) {
    const d = a.getDelta({ width: x, height: y });
    assert.eq(testGrids.tile(grid, x, y).bl, { x: 256 * (x + d.width), y: 384 * (y + d.height), z: 0 });
  }
  const b = cc.ShuffleTiles.create(1, size, 11);
  runFor(b, 1);
  assert.eq(b.getDelta({ width: 1, height: 1 }), a.getDelta({ width: 1, height: 1 }));
});

test("a tiled effect does not reuse a Grid3D", () => {
  const waves = cc.Waves3D.create(0.25, size, 1, 1);
  const { nodeGrid, grid } = runFor(waves, 2);
  nodeGrid.runAction(cc.ReuseGrid.create(1));
  step(1);
  const tiles = cc.WavesTiles3D.create(1, size, 1, 1);
  nodeGrid.runAction(tiles);
  step(2);
  assert.ok(tiles.getGrid() instanceof cc.TiledGrid3D);
  assert.ok(tiles.getGrid() !== grid);
});
