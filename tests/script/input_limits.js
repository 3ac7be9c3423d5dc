// Small inputs that would ask for work or memory out of proportion meet a
// stated limit and one log line naming it; inputs just inside the limits
// still load.

// A 5.12 x 5.12 plane (two triangles), and a 20 x 20 one.
harness.writeFile("lim_small.obj", "v 0 0 0\nv 0 0 5.12\nv 5.12 0 5.12\nv 5.12 0 0\nf 1 2 3\nf 1 3 4\n");
harness.writeFile("lim_plane.obj", "v -10 0 -10\nv -10 0 10\nv 10 0 10\nv 10 0 -10\nf 1 2 3\nf 1 3 4\n");
// Cells of 0.01 in tiles of 8: 4,096 tiles whose borders hold most of their cells.
harness.writeFile("lim_fine.json", JSON.stringify({ cellSize: 0.01, cellHeight: 0.01, tileSize: 8 }));
// A border of 603 cells around each of 81 tiles.
harness.writeFile("lim_wide.json", JSON.stringify({ cellSize: 0.05, agentRadius: 30 }));
harness.writeFile("lim_coarse.json", JSON.stringify({ cellSize: 0.05, cellHeight: 0.05, tileSize: 64 }));

// A checkerboard of side x side pixels (every other one opaque): a PNG of
// one bit a pixel whose palette's first entry is transparent.
function checkerboard(path, side) {
  const raw = [];
  const stride = side / 8;
  for (let y = 0; y < side; y++) {
    raw.push(0);
    const byte = y % 2 ? 0xaa : 0x55;
    for (let x = 0; x < stride; x++) raw.push(byte);
  }
  const z = [0x78, 0x01];
  for (let at = 0; at < raw.length; at += 65535) {
    const block = raw.slice(at, at + 65535);
    const last = at + 65535 >= raw.length ? 1 : 0;
    z.push(last, block.length & 255, block.length >>> 8, ~block.length & 255, (~block.length >>> 8) & 255);
    for (const b of block) z.push(b);
  }
  let a = 1, b = 0;
  for (const v of raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  const bytes = [137, 80, 78, 71, 13, 10, 26, 10].concat(
    images3d.chunk("IHDR", images3d.u32(side).concat(images3d.u32(side), [1, 3, 0, 0, 0])),
    images3d.chunk("PLTE", [0, 0, 0, 255, 255, 255]), images3d.chunk("tRNS", [0, 255]),
    images3d.chunk("IDAT", z.concat(images3d.u32(((b << 16) | a) >>> 0))), images3d.chunk("IEND", []));
  harness.writeBytes(path, bytes);
}
checkerboard("lim_checker.png", 2048);

// An 8 x 8 grey progressive JPEG of `scans` DC scans (each one block of
// difference 0), every one after the first a repeat.
function repeatedScans(path, scans) {
  const bytes = [0xff, 0xd8, 0xff, 0xdb, 0, 67, 0].concat(Array(64).fill(1));
  bytes.push(0xff, 0xc2, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0);
  bytes.push(0xff, 0xc4, 0, 20, 0, 1, ...Array(15).fill(0), 0);
  for (let i = 0; i < scans; i++) bytes.push(0xff, 0xda, 0, 8, 1, 1, 0, 0, 0, 0, 0x7f);
  bytes.push(0xff, 0xd9);
  harness.writeBytes(path, bytes);
}
repeatedScans("lim_scans_100.jpg", 100);
repeatedScans("lim_scans_101.jpg", 101);
emptyRefinements("lim_refinements.jpg", 24);  // (declared below, by the cases that take time)
emptyRefinements("lim_refinements_25.jpg", 25);

// One face of `corners` corners: a star (concave) in the z = 0 plane.
function bigFace(path, corners) {
  const lines = [];
  for (let i = 0; i < corners; i++) {
    const a = (2 * Math.PI * i) / corners, r = i % 2 ? 4 : 10;
    lines.push(`v ${r * Math.cos(a)} ${r * Math.sin(a)} 0`);
  }
  lines.push("f " + Array.from({ length: corners }, (_, i) => i + 1).join(" "));
  harness.writeFile(path, lines.join("\n") + "\n");
}
bigFace("lim_face_254.obj", 254);
bigFace("lim_face_256.obj", 256);
bigFace("lim_face_1000.obj", 1000);

const nav = (obj, settings) => () => jsb.NavMesh.create(obj, settings);
const image = (path) => () => cc.Director.getInstance().getTextureCache().addImage(path);
const isA = (Class) => (v) => v instanceof Class;
const isNull = (v) => v === null;
const NAV_LIMIT = /^NavMesh: the geometry "lim_(small|plane)\.obj" with these settings needs more than 33554432 cells rasterised \(tiles with their borders, and the triangles' cover\); refused$/;

// [case, call, check of the result, the one log line (null: none)]
const CASES = [
  ["a nav mesh of 4,096 tiles of 8 cells of 0.01", nav("lim_small.obj", "lim_fine.json"), isNull, NAV_LIMIT],
  ["a nav mesh whose agent's radius is 600 cells", nav("lim_plane.obj", "lim_wide.json"), isNull, NAV_LIMIT],
  ["a nav mesh of 49 tiles of 64 cells of 0.05 builds", nav("lim_plane.obj", "lim_coarse.json"), isA(jsb.NavMesh), null],
  ["a 2048 x 2048 checkerboard polygon stops at the corner limit",
   () => jsb.AutoPolygon.generatePolygon("lim_checker.png"), (p) => p.getVertCount() === 0,
   /^AutoPolygon: "lim_checker\.png": the outlines have more than 4194304 corners; the rest is left out$/],
  ["a progressive JPEG of 100 scans loads", image("lim_scans_100.jpg"), isA(cc.Texture2D), null],
  ["a progressive JPEG of 101 scans", image("lim_scans_101.jpg"), isNull,
   /^Image: "[^"]*\/lim_scans_101\.jpg" is a JPEG of more than 100 scans; refused$/],
  ["an 8192 x 8192 progressive JPEG of 25 scans", image("lim_refinements_25.jpg"), isNull,
   /^Image: "[^"]*\/lim_refinements_25\.jpg" is a JPEG of 8192 x 8192 pixels with more than 24 scans; refused$/],
  ["an OBJ face of 254 corners (concave) loads", () => jsb.Sprite3D.create("lim_face_254.obj"), isA(jsb.Sprite3D), null],
  ...[256, 1000].map((n) => [`an OBJ face of ${n} corners`, () => jsb.Sprite3D.create(`lim_face_${n}.obj`), isNull,
    new RegExp(`^Sprite3D: cannot load "lim_face_${n}\\.obj": has a face of more than 255 corners$`)]),
];

loggedCases(CASES);

test("a concave OBJ face is cut into as many triangles as it has corners less two", () => {
  assert.eq(jsb.Sprite3D.create("lim_face_254.obj").getMesh().getIndexCount(), 252 * 3);
});

test("addImageAsync of a JPEG past the scan limit calls back with null after one log line", () => {
  const calls = [];
  const logs = harness.logs(() => {
    cc.Director.getInstance().getTextureCache().addImageAsync("lim_scans_101.jpg", (t) => calls.push(t));
    stepUntil(() => calls.length > 0);
  });
  assert.eq(calls, [null]);
  assert.eq(logs, ['Image: "' + cc.FileUtils.getInstance().fullPathForFilename("lim_scans_101.jpg") + '" is a JPEG of more than 100 scans; refused']);
});

// An 8192 x 8192 grey progressive JPEG of `scans` AC refinement scans, each
// coding the million blocks as 64 runs of 16,384 empty ones: with 24 scans
// (the most so large a picture may have) seconds of decoding, refused at the
// end (the refinements follow no first scan); with 25 refused at once.
function emptyRefinements(path, scans) {
  const bytes = [0xff, 0xd8, 0xff, 0xdb, 0, 67, 0].concat(Array(64).fill(1));
  bytes.push(0xff, 0xc2, 0, 11, 8, 0x20, 0, 0x20, 0, 1, 1, 0x11, 0);
  bytes.push(0xff, 0xc4, 0, 20, 0x10, 1, ...Array(15).fill(0), 0xe0);
  for (let i = 0; i < scans; i++) bytes.push(0xff, 0xda, 0, 8, 1, 1, 0, 1, 63, 0x10, ...Array(120).fill(0));
  bytes.push(0xff, 0xd9);
  harness.writeBytes(path, bytes);
}


test("waitForQuit while the worker decodes a long JPEG: the load calls back with null", () => {
  const mine = new cc.TextureCache();
  const calls = [];
  const logs = harness.logs(() => {
    mine.addImageAsync("lim_refinements.jpg", (t) => calls.push(t));
    harness.step(2);
    mine.waitForQuit();
    stepUntil(() => calls.length > 0);
  });
  assert.eq(calls, [null]);
  assert.eq(logs, ["TextureCache: cannot load " + cc.FileUtils.getInstance().fullPathForFilename("lim_refinements.jpg") +
                    ": its loading was stopped (waitForQuit)"]);
});

// The last case: the host ends while its worker decodes, and the process
// ends with it rather than after the decoding.
test("a JPEG decoding on the worker when the host ends does not hold the host up", () => {
  cc.Director.getInstance().getTextureCache().addImageAsync("lim_refinements.jpg", () => {});
  harness.step(2);
});
