// The tile-map reader's records: cc.TMXMapInfo, cc.TMXLayerInfo,
// cc.TMXTilesetInfo and cc.TMXObjectGroup, their container conversions and
// their refusals.

test("registration: constructors, extend and the ref flag", () => {
  for (const cls of [cc.TMXLayerInfo, cc.TMXTilesetInfo, cc.TMXObjectGroup, cc.TMXMapInfo]) {
    const o = new cls();
    assert.eq(Object.getPrototypeOf(o).__is_ref, true);
  }
  assert.eq(cc.TMXLayerInfo.extend, undefined);
  assert.eq(cc.TMXObjectGroup.extend, undefined);
  assert.eq(cc.TMXMapInfo.extend, cc.Class.extend);
});

test("create reads a file into its records", () => {
  const info = cc.TMXMapInfo.create("maps/ortho.tmx");
  assert.ok(info instanceof cc.TMXMapInfo);
  assert.eq([info.getOrientation(), info.getMapSize(), info.getTileSize()], [0, {width: 4, height: 3}, {width: 8, height: 8}]);
  assert.ok(info.getTMXFileName().endsWith("maps/ortho.tmx"));
  assert.eq(info.getProperties(), {title: "Test map"});
  assert.eq(info.getTileProperties(), {2: {kind: "grass"}});
  const layers = info.getLayers();
  assert.eq(layers.map((l) => l instanceof cc.TMXLayerInfo), [true, true, true, true, true]);
  assert.eq(layers[0].getProperties(), {depth: 2});
  assert.ok(info.getLayers()[0] === layers[0]);
  const tilesets = info.getTilesets();
  assert.eq(tilesets.length, 1);
  assert.eq(tilesets[0].getRectForGID(2), {x: 8, y: 0, width: 8, height: 8});
  assert.eq(info.getObjectGroups()[0].getGroupName(), "things");
  // The reader's state after the last layer (gzip, base64) and object.
  assert.eq(info.getLayerAttribs(), 2 | 4);
  assert.eq(info.getParentElement(), 4);
  const external = cc.TMXMapInfo.create("maps/external.tmx");
  assert.ok(external.getExternalTilesetFileName().endsWith("maps/spaced.tsx"));
  assert.eq(cc.TMXMapInfo.create("maps/missing.tmx"), null);
  assert.eq(cc.TMXMapInfo.create("maps/malformed.tmx"), null);
  assert.throws(() => cc.TMXMapInfo.create(), "js_cocos2dx_TMXMapInfo_create : wrong number of arguments");
  assert.throws(() => cc.TMXMapInfo.createWithXML("a"), "js_cocos2dx_TMXMapInfo_createWithXML : wrong number of arguments");
  const text = cc.FileUtils.getInstance().getStringFromFile("maps/iso.tmx");
  assert.eq(cc.TMXMapInfo.createWithXML(text, "maps").getOrientation(), 2);
  assert.eq(new cc.TMXMapInfo().initWithXML("<map", ""), false);
  assert.eq(new cc.TMXMapInfo().parseXMLString(text), true);
});

