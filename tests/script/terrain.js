// Height-map terrain: the description readers and create, heights from the
// image, interpolation, normals, ray hits, levels of detail and seams.

// Runs `scene` as the director's scene (replacing the one running) and draws a frame.
function show(scene, frames) {
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(frames === undefined ? 1 : frames);
}

// A 5 x 5 map whose pixel (i, j) is 10 i + 20 j: with mapHeight 255 the
// heights are those numbers; mapScale 2 puts vertex (i, j) at x = 2 (i - 2),
// z = 2 (j - 2).
images3d.png("terrain_ramp.png", 5, 5, (x, y) => [10 * x + 20 * y, 0, 0, 255]);
images3d.png("terrain_tiny.png", 1, 4, () => [0, 0, 0, 255]);
images3d.png("terrain_detail.png", 2, 2, () => [0, 128, 0, 255]);
images3d.png("terrain_flat.png", 9, 9, () => [0, 0, 0, 255]);
images3d.png("terrain_bumps.png", 9, 9, (x, y) => [(x * 37 + y * 91) % 200, 0, 0, 255]);
images3d.png("terrain_wide.png", 260, 260, () => [0, 0, 0, 255]);
harness.writeFile("terrain_bad.png", "not an image");

function description(extra) {
  return Object.assign({ heightMap: "terrain_ramp.png", alphaMap: "", chunkSize: { width: 2, height: 2 },
                         mapHeight: 255, mapScale: 2, detailMap: [] }, extra || {});
}
const ramp = (i, j) => 10 * i + 20 * j;

test("create: heights from the image, row by row; min, max and size", () => {
  const t = jsb.Terrain.create(description());
  assert.ok(t instanceof jsb.Terrain);
  const expected = [];
  for (let j = 0; j < 5; j++) for (let i = 0; i < 5; i++) expected.push(ramp(i, j));
  assert.near(t.getHeightData(), expected, 1e-4);
  assert.near([t.getImageHeight(3, 1), t.getImageHeight(0, 4), t.getImageHeight(9, 9)], [50, 80, 0], 1e-4);
  assert.near([t.getMinHeight(), t.getMaxHeight()], [0, 120], 1e-4);
  assert.eq(t.getTerrainSize(), { width: 5, height: 5 });
});

test("world positions: terrain space, bilinear heights, 0 outside", () => {
  const t = jsb.Terrain.create(description());
  assert.near([t.convertToTerrainSpace({ x: 0, y: 0 }).x, t.convertToTerrainSpace({ x: -4, y: 4 }).y], [2, 4], 1e-5);
  for (const [x, z, h] of [[0, 0, 60], [1, 0, 65], [1, 1, 75], [-4, -4, 0], [4, 4, 120], [3, -1, 10 * 3.5 + 20 * 1.5]]) {
    assert.near(t.getHeight(x, z), h, 1e-3, `at ${x}, ${z}`);
    assert.near(t.getHeight({ x: x, y: z }), h, 1e-3);
  }
  assert.eq([t.getHeight(4.5, 0), t.getHeight(0, -100)], [0, 0]);
  t.setPosition3D({ x: 10, y: 5, z: 0 });
  assert.near(t.getHeight(10, 0), 65, 1e-3, "a moved terrain");
});

test("heights follow every move of the terrain's ancestors", () => {
  // Local (1, 0) has height 65 (local (-9, 0) lies outside the map); each
  // step is queried right after the last, so a kept transform must notice.
  const t = jsb.Terrain.create(description());
  const grand = new cc.Node(), parent = new cc.Node(), other = new cc.Node();
  grand.addChild(parent);
  parent.addChild(t);
  const steps = [
    ["parent moved", () => parent.setPosition3D({ x: 10, y: 5, z: 0 }), [11, 0], 70],
    ["grandparent moved", () => grand.setPosition3D({ x: -10, y: 0, z: 4 }), [1, 4], 70],
    ["grandparent scaled", () => grand.setScale(2), [12, 4], 140],
    ["moved to another parent", () => { t.removeFromParent(); other.addChild(t); }, [1, 0], 65],
    ["placed by normalized position", () => { other.setContentSize(20, 0); t.setNormalizedPosition({ x: 0.5, y: 0 }); }, [11, 0], 65],
    ["the parent's size changed", () => other.setContentSize(40, 0), [21, 0], 65],
    ["... and the old place is empty", () => {}, [11, 0], 0],
  ];
  assert.near(t.getHeight(1, 0), 65, 1e-3);
  for (const [what, move, [x, z], h] of steps) {
    move();
    assert.near(t.getHeight(x, z), h, 1e-3, what);
  }
});

