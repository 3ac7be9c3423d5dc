// cc.AtlasNode and cc.TileMapAtlas: items of a texture, laid out by a TGA map.

test("registration: AtlasNode has no ctor or extend, TileMapAtlas has both", () => {
  assert.eq(cc.AtlasNode.extend, undefined);
  assert.eq(Object.prototype.hasOwnProperty.call(cc.AtlasNode.prototype, "ctor"), false);
  assert.eq(cc.TileMapAtlas.extend, cc.Class.extend);
  const atlas = new cc.TileMapAtlas();
  assert.ok(atlas instanceof cc.AtlasNode && atlas instanceof cc.Node);
  assert.eq(atlas.getQuadsToDraw(), 0);
  assert.eq(atlas.getTileAt({x: 0, y: 0}), {r: 0, g: 0, b: 0});
  assert.eq(atlas.getTexture(), null);
});

test("atlas nodes: texture, items, blend function and quads to draw", () => {
  const node = cc.AtlasNode.create("maps/tiles.png", 8, 8, 4);
  assert.ok(node instanceof cc.AtlasNode);
  assert.eq(node.getQuadsToDraw(), 4);
  const texture = node.getTexture();
  assert.ok(texture instanceof cc.Texture2D);
  assert.eq(node.getBlendFunc(), {src: 770, dst: 771});
  node.setBlendFunc({src: 1, dst: 1});
  assert.eq(node.getBlendFunc(), {src: 1, dst: 1});
  node.setQuadsToDraw(2);
  assert.eq(node.getQuadsToDraw(), 2);
  assert.eq(drawnQuads(node).length, 0);
  assert.ok(node.getTextureAtlas() !== null);
  node.setTexture(null);
  assert.eq(node.getTexture(), null);
  node.setTexture(texture);
  assert.ok(node.getTexture() === texture);
  assert.eq(cc.AtlasNode.create("maps/missing.png", 8, 8, 4), null);
  assert.eq(cc.AtlasNode.create("maps/tiles.png", 0, 8, 4), null);
  assert.eq(new cc.TileMapAtlas().initWithTexture(texture, 8, 8, 1), true);
});

for (const map of ["maps/atlas_map.tga", "maps/atlas_map_rle.tga"]) {
  test(`tile-map atlas from ${map}: cells, quads and edits`, () => {
    const atlas = cc.TileMapAtlas.create("maps/tiles.png", map, 8, 8);
    assert.ok(atlas instanceof cc.TileMapAtlas);
    assert.eq(atlas.getTileAt({x: 0, y: 0}), {r: 1, g: 0, b: 0});
    assert.eq(atlas.getTileAt({x: 1, y: 1}), {r: 1, g: 9, b: 9});
    assert.eq(atlas.getTileAt({x: 1, y: 0}), {r: 0, g: 0, b: 0});
    assert.eq(atlas.getTileAt({x: 3, y: 0}), {r: 0, g: 0, b: 0});
    assert.eq(atlas.getContentSize(), {width: 24, height: 16});
    assert.eq(atlas.getQuadsToDraw(), 4);
    let quads = drawnQuads(atlas);
    assert.eq(quads.length, 4);
    // Cell (0, 0) holds item 1: the second item of the first row.
    assert.eq([quads[0].bl, quads[0].tr, quads[0].uv[0]], [[0, 0], [8, 8], [0.5, 0]]);
    atlas.setTile({r: 300, g: 0, b: 0}, {x: 1, y: 0});
    assert.eq(atlas.getTileAt({x: 1, y: 0}), {r: 44, g: 0, b: 0});
    assert.eq(drawnQuads(atlas).length, 5);
    const logs = harness.logs(() => atlas.setTile({r: 1, g: 0, b: 0}, {x: 5, y: 5}));
    assert.eq(logs.length, 1);
    atlas.releaseMap();
    assert.eq(atlas.getTileAt({x: 0, y: 0}), {r: 0, g: 0, b: 0});
    assert.eq(drawnQuads(atlas).length, 0);
  });
}

