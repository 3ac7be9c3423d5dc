// Cube textures, sky boxes and billboards: their natives, and billboards
// turned to the camera of the pass that draws them.

const FACES = ["images/quad.png", "images/quad.png", "images/quad.png", "images/quad.png", "images/quad.png",
  "images/quad.png"];

test("TextureCube: six faces, null when one is missing, setTexParameters and its messages", () => {
  const cube = jsb.TextureCube.create(...FACES);
  assert.ok(cube instanceof jsb.TextureCube && cube instanceof cc.Texture2D);
  assert.ok(cube !== jsb.TextureCube.create(...FACES), "a new object each time");
  assert.eq(cube.reloadTexture(), true);
  const missing = harness.call(() => jsb.TextureCube.create(...FACES.slice(0, 5), "images/none.png"));
  assert.eq(missing.value, null);
  assert.ok(missing.logs.some((l) => l.indexOf("TextureCube") >= 0));
  assert.throws(() => jsb.TextureCube.create(...FACES.slice(0, 5)), "js_cocos2dx_3d_TextureCube_create : wrong number of arguments");
  assert.throws(() => jsb.TextureCube.create(...FACES.slice(0, 5), {}), "js_cocos2dx_3d_TextureCube_create : Error processing arguments");
  assert.eq(cube.setTexParameters(0x2601, 0x2600, 0x812f, 0x2901), undefined);
  assert.throws(() => cube.setTexParameters(1, 2, 3), "wrong number of arguments: 3, was expecting 4");
  assert.throws(() => cube.setTexParameters(1, 2, 3, NaN), "Error processing arguments");
  assert.throws(() => jsb.TextureCube.prototype.setTexParameters(1, 2, 3, 4), "Invalid Native Object");
});

test("Skybox: empty or six faces, setTexture forms and messages", () => {
  const empty = jsb.Skybox.create();
  const full = jsb.Skybox.create(...FACES);
  assert.ok(empty instanceof jsb.Skybox && full instanceof jsb.Skybox && empty instanceof cc.Node);
  assert.throws(() => jsb.Skybox.create(1, 2, 3, 4), "js_cocos2dx_3d_Skybox_create : wrong number of arguments");
  assert.throws(() => jsb.Skybox.create(...FACES.slice(0, 5), {}), "js_cocos2dx_3d_Skybox_create : wrong number of arguments");
  assert.eq(jsb.Skybox.create(...FACES.slice(0, 5), "images/none.png"), null);
  empty.setTexture(jsb.TextureCube.create(...FACES));
  empty.setTexture(null);
  assert.throws(() => empty.setTexture(1), "js_cocos2dx_3d_Skybox_setTexture : Error processing arguments");
  assert.eq([empty.init(...FACES), empty.reload()], [true, undefined]);
  // Drawn in a pass without a GL context: nothing happens.
  drawnQuads(full);
});

test("BillBoard: create forms and modes, createWithTexture, null for a missing image", () => {
  const rows = [
    [[], 0], [["images/quad.png"], 0], [[true], 1], [[false], 0],
    [["images/quad.png", { x: 0, y: 0, width: 2, height: 2 }], 0], [["images/quad.png", 2], 2],
    [["images/quad.png", { x: 0, y: 0, width: 2, height: 2 }, 1], 1],
  ];
  for (const [args, mode] of rows) {
    const board = jsb.BillBoard.create(...args);
    assert.ok(board instanceof jsb.BillBoard && board instanceof cc.Sprite, JSON.stringify(args));
    assert.eq(board.getMode(), mode, JSON.stringify(args));
  }
  assert.eq(jsb.BillBoard.create("images/none.png"), null);
  assert.throws(() => jsb.BillBoard.create({}, {}, {}, {}), "js_cocos2dx_3d_BillBoard_create : wrong number of arguments");
  const tex = cc.Director.getInstance().getTextureCache().addImage("images/quad.png");
  const a = jsb.BillBoard.createWithTexture(tex);
  assert.ok(a !== jsb.BillBoard.createWithTexture(tex));
  assert.eq([a.getMode(), jsb.BillBoard.createWithTexture(tex, 1).getMode()], [0, 1]);
  assert.eq(jsb.BillBoard.createWithTexture(null), null);
  assert.throws(() => jsb.BillBoard.createWithTexture(5), "js_cocos2dx_3d_BillBoard_createWithTexture : Error processing arguments");
  assert.throws(() => jsb.BillBoard.createWithTexture(), "js_cocos2dx_3d_BillBoard_createWithTexture : wrong number of arguments");
  a.setMode(1);
  assert.eq(a.getMode(), 1);
});

function unit(v) {
  const l = Math.hypot(v[0], v[1], v[2]);
  return v.map((x) => x / l);
}

test("a billboard faces the camera whatever its own rotation: its position (0) or its plane (1)", () => {
  const camera = cc.Camera.createPerspective(60, 1, 1, 1000);
  camera.setCameraFlag(2);
  camera.setPosition3D({ x: 0, y: 0, z: 10 });
  const boards = [0, 1].map((mode) => {
    const b = jsb.BillBoard.create("images/quad.png", mode);
    b.setPosition3D({ x: 5, y: 0, z: 0 });
    b.setRotation3D({ x: 40, y: 70, z: 0 });
    b.setScale(2);
    b.setCameraMask(2);
    return b;
  });
  drawnQuads(camera, boards[0], boards[1]);
  const [point, plane] = boards.map((b) => testModels.billboard(b));
  assert.near(unit(point.slice(8, 11)), unit([-5, 0, 10]), 1e-4);
  assert.near(unit(plane.slice(8, 11)), [0, 0, 1], 1e-4);
  assert.near(unit(plane.slice(4, 7)), [0, 1, 0], 1e-4);
  // Scale kept; the anchor (the middle) stays at the node's position.
  assert.near(Math.hypot(...plane.slice(0, 3)), 2, 1e-4);
  const mid = [plane[0] * 2 + plane[4] * 2 + plane[12], plane[1] * 2 + plane[5] * 2 + plane[13], plane[2] * 2 + plane[6] * 2 + plane[14]];
  assert.near(mid, [5, 0, 0], 1e-4);
  // The next frame, after the camera moved, faces it again.
  camera.setPosition3D({ x: 5, y: 10, z: 0 });
  harness.step();
  assert.near(unit(testModels.billboard(boards[0]).slice(8, 11)), [0, 1, 0], 1e-4);
});
