// cc.TMXTiledMap and cc.TMXLayer: maps read in every layer encoding and
// orientation, tiles and their flags, tile sprites, drawing, and the
// refusals of broken maps and bad arguments.

const H = 0x80000000, V = 0x40000000, D = 0x20000000;
const GRID = [1, 2, 3, 4, 2, 3, 4, 1, 3 + H, 4 + V, 4 + D, 0];

function ortho() {
  const map = cc.TMXTiledMap.create("maps/ortho.tmx");
  assert.ok(map instanceof cc.TMXTiledMap);
  return map;
}

test("registration: classes, prototypes and the hand-written rows", () => {
  const map = new cc.TMXTiledMap();
  assert.ok(map instanceof cc.Node);
  assert.eq(cc.TMXTiledMap.extend, cc.Class.extend);
  const layer = new cc.TMXLayer();
  assert.ok(layer instanceof cc.SpriteBatchNode && layer instanceof cc.Node);
  assert.eq(cc.TMXLayer.prototype._className, "TMXLayer");
  assert.eq(typeof layer.getDescendants, "function");
  // A layer made without records is empty and answers safely.
  assert.eq(layer.getTileGIDAt({x: 0, y: 0}), 0);
  assert.eq(layer.getTileFlagsAt({x: 0, y: 0}), 0);
  assert.eq(layer.getTiles().length, 0);
  assert.eq(layer.getTileAt({x: 0, y: 0}), null);
});

test("every layer encoding reads the same tiles", () => {
  const map = ortho();
  assert.eq(map.getLayerNum(), 5);
  for (const name of ["csv", "xml", "base64", "zlib", "gzip"]) {
    const tiles = map.getLayer(name).getTiles();
    assert.ok(tiles instanceof Uint32Array, name);
    assert.eq(Array.from(tiles), GRID, name);
  }
});

test("map, layer and tile records: sizes, properties, opacity, visibility", () => {
  const map = ortho();
  assert.eq(map.getMapSize(), {width: 4, height: 3});
  assert.eq(map.getTileSize(), {width: 8, height: 8});
  assert.eq(map.getMapOrientation(), 0);
  assert.eq(map.getContentSize(), {width: 32, height: 24});
  assert.eq(map.getProperties(), {title: "Test map"});
  assert.eq(map.getProperty("title"), "Test map");
  assert.eq(map.getProperty("none"), null);
  assert.eq(map.getResourceFile(), "maps/ortho.tmx");
  const csv = map.getLayer("csv");
  assert.eq(csv.getLayerName(), "csv");
  assert.eq(csv.getLayerSize(), {width: 4, height: 3});
  assert.eq(csv.getMapTileSize(), {width: 8, height: 8});
  assert.eq(csv.getProperties(), {depth: 2});
  assert.eq(csv.getProperty("depth"), 2);
  assert.eq(csv.getOpacity(), 128);
  assert.eq(map.getLayer("xml").isVisible(), false);
  assert.eq(map.getLayer("nope"), null);
  assert.eq(map.getObjectGroup("nope"), null);
  const tileset = csv.getTileSet();
  assert.ok(tileset instanceof cc.TMXTilesetInfo && csv.getTileSet() === tileset);
  assert.eq(tileset.getRectForGID(4 + H), {x: 8, y: 8, width: 8, height: 8});
  // Tile properties by GID (tile id 1 of the first tileset).
  assert.eq(map.getPropertiesForGID(2), {kind: "grass"});
  assert.eq(map.getPropertiesForGID(1), null);
  assert.eq(map.getPropertiesForGID(2, null), true);
  assert.eq(map.getPropertiesForGID(1, null), false);
  assert.eq(map.getPropertiesForGID(2, csv), true);
  for (const args of [[2, 7], [], [2, null, 3], ["x"]])
    assert.throws(() => map.getPropertiesForGID(...args), "js_cocos2dx_TMXTiledMap_getPropertiesForGID : wrong number of arguments");
  assert.throws(() => map.getPropertiesForGID(2, {}), "Invalid Native Object");
});