test("refusals: maps that cannot be read, records without a script form, bad arguments", () => {
  for (const map of ["maps/broken.tga", "maps/missing.tga", "maps/tiles.png"])
    assert.eq(cc.TileMapAtlas.create("maps/tiles.png", map, 8, 8), null, map);
  const atlas = cc.TileMapAtlas.create("maps/tiles.png", "maps/atlas_map.tga", 8, 8);
  assert.eq(atlas.getTGAInfo(), null);
  const cases = [
    [() => atlas.getTGAInfo(1), "js_cocos2dx_TileMapAtlas_getTGAInfo : wrong number of arguments: 1, was expecting 0"],
    [() => atlas.setTGAInfo(null), "js_cocos2dx_TileMapAtlas_setTGAInfo : Error processing arguments"],
    [() => atlas.setTGAInfo(), "js_cocos2dx_TileMapAtlas_setTGAInfo : wrong number of arguments: 0, was expecting 1"],
    [() => atlas.setTexture({}), "Invalid Native Object"],
    [() => atlas.setTexture(5), "js_cocos2dx_AtlasNode_setTexture : Error processing arguments"],
    [() => atlas.setQuadsToDraw("many"), "js_cocos2dx_AtlasNode_setQuadsToDraw : Error processing arguments"],
    [() => atlas.initWithTexture(5, 8, 8, 1), "js_cocos2dx_AtlasNode_initWithTexture : Error processing arguments"],
    [() => cc.TileMapAtlas.create("a", "b", 8), "js_cocos2dx_TileMapAtlas_create : wrong number of arguments"],
    [() => cc.AtlasNode.create("a", 1, 2, "x"), "js_cocos2dx_AtlasNode_create : Error processing arguments"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  assert.eq(atlas.getTileAt({x: 0, y: 0}), {r: 1, g: 0, b: 0});
  assert.eq(atlas.getQuadsToDraw(), 4);
});

// A run-length TGA of w x h cells, every cell holding `value` (red), as bytes.
function rleTga(w, h, value, cells = w * h) {
  const bytes = [0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 24, 0];
  for (let left = cells; left > 0; left -= 128) bytes.push(0x80 | (Math.min(left, 128) - 1), 0, 0, value);
  return bytes;
}

for (const [why, w, h, message] of [
  ["more cells than the limit", 2048, 2048, /2048 x 2048 cells is too large \(at most 32767 cells a side and 1048576 cells\)/],
  ["a side longer than 32767", 40000, 1, /40000 x 1 cells is too large/],
]) {
  test(`tile-map atlas: a map with ${why} is refused with a log line`, () => {
    harness.writeBytes("big_map.tga", rleTga(w, h, 1, 1));
    const r = harness.call(() => cc.TileMapAtlas.create("maps/tiles.png", "big_map.tga", 8, 8));
    assert.eq(r.value, null);
    assert.ok(r.logs.length === 1 && message.test(r.logs[0]), JSON.stringify(r.logs));
    harness.removeFile("big_map.tga");
  });
}

test("tile-map atlas: only the cells in the window are handed on", () => {
  harness.writeBytes("wide_map.tga", rleTga(200, 200, 1));
  const atlas = cc.TileMapAtlas.create("maps/tiles.png", "wide_map.tga", 8, 8);
  harness.removeFile("wide_map.tga");
  assert.eq(atlas.getQuadsToDraw(), 40000);
  // Columns 0..128 and rows 0..96 (those starting on the window's edge included).
  let quads = drawnQuads(atlas);
  assert.eq(quads.length, 129 * 97);
  assert.ok(quads.every((q) => q.bl[0] <= 1024 && q.bl[1] <= 768));
  atlas.setPosition(-1000, -1000);
  quads = drawnQuads(atlas);
  assert.ok(quads.length > 0 && quads.every((q) => q.tr[0] >= 0 && q.tr[1] >= 0 && q.bl[0] <= 1024 && q.bl[1] <= 768));
  // Fewer quads to draw: only those, still culled.
  atlas.setPosition(0, 0);
  atlas.setQuadsToDraw(10);
  assert.eq(drawnQuads(atlas).length, 10);
});

// An uncompressed 24-bit TGA of w x h cells of the given red values (rows
// from the bottom), as bytes.
function cellsTga(w, h, reds) {
  const bytes = [0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 24, 0];
  for (const red of reds) bytes.push(0, 0, red);
  return bytes;
}

test("setTile: after each edit the atlas draws what an atlas read from the edited map draws", () => {
  const reds = [1, 2, 0, 3, 0, 1, 2, 0, 3, 0, 1, 2];  // 4 x 3
  const fresh = (color) => {
    harness.writeBytes("edit_map.tga", cellsTga(4, 3, reds));
    const made = cc.TileMapAtlas.create("maps/tiles.png", "edit_map.tga", 8, 8);
    if (color) {
      made.setColor(color);
      made.updateAtlasValues();
    }
    return made;
  };
  const atlas = fresh();
  const red = {r: 255, g: 0, b: 0}, blue = {r: 0, g: 0, b: 255};
  // [red value, x, y, colour set before the edit, colour set after it, the colour the quads have]
  const edits = [
    [3, 0, 0], [0, 1, 0], [2, 2, 0], [1, 1, 0], [0, 3, 2], [3, 3, 2], [0, 2, 1], [0, 2, 1],
    [1, 3, 0, red, null, red],    // a colour change and a new tile: every quad in the new colour
    [0, 0, 2, null, blue, red],   // a cell emptied, the colour changed before the next frame: as at the edit
    [2, 1, 1, null, null, blue],
  ];
  for (const [value, x, y, before, after, color] of edits) {
    const note = JSON.stringify([value, x, y]);
    if (before) atlas.setColor(before);
    atlas.setTile({r: value, g: 0, b: 0}, {x, y});
    if (after) atlas.setColor(after);
    reds[y * 4 + x] = value;
    assert.eq(atlas.getTileAt({x, y}), {r: value, g: 0, b: 0}, note);
    const expected = fresh(color);
    assert.eq(atlas.getQuadsToDraw(), expected.getQuadsToDraw(), note);
    assert.eq(drawnQuads(atlas), drawnQuads(expected), note);
  }
  harness.removeFile("edit_map.tga");
});

test("setTile: every cell's quad is drawn again, whatever count was set to draw", () => {
  const atlas = cc.TileMapAtlas.create("maps/tiles.png", "maps/atlas_map.tga", 8, 8);
  for (const [value, x, y, count] of [[2, 0, 0, 4], [0, 0, 0, 3], [0, 1, 0, 3], [5, 1, 0, 4]]) {
    atlas.setQuadsToDraw(1);
    atlas.setTile({r: value, g: 0, b: 0}, {x, y});
    assert.eq(atlas.getQuadsToDraw(), count, JSON.stringify([value, x, y]));
    assert.eq(drawnQuads(atlas).length, count);
  }
});