test("heights in a hot loop: whole and fractional numbers alike, a move seen at once", () => {
  const t = jsb.Terrain.create(description());
  const parent = new cc.Node();
  parent.addChild(t);
  const points = [[0, 0, 60], [1, 0, 65], [1, 1, 75], [3, -1, 65], [0.5, 0, 62.5], [-4.5, 0, 0]];
  let bad = null;
  for (let k = 0; k < 3000 && !bad; k++) {
    if (k === 2000) parent.setPosition3D({ x: 10, y: 0, z: 0 });
    const [x, z, h] = points[k % points.length];
    const got = t.getHeight(k < 2000 ? x : x + 10, z);
    if (Math.abs(got - h) > 1e-3) bad = [k, x, z, got, h];
  }
  assert.eq(bad, null);
});

test("normals from the neighbours' heights", () => {
  const t = jsb.Terrain.create(description());
  const n = t.getNormal(2, 2);
  const len = Math.hypot(5, 1, 10);
  assert.near([n.x, n.y, n.z], [-5 / len, 1 / len, -10 / len], 1e-5);
  const corner = t.getNormal(0, 0);
  assert.near(Math.hypot(corner.x, corner.y, corner.z), 1, 1e-5);
});

test("ray hits within 1% of the map scale; a miss gives false and (0, 0, 0)", () => {
  const t = jsb.Terrain.create(description());
  const down = (x, z) => ({ origin: { x: x, y: 500, z: z }, direction: { x: 0, y: -1, z: 0 } });
  for (const [x, z] of [[0, 0], [1, 1], [-3, 2.5]]) {
    const p = t.getIntersectionPoint(down(x, z));
    assert.near([p.x, p.y, p.z], [x, t.getHeight(x, z), z], 0.02, `at ${x}, ${z}`);
  }
  // Down the slope from above its low side: it meets the surface at x = -5 / 3.
  const slanted = t.getIntersectionPoint({ origin: { x: -10, y: 60, z: 0 }, direction: { x: 1, y: -1, z: 0 } });
  assert.near(slanted.x, -5 / 3, 0.02);
  assert.near(slanted.y, t.getHeight(slanted.x, slanted.z), 0.02, "on the surface");
  assert.ok(slanted.x < 0, "the first hit along the ray");
  assert.eq(t.getIntersectionPoint(down(0, 0), { x: 0, y: 0, z: 0 }), true);
  const up = { origin: { x: 0, y: 500, z: 0 }, direction: { x: 0, y: 1, z: 0 } };
  assert.eq([t.getIntersectionPoint(up, { x: 0, y: 0, z: 0 }), t.getIntersectionPoint(up)], [false, { x: 0, y: 0, z: 0 }]);
});

test("resetHeightMap reloads the heights", () => {
  const t = jsb.Terrain.create(description());
  t.resetHeightMap("terrain_flat.png");
  assert.eq([t.getTerrainSize(), t.getMaxHeight()], [{ width: 9, height: 9 }, 0]);
  assert.ok(harness.logs(() => t.resetHeightMap("terrain_none.png")).length > 0);
  assert.eq(t.getTerrainSize(), { width: 9, height: 9 }, "a failed reload keeps the terrain");
});