test("object groups: objects in map space, points and properties", () => {
  const map = ortho();
  const groups = map.getObjectGroups();
  assert.eq(groups.length, 1);
  const group = map.getObjectGroup("things");
  assert.ok(group === groups[0]);
  assert.eq(group.getGroupName(), "things");
  assert.eq(group.getPositionOffset(), {x: 3, y: -4});
  assert.eq(group.getProperty("team"), "blue");
  const spawn = group.getObject("spawn");
  assert.eq([spawn.name, spawn.type, spawn.x, spawn.y, spawn.width, spawn.height, spawn.hp, spawn.id],
            ["spawn", "start", 8, 24 - 4 - 2, 4, 2, 7, 1]);
  assert.eq(group.getObject("fence").points, [{x: 0, y: 0}, {x: 8, y: 0}, {x: 8, y: 8}]);
  assert.eq(group.getObject("nobody"), {});
  // setObjectGroups keeps the groups among its elements.
  map.setObjectGroups([{}, group, 5]);
  assert.eq(map.getObjectGroups().length, 1);
  assert.throws(() => map.setObjectGroups(5), "js_cocos2dx_TMXTiledMap_setObjectGroups : Error processing arguments");
});

test("GIDs and flags: lookups, the flag slot and coordinates outside", () => {
  const layer = ortho().getLayer("zlib");
  assert.eq(layer.getTileGIDAt({x: 1, y: 0}), 2);
  assert.eq(layer.getTileGIDAt({x: 0, y: 2}), 3);
  assert.eq(layer.getTileGIDAt({x: 0, y: 2}, 0), 3);
  assert.eq(layer.getTileFlagsAt({x: 0, y: 2}), H);
  assert.eq(layer.getTileFlagsAt({x: 1, y: 2}), V);
  assert.eq(layer.getTileFlagsAt({x: 2, y: 2}), D);
  assert.eq(layer.getTileFlagsAt({x: 1, y: 0}), 0);
  for (const p of [{x: 4, y: 0}, {x: 0, y: 3}, {x: -1, y: 0}, {x: 1e9, y: 1e9}, {x: NaN, y: 0}]) {
    assert.eq(layer.getTileGIDAt(isNaN(p.x) ? {x: 99, y: 0} : p), 0);
    assert.eq(layer.getTileFlagsAt(p), 0);
  }
  assert.throws(() => layer.getTileGIDAt({x: 0, y: 0}, 0, 0),
                "js_cocos2dx_TMXLayer_getTileGIDAt : wrong number of arguments: 3, was expecting 1");
  let flagsRead = false;
  assert.throws(() => layer.getTileGIDAt({x: NaN, y: 0}, {valueOf() { flagsRead = true; return 0; }}),
                "js_cocos2dx_TMXLayer_getTileGIDAt : Error processing arguments");
  assert.ok(flagsRead, "both arguments converted before the report");
  assert.throws(() => layer.getTileFlagsAt(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => layer.getTileFlagsAt(5), "Error processing arguments");
  assert.throws(() => layer.getTiles(1), "wrong number of arguments: 1, was expecting 0");
  assert.throws(() => cc.TMXLayer.prototype.getTileFlagsAt.call({}, {x: 0, y: 0}), "Invalid Native Object");
  assert.throws(() => cc.TMXLayer.prototype.getTiles.call({}), "Invalid Native Object");
});

test("setTileGID, removeTileAt and the refusals that leave tiles alone", () => {
  const layer = ortho().getLayer("csv");
  layer.setTileGID(4, {x: 0, y: 0});
  assert.eq(layer.getTileGIDAt({x: 0, y: 0}), 4);
  layer.setTileGID(2, {x: 3, y: 2}, V + H);
  assert.eq([layer.getTileGIDAt({x: 3, y: 2}), layer.getTileFlagsAt({x: 3, y: 2})], [2, (V + H) >>> 0]);
  assert.throws(() => layer.setTileGID(1, {x: 0, y: 0}, "x"), "js_cocos2dx_TMXLayer_setTileGID : wrong number of arguments");
  assert.throws(() => layer.setTileGID(1), "js_cocos2dx_TMXLayer_setTileGID : wrong number of arguments");
  assert.eq(layer.getTileGIDAt({x: 0, y: 0}), 4);
  const logs = harness.logs(() => layer.setTileGID(1, {x: 9, y: 0}));
  assert.eq(logs.length, 1);
  layer.removeTileAt({x: 0, y: 0});
  assert.eq(layer.getTileGIDAt({x: 0, y: 0}), 0);
  layer.setTileGID(0, {x: 1, y: 0});
  assert.eq(layer.getTileGIDAt({x: 1, y: 0}), 0);
  assert.throws(() => layer.setTiles([1, 2]), "js_cocos2dx_TMXLayer_setTiles : Error processing arguments");
  assert.throws(() => layer.setProperties(5), "js_cocos2dx_TMXLayer_setProperties : Error processing arguments");
  assert.throws(() => layer.getProperties(1), "js_cocos2dx_TMXLayer_getProperties : wrong number of arguments");
  layer.setProperties(null);
  assert.eq(layer.getProperties(), {});
});

test("tile sprites: one per tile, drawn in place of the tile, gone with it", () => {
  const map = ortho();
  const layer = map.getLayer("csv");
  const sprite = layer.getTileAt({x: 1, y: 0});
  assert.ok(sprite instanceof cc.Sprite);
  assert.ok(layer.getTileAt({x: 1, y: 0}) === sprite && sprite.getParent() === layer);
  assert.eq(sprite.getPosition(), {x: 12, y: 20});
  assert.eq(sprite.getTextureRect(), {x: 8, y: 0, width: 8, height: 8});
  assert.eq(layer.getTileAt({x: 3, y: 2}), null);
  assert.eq(layer.getTileAt({x: 4, y: 0}), null);
  layer.setTileGID(3, {x: 1, y: 0});
  assert.eq(sprite.getTextureRect(), {x: 0, y: 8, width: 8, height: 8});
  // A diagonal flip is a quarter turn.
  assert.eq(layer.getTileAt({x: 2, y: 2}).getRotation(), 90);
  layer.removeTileAt({x: 1, y: 0});
  assert.eq(sprite.getParent(), null);
  // Removing the sprite removes its tile.
  const other = layer.getTileAt({x: 0, y: 0});
  layer.removeChild(other);
  assert.eq(layer.getTileGIDAt({x: 0, y: 0}), 0);
});

test("drawing: one quad per tile of each visible layer, with flips in the texture corners", () => {
  const map = ortho();
  for (const name of ["base64", "zlib", "gzip"]) map.getLayer(name).setVisible(false);
  let quads = drawnQuads(map);
  assert.eq(quads.length, 11);
  const first = quads[0];
  assert.eq([first.tl, first.bl, first.tr, first.br], [[0, 24], [0, 16], [8, 24], [8, 16]]);
  assert.eq(first.uv, [[0, 0], [0, 0.5], [0.5, 0], [0.5, 0.5]]);
  assert.eq(first.color[3], 128);
  const byCorner = (q) => q.bl.join();
  const at = (x, y) => quads.find((q) => byCorner(q) === `${x * 8},${(2 - y) * 8}`);
  // Quartered tile 4 at (0.5..1, 0.5..1): vertical flip, then diagonal (a transpose).
  assert.eq(at(1, 2).uv, [[0.5, 1], [0.5, 0.5], [1, 1], [1, 0.5]]);
  assert.eq(at(2, 2).uv, [[0.5, 0.5], [1, 0.5], [0.5, 1], [1, 1]]);
  assert.eq(at(0, 2).uv, [[0.5, 0.5], [0.5, 1], [0, 0.5], [0, 1]]);
  const layer = map.getLayer("csv");
  assert.eq(renderProbe.pixel(layer.getTexture(), 1, 1), [255, 0, 0, 255]);
  // A tile sprite replaces its tile's quad; a removed tile draws nothing.
  layer.getTileAt({x: 0, y: 0});
  layer.removeTileAt({x: 1, y: 0});
  quads = drawnQuads(map);
  assert.eq(quads.length, 10);
  map.setPosition(100, 50);
  quads = drawnQuads(map);
  assert.ok(quads.some((q) => q.bl.join() === "116,66"));
});

test("positions of tiles in each orientation", () => {
  const o = ortho().getLayer("csv");
  assert.eq(o.getPositionAt({x: 1, y: 0}), {x: 8, y: 16});
  assert.eq(o.getPositionAt({x: 3, y: 2}), {x: 24, y: 0});
  const iso = cc.TMXTiledMap.create("maps/iso.tmx");
  assert.eq(iso.getMapOrientation(), 2);
  const isoLayer = iso.getLayer("ground");
  assert.eq(isoLayer.getLayerOrientation(), 2);
  assert.eq(isoLayer.getPositionAt({x: 0, y: 0}), {x: 8, y: 12});
  assert.eq(isoLayer.getPositionAt({x: 2, y: 1}), {x: 16, y: 0});
  assert.eq(isoLayer.getPositionAt({x: 0, y: 1}), {x: 0, y: 8});
  assert.eq(iso.getContentSize(), {width: 40, height: 20});
  const hex = cc.TMXTiledMap.create("maps/hex.tmx");
  assert.eq(hex.getMapOrientation(), 1);
  const hexLayer = hex.getLayer("ground");
  assert.eq(hexLayer.getPositionAt({x: 0, y: 0}), {x: 0, y: 12});
  assert.eq(hexLayer.getPositionAt({x: 1, y: 0}), {x: 6, y: 8});
  assert.eq(hexLayer.getPositionAt({x: 2, y: 1}), {x: 12, y: 4});
  assert.eq(Array.from(hexLayer.getTiles()), [1, 2, 3, 4, 1, 2]);
});

test("hexagonal and staggered maps follow their stagger axis, index and hexagon side", () => {
  // A map of 8 x 8 tiles (3 x 2 unless given); [tile, position of its bottom-left corner] and the content size.
  const map = (orientation, stagger, w = 3, h = 2) => cc.TMXTiledMap.createWithXML(
    `<map orientation="${orientation}" width="${w}" height="${h}" tilewidth="8" tileheight="8" ${stagger}>` +
    '<tileset firstgid="1" tilewidth="8" tileheight="8"><image source="tiles.png" width="16" height="16"/></tileset>' +
    `<layer name="g" width="${w}" height="${h}"><data encoding="csv">${new Array(w * h).fill(1).join(",")}</data></layer></map>`, "maps");
  const rows = [
    // Columns shifted down (odd ones by default), stepping half of tile + side; the others half a tile up.
    ["hexagonal", 'staggeraxis="x" hexsidelength="4"', [[0, 0, 0, 12], [1, 0, 6, 8], [2, 1, 12, 4]], [20, 20]],
    ["hexagonal", 'staggeraxis="x" staggerindex="even" hexsidelength="2"', [[0, 0, 0, 8], [1, 0, 5, 12], [2, 1, 10, 0]], [18, 20]],
    ["hexagonal", 'staggeraxis="x" hexsidelength="4"', [[0, 0, 0, 20], [1, 2, 6, 0], [2, 2, 12, 4]], [20, 28], 3, 3],
    // A single column or row is not shifted.
    ["hexagonal", 'staggeraxis="x" staggerindex="even"', [[0, 0, 0, 8], [0, 1, 0, 0]], [8, 16], 1, 2],
    ["staggered", 'staggerindex="even"', [[0, 0, 0, 0], [1, 0, 8, 0]], [24, 8], 3, 1],
    // Rows shifted right, rows stepping half of tile + side.
    ["hexagonal", 'staggeraxis="y" hexsidelength="4"', [[0, 0, 0, 6], [1, 1, 12, 0], [2, 0, 16, 6]], [28, 14]],
    ["hexagonal", 'staggeraxis="y" staggerindex="even"', [[0, 0, 4, 6], [1, 1, 8, 0]], [28, 14]],
    ["staggered", "", [[0, 0, 0, 4], [1, 1, 12, 0]], [28, 12]],
    ["staggered", 'staggeraxis="x" staggerindex="even"', [[0, 0, 0, 8], [1, 0, 4, 12], [1, 1, 4, 4]], [16, 20]],
  ];
  for (const [orientation, stagger, tiles, size, w = 3, h = 2] of rows) {
    const m = map(orientation, stagger, w, h);
    assert.ok(m instanceof cc.TMXTiledMap, stagger);
    const layer = m.getLayer("g");
    for (const [x, y, px, py] of tiles) assert.eq(layer.getPositionAt({x, y}), {x: px, y: py}, `${stagger} ${x},${y}`);
    assert.eq(layer.getContentSize(), {width: size[0], height: size[1]}, stagger);
    assert.eq(m.getContentSize(), {width: size[0], height: size[1]}, stagger);
    // Every tile lies inside the content rectangle.
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const p = layer.getPositionAt({x, y});
        assert.ok(p.x >= 0 && p.y >= 0 && p.x + 8 <= size[0] && p.y + 8 <= size[1], `${stagger} ${w}x${h} tile ${x},${y}`);
      }
    }
  }
  for (const bad of ['staggeraxis="z"', 'staggerindex="middle"', 'staggeraxis="y" hexsidelength="9"']) {
    const r = harness.call(() => map("hexagonal", bad));
    assert.eq(r.value, null, bad);
    assert.ok(r.logs.some((l) => l.startsWith("TMX: ")), r.logs.join("\n"));
  }
});