test("setters store values and copies of containers", () => {
  const info = new cc.TMXMapInfo();
  info.setTileProperties({7: {a: 1}, 12: {b: "x"}});
  assert.eq(info.getTileProperties(), {7: {a: 1}, 12: {b: "x"}});
  const props = info.getTileProperties();
  props[7] = 0;
  assert.eq(info.getTileProperties()[7], {a: 1});
  info.setOrientation(9);
  info.setParentElement(3);
  info.setParentGID(-4);
  info.setLayerAttribs(16);
  info.setStoringCharacters(1);
  info.setCurrentString("abc");
  info.setTMXFileName("f.tmx");
  info.setMapSize({width: 2, height: 3});
  info.setTileSize({width: 4, height: 5});
  assert.eq([info.getOrientation(), info.getParentElement(), info.getParentGID(), info.getLayerAttribs(),
             info.isStoringCharacters(), info.getCurrentString(), info.getTMXFileName(), info.getMapSize(), info.getTileSize()],
            [9, 3, -4, 16, true, "abc", "f.tmx", {width: 2, height: 3}, {width: 4, height: 5}]);
  const layer = new cc.TMXLayerInfo();
  info.setLayers([layer, {}, 3]);
  assert.ok(info.getLayers().length === 1 && info.getLayers()[0] === layer);
  info.setLayers([]);
  assert.eq(info.getLayers(), []);
  const tileset = new cc.TMXTilesetInfo();
  info.setTilesets([tileset]);
  assert.ok(info.getTilesets()[0] === tileset);
  info.setObjectGroups([new cc.TMXObjectGroup()]);
  assert.eq(info.getObjectGroups().length, 1);
  info.setProperties(null);
  assert.eq(info.getProperties(), {});
});

test("object groups: objects, properties and offsets", () => {
  const group = new cc.TMXObjectGroup();
  group.setObjects([{name: "a", x: 1}, null, 3]);
  const objects = group.getObjects();
  assert.eq(objects, [{name: "a", x: 1}, 3]);
  objects.push(9);
  assert.eq(group.getObjects().length, 2);
  assert.eq(group.getObject("a"), {name: "a", x: 1});
  group.setProperties({k: "v"});
  assert.eq([group.getProperty("k"), group.getProperty("z")], ["v", null]);
  group.setProperties(null);
  assert.eq(group.getProperties(), {});
  group.setGroupName("g");
  group.setPositionOffset({x: 2, y: 3});
  assert.eq([group.getGroupName(), group.getPositionOffset()], ["g", {x: 2, y: 3}]);
  const layer = new cc.TMXLayerInfo();
  layer.setProperties({p: 1});
  assert.eq(layer.getProperties(), {p: 1});
});

test("refusals: messages and unchanged records", () => {
  const info = new cc.TMXMapInfo();
  const group = new cc.TMXObjectGroup();
  const cases = [
    [() => group.setProperties(5), "js_cocos2dx_TMXObjectGroup_setProperties : Error processing arguments"],
    [() => group.setObjects(5), "js_cocos2dx_TMXObjectGroup_setObjects : Error processing arguments"],
    [() => group.getObjects(1), "js_cocos2dx_TMXObjectGroup_getObjects : wrong number of arguments"],
    [() => group.setPositionOffset({x: NaN, y: 0}), "js_cocos2dx_TMXObjectGroup_setPositionOffset : Error processing arguments"],
    [() => info.setLayers(5), "js_cocos2dx_TMXMapInfo_setLayers : Error processing arguments"],
    [() => info.setTileProperties(5), "js_cocos2dx_TMXMapInfo_setTileProperties : Error processing arguments"],
    [() => info.getLayers(1), "js_cocos2dx_TMXMapInfo_getLayers : wrong number of arguments"],
    [() => info.getTilesets(1), "js_cocos2dx_TMXMapInfo_getTilesets : wrong number of arguments"],
    [() => info.getMapSize(1), "js_cocos2dx_TMXMapInfo_getMapSize : wrong number of arguments: 1, was expecting 0"],
    [() => new cc.TMXTilesetInfo().getRectForGID(NaN), "js_cocos2dx_TMXTilesetInfo_getRectForGID : Error processing arguments"],
    [() => new cc.TMXTilesetInfo().getRectForGID(), "js_cocos2dx_TMXTilesetInfo_getRectForGID : wrong number of arguments: 0, was expecting 1"],
  ];
  for (const [fn, message] of cases) assert.throws(fn, message);
  assert.eq(group.getObjects(), []);
  // A tileset without an image still answers (one column).
  assert.eq(new cc.TMXTilesetInfo().getRectForGID(3), {x: 0, y: 0, width: 0, height: 0});
});