for (const [why, extra, line] of [
  ["a missing height map", { heightMap: "terrain_none.png" }],
  ["a bad image", { heightMap: "terrain_bad.png" }],
  ["a map under 2 x 2", { heightMap: "terrain_tiny.png" }],
  ["no map height (NaN)", { mapHeight: undefined }],
  ["an infinite map scale", { mapScale: Infinity }],
  ["a chunk size under 1", { chunkSize: { width: 0, height: 4 } }],
  ["a chunk size past the int range", { chunkSize: { width: 1e30, height: 4 } }],
  ["a chunk height of 2^31", { chunkSize: { width: 4, height: 2 ** 31 } }],
  ["a missing detail map", { detailMap: [{ file: "terrain_none.png", size: 4 }] }],
  ["more chunks than the limit (259 x 259 of 1 x 1)", { heightMap: "terrain_wide.png", chunkSize: { width: 1, height: 1 } },
   /make 67081 chunks \(at most 65536\)/],
]) {
  test(`create gives null and a log line: ${why}`, () => {
    let t;
    const logs = harness.logs(() => { t = jsb.Terrain.create(description(extra)); });
    assert.eq(t, null);
    assert.ok(logs.some((l) => l.includes("Terrain") && (!line || line.test(l))), logs.join("\n"));
  });
}

test("create: argument counts, descriptions and crack-fix types", () => {
  assert.throws(() => jsb.Terrain.create(), "wrong number of arguments");
  assert.throws(() => jsb.Terrain.create(description(), 1, 2), "wrong number of arguments");
  assert.throws(() => jsb.Terrain.create(5), "Error processing arguments");
  assert.throws(() => jsb.Terrain.create(description({ alphaMap: undefined })), "Error processing arguments");
  assert.throws(() => jsb.Terrain.create(description({ chunkSize: 4 })), "Error processing arguments");
  assert.throws(() => jsb.Terrain.create(description(), NaN), "Error processing arguments");
  const five = [1, 2, 3, 4, 5].map(() => ({ file: "terrain_detail.png", size: 1 }));
  assert.throws(() => jsb.Terrain.create(description({ detailMap: five })), "Error processing arguments");
  // A detail map without a file: raised once, by the innermost reader, with every reader's log line.
  const r = harness.call(() => jsb.Terrain.create(description({ detailMap: [{ size: 3 }] })));
  assert.eq([r.status, r.message], ["threw", "Error processing arguments"]);
  for (const name of ["jsval_to_DetailMap", "jsval_to_TerrainData", "js_cocos2dx_Terrain_create"])
    assert.ok(r.logs.some((l) => l.includes(name)), name);
  assert.ok(jsb.Terrain.create(description({ detailMap: [{ file: "terrain_detail.png", size: 3 }] }), 0) instanceof jsb.Terrain);
  assert.eq(jsb.Terrain.create(description(), 7), null, "an unknown crack-fix type");
});

test("getHeightData and getHeight: forms and messages", () => {
  assert.throws(() => jsb.Terrain.prototype.getHeightData.call({}, 1), "wrong number of arguments");
  assert.throws(() => jsb.Terrain.prototype.getHeightData.call({}), "js_cocos2dx_Terrain_getHeightData : Invalid Native Object");
  const t = jsb.Terrain.create(description());
  assert.near([t.getHeight({ x: 0, y: 0 }, null), t.getHeight(0, 0, null)], [60, 60], 1e-3);
  assert.throws(() => t.getHeight(3, 4, {}), "Invalid Native Object");
  assert.throws(() => t.getHeight({ x: 1, y: 1 }, {}), "Invalid Native Object");
  for (const args of [[NaN, 1], [], [1, 2, 3, 4], [1, 2, 3], ["a"]])
    assert.throws(() => t.getHeight(...args), "js_cocos2dx_3d_Terrain_getHeight : wrong number of arguments", String(args));
  assert.throws(() => t.getIntersectionPoint(5), "js_cocos2dx_3d_Terrain_getIntersectionPoint : wrong number of arguments");
  assert.throws(() => t.setDetailMap(0, { file: "terrain_detail.png", size: 1 }),
                "js_cocos2dx_3d_Terrain_setDetailMap : Error processing arguments");
  assert.throws(() => t.setAlphaMap(5), "js_cocos2dx_3d_Terrain_setAlphaMap : Error processing arguments");
  t.setAlphaMap(null);
  t.setLightDir({ x: 0, y: -1, z: 0 });
  t.setLightMap("terrain_detail.png");
  t.setDrawWire(true);
  t.setSkirtHeightRatio(2);
  t.setMaxDetailMapAmount(2);
  assert.eq([t.initTextures(), t.initProperties()], [true, true]);
});