test("external tilesets with margin and spacing; layers without tiles", () => {
  const map = cc.TMXTiledMap.create("maps/external.tmx");
  const layer = map.getLayer("spaced");
  const tileset = layer.getTileSet();
  assert.eq(tileset.getRectForGID(5), {x: 1, y: 1, width: 8, height: 8});
  assert.eq(tileset.getRectForGID(8), {x: 11, y: 11, width: 8, height: 8});
  const quads = drawnQuads(map);
  assert.eq(quads.length, 4);
  assert.eq(quads[0].uv[0], [1 / 28, 1 / 28].map((v) => Math.round(v * 1e4) / 1e4));
  const empty = map.getLayer("empty");
  assert.eq(empty.getTileSet(), null);
  assert.eq(Array.from(empty.getTiles()), [0, 0, 0, 0]);
  assert.eq(empty.getTileAt({x: 0, y: 0}), null);
});

test("maps that cannot be read give null and a log line", () => {
  for (const file of ["maps/missing.tmx", "maps/malformed.tmx", "maps/no_image.tmx", "maps/no_tsx.tmx", "maps/short_data.tmx", ""]) {
    const r = harness.call(() => cc.TMXTiledMap.create(file));
    assert.eq([r.status, r.value], ["ok", null], file);
    assert.ok(r.logs.length >= 1, file);
  }
  assert.eq(new cc.TMXTiledMap().initWithTMXFile("maps/malformed.tmx"), false);
  assert.throws(() => cc.TMXTiledMap.create(), "js_cocos2dx_TMXTiledMap_create : wrong number of arguments");
  assert.throws(() => cc.TMXTiledMap.createWithXML("x"), "js_cocos2dx_TMXTiledMap_createWithXML : wrong number of arguments");
});

