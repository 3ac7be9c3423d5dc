// Names in log lines: a file name, path, key or URL given by a script is
// shown whole up to 200 bytes; a longer one is cut there and followed by
// its full length, so a 16 MB name makes a short line.

const HUGE = "n".repeat(16 << 20);
const CUT = "n".repeat(200) + "\\.\\.\\. \\(16777216 bytes\\)";
const line = (text) => new RegExp("^" + text.replace("NAME", CUT) + "$");
const fu = cc.FileUtils.getInstance();

loggedCases([
  ["new cc.Sprite(file)", () => new cc.Sprite(HUGE), (v) => v instanceof cc.Sprite, line("TextureCache: NAME is not found")],
  ["new cc.Sprite(#frame)", () => new cc.Sprite("#" + HUGE), (v) => v instanceof cc.Sprite,
   line("Sprite: no sprite frame named NAME")],
  ["cc.Image initWithImageFile", () => new cc.Image().initWithImageFile(HUGE), (v) => v === false,
   line('Image: "NAME" not found')],
  ["sprite frames from a plist", () => cc.SpriteFrameCache.getInstance().addSpriteFrames(HUGE), (v) => v === undefined,
   line("SpriteFrameCache: NAME is not found")],
  ["a tile map", () => new cc.TMXTiledMap(HUGE), (v) => v instanceof cc.TMXTiledMap, line("TMX: file NAME not found")],
  ["a property list", () => fu.getValueMapFromFile(HUGE), (v) => typeof v === "object", line('FileUtils: property list "NAME" not found')],
  ["a particle file", () => new cc.ParticleSystem(HUGE), (v) => v instanceof cc.ParticleSystem,
   line('ParticleSystem: particle file "NAME" not found')],
  ["a sound", () => jsb.AudioEngine.play2d(HUGE), (v) => v === -1, line('AudioEngine: cannot find "NAME"')],
  ["a bitmap font", () => new cc.LabelBMFont("a", HUGE), (v) => v instanceof cc.LabelBMFont,
   line('Label bitmap font: cannot find the file "NAME"')],
  ["animations from a plist", () => cc.AnimationCache.getInstance().addAnimations(HUGE), (v) => v === undefined,
   line("AnimationCache: NAME is not found")],
  ["an armature file", () => ccs.ArmatureDataManager.getInstance().addArmatureFileInfo(HUGE), (v) => v === undefined,
   line("ArmatureDataManager: NAME is not found")],
  // Names that data files give are cut the same way.
  ["a tile map's layer named in its data", () => cc.TMXTiledMap.createWithXML(
    `<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8"><layer name="${HUGE}" width="1" ` +
    'height="1"><data encoding="csv">1,1</data></layer></map>', ""), (v) => v === null,
   line("TMX: \\(text\\): layer NAME has more tiles than cells")],
  ["a name of 200 bytes is whole", () => new cc.Sprite("#" + "é".repeat(100)), (v) => v instanceof cc.Sprite,
   line("Sprite: no sprite frame named " + "é".repeat(100))],
  // A cut never splits a character: 201 bytes of two-byte characters keep 100 of them.
  ["a longer name is cut between characters", () => new cc.Sprite("#x" + "é".repeat(100)), (v) => v instanceof cc.Sprite,
   line("Sprite: no sprite frame named x" + "é".repeat(99) + "\\.\\.\\. \\(201 bytes\\)")],
]);

test("URLs are cut in every line they are named in", () => {
  for (const make of [() => new WebSocket("ws://" + HUGE + "/"), () => SocketIO.connect("http://" + HUGE + "/")]) {
    const logs = harness.logs(make);
    assert.ok(logs.length >= 1, String(make));
    for (const l of logs) assert.ok(l.length < 400 && /\.\.\. \(167772\d\d bytes\)/.test(l), l.slice(0, 500));
  }
});

// A chain of nodes whose deepest is at the depth limit (2,048 levels below the root).
function deepestOfChain() {
  let node = new cc.Node();
  const root = node;
  for (let i = 0; i < 2048; i++) {
    const child = new cc.Node();
    node.addChild(child);
    node = child;
  }
  return [root, node];
}
const CUT_AT = (bytes) => "n".repeat(200) + `\\.\\.\\. \\(${bytes} bytes\\)`;

loggedCases([
  ["node names in the depth limit's line", () => {
    const [root, deepest] = deepestOfChain();
    deepest.setName(HUGE);
    const child = new cc.Node();
    child.setName(HUGE);
    deepest.addChild(child);
    return [root, child.getParent()];
  }, (v) => v[1] === null,
   new RegExp(`^Node::addChild: the tree would be more than 2048 levels deep; cocos2d::Node "${CUT}" is not added under ` +
              `cocos2d::Node "${CUT}"$`)],
  ["an asset manifest's search path that leaves the storage", () => {
    const store = fu.getWritablePath() + "log_names_store/";
    fu.createDirectory(store);
    fu.writeStringToFile(JSON.stringify({ version: "1.0.0", searchPaths: [HUGE + "/.."] }), store + "project.manifest");
    return new cc.AssetsManager("log_names_none.manifest", store);
  }, (v) => v instanceof cc.AssetsManager,
   new RegExp(`^AssetsManagerEx: search path '${CUT_AT(16777219)}' left out \\(outside the storage path\\)$`)],
]);

test("a skeleton's constructor that cannot load its files names them cut, in its line and its error", () => {
  for (const make of [() => new sp.SkeletonAnimation(HUGE, HUGE + "a"), () => new sp.Skeleton(HUGE, HUGE + "a")]) {
    const r = harness.call(make);
    assert.eq(r.status, "threw");
    const cut = new RegExp(`^js_cocos2dx_spine_\\w+ : cannot load the skeleton "${CUT}" with the atlas "${CUT_AT(16777217)}"$`);
    assert.ok(cut.test(r.message), r.message.slice(0, 500));
    assert.ok(r.logs.includes(r.message), String(make));
    for (const l of r.logs) assert.ok(l.length < 600, l.slice(0, 500));
  }
});