test("a constructed terrain is initialised by initWithTerrainData", () => {
  const t = new jsb.Terrain();
  assert.eq([t.getHeightData(), t.getHeight(0, 0), t.getIntersectionPoint({ origin: { x: 0, y: 1, z: 0 },
    direction: { x: 0, y: -1, z: 0 } })], [[], 0, { x: 0, y: 0, z: 0 }]);
  assert.eq(t.initWithTerrainData(description(), 1), true);
  assert.near(t.getHeight(0, 0), 60, 1e-3);
  assert.throws(() => t.initWithTerrainData(description()),
                "js_cocos2dx_3d_Terrain_initWithTerrainData : wrong number of arguments: 1, was expecting 2");
  assert.throws(() => t.initWithTerrainData(5, 1), "Error processing arguments");
  assert.eq(harness.call(() => t.initWithTerrainData(description({ heightMap: "terrain_none.png" }), 1)).value, false);
  assert.eq(t.initHeightMap("terrain_flat.png"), true);
  assert.eq(t.getTerrainSize(), { width: 9, height: 9 });
});

// A 9 x 9 map in chunks of 2 x 2 quads: 4 x 4 chunks, mapScale 10 (80 units across).
function bumps(type) {
  return jsb.Terrain.create(description({ heightMap: "terrain_bumps.png", mapScale: 10, mapHeight: 50 }), type);
}

test("levels of detail by camera distance against the LOD distances", () => {
  const t = bumps(1);
  assert.eq(testTerrain.chunks(t), [4, 4]);
  t.setLODDistance(20, 40, 60);
  // Chunk centres are at x, z = -30, -10, 10, 30.
  testTerrain.updateLOD(t, { x: -30, y: 25, z: -30 });
  const lods = testTerrain.lods(t);
  assert.eq(lods[0], 0, "the chunk under the camera");
  assert.eq(lods[1], 1, "20 units away");
  assert.eq(lods[15], 3, "the far corner");
  testTerrain.updateLOD(t, { x: 1000, y: 0, z: 0 });
  assert.eq(testTerrain.lods(t), new Array(16).fill(3));
});

test("seams: stitching closes them, skirts hang below them", () => {
  for (const type of [1, 0]) {
    const t = bumps(type);
    t.setLODDistance(15, 30, 45);
    const scene = new cc.Scene();
    const camera = cc.Camera.createPerspective(60, 1, 0.1, 1000);
    camera.setCameraFlag(2);
    camera.setPosition3D({ x: -30, y: 20, z: 30 });
    camera.lookAt({ x: 0, y: 0, z: 0 });
    t.setCameraMask(2);
    t.setIsEnableFrustumCull(false);
    scene.addChild(camera);
    scene.addChild(t);
    show(scene, 2);
    const lods = testTerrain.lods(t);
    assert.ok(new Set(lods).size > 1, "chunks of different levels: " + lods);
    assert.eq(testTerrain.drawnChunks(t), 16);
    if (type === 1) {
      assert.near(testTerrain.seamGap(t), 0, 1e-4, "stitched");
      assert.eq(testTerrain.skirtVertices(t), 0);
    } else {
      assert.ok(testTerrain.seamGap(t) > 0, "the levels differ at the seams");
      assert.ok(testTerrain.skirtVertices(t) > 0, "skirts");
    }
    show(new cc.Scene());
  }
});

test("frustum culling leaves out the chunks behind the camera", () => {
  const t = bumps(1);
  const scene = new cc.Scene();
  const camera = cc.Camera.createPerspective(30, 1, 0.1, 1000);
  camera.setCameraFlag(2);
  camera.setPosition3D({ x: -60, y: 40, z: -60 });
  camera.lookAt({ x: -30, y: 0, z: -30 });
  t.setCameraMask(2);
  scene.addChild(camera);
  scene.addChild(t);
  show(scene, 1);
  const culled = testTerrain.drawnChunks(t);
  t.setIsEnableFrustumCull(false);
  harness.step(1);
  const all = testTerrain.drawnChunks(t);
  show(new cc.Scene());
  assert.eq(all, 16);
  assert.ok(culled > 0 && culled < 16, "culled to " + culled);
});