test("maps from TMX text resolve file names against the resource path", () => {
  const text = cc.FileUtils.getInstance().getStringFromFile("maps/hex.tmx");
  const map = cc.TMXTiledMap.createWithXML(text, "maps");
  assert.ok(map instanceof cc.TMXTiledMap);
  assert.eq(map.getLayer("ground").getTileGIDAt({x: 1, y: 0}), 2);
  assert.eq(cc.TMXTiledMap.createWithXML(text, "elsewhere"), null);
  const other = new cc.TMXTiledMap();
  assert.eq(other.initWithXML(text, "maps/"), true);
  assert.eq(other.getLayerNum(), 1);
  // Read again: the layers of the first reading go.
  assert.eq(other.initWithTMXFile("maps/ortho.tmx"), true);
  assert.eq([other.getLayerNum(), other.getChildrenCount(), other.getLayer("ground")], [5, 5, null]);
});

test("layers from reader records; layer and map setters", () => {
  const info = cc.TMXMapInfo.create("maps/ortho.tmx");
  const layer = cc.TMXLayer.create(info.getTilesets()[0], info.getLayers()[3], info);
  assert.ok(layer instanceof cc.TMXLayer);
  assert.eq(Array.from(layer.getTiles()), GRID);
  assert.eq(cc.TMXLayer.create(null, info.getLayers()[0], info), null);
  assert.eq(new cc.TMXLayer().initWithTilesetInfo(info.getTilesets()[0], null, info), false);
  assert.throws(() => cc.TMXLayer.create({}, null, null), "Invalid Native Object");
  // Resizing keeps the tiles that stay inside; new cells are empty.
  layer.setLayerSize({width: 10, height: 5});
  assert.eq(layer.getTiles().length, 50);
  assert.eq(layer.getTileGIDAt({x: 3, y: 1}), 1);
  assert.eq(layer.getTileGIDAt({x: 9, y: 4}), 0);
  layer.setLayerSize({width: 2, height: 1});
  assert.eq(Array.from(layer.getTiles()), [1, 2]);
  layer.setMapTileSize({width: 16, height: 16});
  assert.eq(layer.getPositionAt({x: 1, y: 0}), {x: 16, y: 0});
  layer.setLayerOrientation(2);
  assert.eq(layer.getLayerOrientation(), 2);
  layer.setLayerName("renamed");
  assert.eq(layer.getLayerName(), "renamed");
  const map = ortho();
  map.setMapSize({width: 1, height: 2});
  map.setTileSize({width: 3, height: 4});
  map.setMapOrientation(7);
  map.setProperties({a: 1});
  assert.eq([map.getMapSize(), map.getTileSize(), map.getMapOrientation(), map.getProperties()],
            [{width: 1, height: 2}, {width: 3, height: 4}, 7, {a: 1}]);
  map.setProperties(null);
  assert.eq(map.getProperties(), {});
  assert.throws(() => map.setProperties(5), "js_cocos2dx_TMXTiledMap_setProperties : Error processing arguments");
  assert.throws(() => map.getProperties(1), "js_cocos2dx_TMXTiledMap_getProperties : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => map.getObjectGroups(1), "js_cocos2dx_TMXTiledMap_getObjectGroups : wrong number of arguments");
});

test("an orthogonal layer hands on only the tiles inside the window", () => {
  // 100 x 60 tiles of 16 x 16 (1,600 x 960) in the 1,024 x 768 window.
  const gids = [];
  for (let i = 0; i < 100 * 60; i++) gids.push(1 + (i % 4));
  const xml = '<map orientation="orthogonal" width="100" height="60" tilewidth="16" tileheight="16">' +
    '<tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><image source="tiles.png" width="16" height="16"/></tileset>' +
    `<layer name="big" width="100" height="60"><data encoding="csv">${gids.join(",")}</data></layer></map>`;
  const map = cc.TMXTiledMap.createWithXML(xml, "maps");
  const layer = map.getLayer("big");
  const inWindow = (quads) => quads.every((q) => q.tr[0] >= 0 && q.bl[0] <= 1024 && q.tr[1] >= 0 && q.bl[1] <= 768);
  // At the origin: columns 0..64 (the 65th starts on the window's edge) and the top 49 rows.
  let quads = drawnQuads(map);
  assert.eq(quads.length, 65 * 49);
  assert.ok(inWindow(quads));
  // Moved: other tiles, as many.
  map.setPosition(-100, -100);
  quads = drawnQuads(map);
  assert.eq([quads.length, quads[0].bl], [65 * 49, [-4, 764]]);
  assert.ok(inWindow(quads));
  // Scaled down to a quarter, the whole layer is in view.
  map.setPosition(0, 0);
  map.setScale(0.25);
  assert.eq(drawnQuads(map).length, 6000);
  // Rotated: every tile the window's corners reach is kept.
  map.setScale(1);
  map.setRotation(30);
  quads = drawnQuads(map);
  assert.ok(quads.length > 1000 && quads.length < 6000, `${quads.length}`);
  // Out of view: nothing.
  map.setRotation(0);
  map.setPosition(2000, 0);
  assert.eq(drawnQuads(map).length, 0);
  // Iso and hex layers are drawn whole.
  assert.eq(drawnQuads(cc.TMXTiledMap.create("maps/iso.tmx")).length > 0, true);
});

// A w x h layer of 8 x 8 tileset tiles on cells of tw x th, every cell filled.
function filledMap(orientation, w, h, tw, th, extra = "") {
  const gids = new Array(w * h).fill(0).map((_, i) => 1 + (i % 4));
  return cc.TMXTiledMap.createWithXML(
    `<map orientation="${orientation}" width="${w}" height="${h}" tilewidth="${tw}" tileheight="${th}" ${extra}>` +
    '<tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><image source="tiles.png" width="16" height="16"/></tileset>' +
    `<layer name="l" width="${w}" height="${h}"><data encoding="csv">${gids.join(",")}</data></layer></map>`, "maps");
}

// Every orientation hands on just the tiles whose quads reach into the 1,024 x 768 window.
for (const [orientation, tw, th, extra] of [["orthogonal", 16, 16, ""], ["isometric", 16, 8, ""],
                                            ["staggered", 16, 8, ""], ["staggered", 8, 16, 'staggeraxis="x"'],
                                            ["hexagonal", 16, 16, 'staggeraxis="x" hexsidelength="6"'],
                                            ["hexagonal", 16, 16, 'staggeraxis="y" staggerindex="even"']]) {
  test(`a ${orientation} layer ${extra} hands on only the tiles in the window`, () => {
    const map = filledMap(orientation, 200, 150, tw, th, extra);
    const layer = map.getLayer("l");
    const places = [];
    for (let y = 0; y < 150; y++) for (let x = 0; x < 200; x++) places.push(layer.getPositionAt({x, y}));
    const size = map.getContentSize();
    const round = Math.round;
    for (const [px, py] of [[0, 0], [-round(size.width / 2), -round(size.height / 3)], [round(512 - size.width / 2), round(384 - size.height / 2)]]) {
      map.setPosition(px, py);
      const quads = drawnQuads(map);
      const drawn = new Set(quads.map((q) => q.bl.join()));
      const shown = places.filter((p) => p.x + px < 1024 && p.x + px + 8 > 0 && p.y + py < 768 && p.y + py + 8 > 0);
      assert.ok(shown.length > 0 && shown.length < places.length, `${shown.length} of ${places.length}`);
      for (const p of shown) assert.ok(drawn.has(`${p.x + px},${p.y + py}`), `tile at ${p.x},${p.y} from ${px},${py}`);
      // Lines that may be shifted are kept by the cell that holds them: at most a cell outside.
      assert.ok(quads.every((q) => q.bl[0] <= 1040 && q.tr[0] >= -16 && q.bl[1] <= 784 && q.tr[1] >= -16), `${px},${py}`);
      assert.eq(quads.length, drawn.size);
    }
    // Turned about the x axis (no longer flat): what the camera sees of its plane, not the whole layer.
    map.setPosition(0, 0);
    map.setRotation3D({x: 40, y: 0, z: 0});
    const turned = drawnQuads(map).length;
    assert.ok(turned > 0 && turned < places.length, `${turned}`);
  });
}

test("tile edits, sprites and colour changes reach the drawn quads of a large layer", () => {
  const map = filledMap("orthogonal", 300, 300, 8, 8);
  const layer = map.getLayer("l");
  const at = (quads, x, y) => quads.filter((q) => q.bl.join() === `${x * 8},${(299 - y) * 8}`);
  // Columns 0..128 and the bottom 97 rows (those starting on the window's edge included).
  const count = drawnQuads(map).length;
  assert.eq(count, 129 * 97);
  layer.setTileGID(4, {x: 40, y: 290});
  layer.removeTileAt({x: 41, y: 290});
  layer.getTileAt({x: 42, y: 290});
  layer.setColor({r: 10, g: 20, b: 30});
  let quads = drawnQuads(map);
  assert.eq(at(quads, 40, 290)[0].uv[0], [0.5, 0.5]);
  assert.eq(at(quads, 41, 290).length, 0);
  assert.eq(at(quads, 42, 290).length, 1, "the tile's sprite, not its quad");
  assert.eq(quads.length, count - 1);
  const coloured = quads.filter((q) => q.color.join() === "10,20,30,255").length;
  assert.ok(coloured >= count - 2, `${coloured}`);
  // Far away and back: what is drawn stays the same.
  map.setPosition(-1000, -800);
  assert.ok(drawnQuads(map).length >= count);
  map.setPosition(0, 0);
  assert.eq(drawnQuads(map), quads);
});

test("group layers are not read: one log line", () => {
  const xml = '<map orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8">' +
    '<tileset firstgid="1" tilewidth="8" tileheight="8"><image source="tiles.png" width="16" height="16"/></tileset>' +
    '<layer name="top" width="2" height="1"><data encoding="csv">1,2</data></layer>' +
    '<group name="g"><layer name="inner" width="2" height="1"><data encoding="csv">1,1</data></layer></group>' +
    '<group name="h"/></map>';
  const r = harness.call(() => cc.TMXTiledMap.createWithXML(xml, "maps"));
  assert.ok(r.value instanceof cc.TMXTiledMap);
  assert.eq([r.value.getLayerNum(), r.value.getLayer("inner")], [1, null]);
  assert.eq(r.logs, ["TMX: (text): 2 <group> layers not read (the layers inside groups are skipped)"]);
});
