// The data-format page (docs/formats.md): each example block is saved under
// the file name of its opening line and loaded through the real reader, which
// must find in it what the example says; the defaults the page lists are the
// readers' own; the key-code table is the numbering listeners receive.

const fu = cc.FileUtils.getInstance();
const PAGE = fu.getStringFromFile("../../../docs/formats.md");  // from tests/fixtures/game
const STEP = 1 / 60;

// Example blocks: ```<language> <file name> ... ```.
const EXAMPLES = {};
for (const m of PAGE.matchAll(/^```\w+ (\S+)\n([\s\S]*?)^```$/gm)) EXAMPLES[m[1]] = m[2];
const json = (name) => JSON.parse(EXAMPLES[name]);
for (const [name, text] of Object.entries(EXAMPLES)) harness.writeFile(name, text);

// The images the examples name (hero_body.png is also the builder's).
images3d.png("hero_body.png", 10, 20, () => [200, 120, 40, 255]);
images3d.png("hero_arm.png", 8, 4, () => [40, 120, 200, 255]);
images3d.png("goblin.png", 32, 32, () => [90, 160, 60, 255]);
images3d.png("spark.png", 4, 4, () => [255, 255, 255, 255]);

// The rows of the first table after the heading `title`: {key: cells} for
// each backticked key of a row's first cell.
function tableAfter(title) {
  const start = PAGE.indexOf(`\n## ${title}\n`);
  assert.ok(start >= 0, `no section "${title}"`);
  const lines = PAGE.slice(start).split("\n");
  let at = lines.findIndex((l) => l.startsWith("| "));
  const rows = {};
  for (at += 2; at < lines.length && lines[at].startsWith("|"); at++) {
    const cells = lines[at].split(" | ").map((c) => c.replace(/^\| ?| ?\|$/g, "").trim());
    for (const key of cells[0].matchAll(/`(\w+)`/g)) rows[key[1]] = cells;
  }
  return rows;
}
const defaultOf = (text) => (text === "true" || text === "false" ? text === "true" : Number(text));

test("the page holds one example per format, each well-formed", () => {
  assert.eq(Object.keys(EXAMPLES).sort(), ["glow.material", "goblin.atlas.json", "goblin.json", "hero.json",
    "hero_stats.json", "level.obj", "level_nav.json", "panel_actions.json", "project.manifest", "sparks.json",
    "sparks_materials.json", "title.ccbj", "version.manifest"]);
  for (const [name, text] of Object.entries(EXAMPLES)) {
    if (name.endsWith(".obj") || name.endsWith(".material")) continue;
    assert.ok(harness.call(() => JSON.parse(text)).status === "ok", `${name} is JSON`);
  }
});

test("armature file: bones and their displays, the texture's pivot, the movement and its frame event", () => {
  const manager = ccs.ArmatureDataManager.getInstance();
  assert.eq(harness.logs(() => manager.addArmatureFileInfo("hero.json")), []);
  const hero = ccs.Armature.create("hero");
  const [body, arm] = [hero.getBone("body"), hero.getBone("arm")];
  assert.ok(arm.getParentBone() === body && body.getParentBone() === null);
  // The images sit beside the file, which is on the search path too.
  assert.eq([body.getDisplayRenderNode().getContentSize(), arm.getDisplayRenderNode().getContentSize()],
    [{ width: 10, height: 20 }, { width: 8, height: 4 }]);
  assert.eq(arm.getDisplayRenderNode().getAnchorPoint(), { x: 0, y: 0.5 });
  const wave = hero.getAnimation().getAnimationData().getMovement("wave");
  assert.eq([wave.duration, wave.loop], [10, true]);
  const seen = [];
  const anim = hero.getAnimation();
  anim.setFrameEventCallFunc((bone, name) => seen.push(`${bone.getName()}.${name}`));
  anim.play("wave");
  for (let i = 0; i < 4; i++) anim.update(STEP);
  assert.eq(seen, [], "not before frame 5");
  for (let i = 0; i < 2; i++) anim.update(STEP);
  assert.eq(seen, ["arm.up"]);
  manager.removeArmatureFileInfo("hero.json");
});

test("action list: the tagged node moves, fades in, turns and is tinted", () => {
  const root = new cc.Node();
  const panel = new cc.Node();
  panel.setTag(3);
  root.addChild(new cc.Node());
  root.getChildren()[0].addChild(panel);
  const manager = ccs.ActionManager.getInstance();
  manager.initWithDictionaryEx("panel_actions.json", fu.getStringFromFile("panel_actions.json"), root);
  const action = manager.getActionByName("panel_actions.json", "slide_in");
  assert.eq(action.getLoop(), false);
  assert.near([action.getUnitTime(), action.getTotalTime()], [0.05, 0.25]);
  action.updateToFrameByTime(0);
  assert.eq([panel.getPositionX(), panel.getPositionY(), panel.getOpacity()], [-100, 50, 0]);
  action.updateToFrameByTime(0.25);
  assert.eq([panel.getPositionX(), panel.getPositionY(), panel.getOpacity(), panel.getRotation()], [60, 50, 255, 10]);
  assert.eq(panel.getColor(), { r: 255, g: 200, b: 0 });
  manager.releaseActions();
});

test("builder document: the graph, the owner's callback and the sequence played as it loads", () => {
  const calls = [];
  const owner = { onStart() { calls.push("start"); } };
  const reader = cc._Reader.create();
  const root = reader.load("title.ccbj", owner);
  assert.eq([root.getName(), root.getContentSize()], ["root", { width: 320, height: 240 }]);
  const logo = root.getChildByName("logo");
  assert.ok(logo instanceof cc.Sprite);
  assert.eq([logo.getTag(), logo.getPositionX(), logo.getPositionY(), logo.getContentSize()],
    [1, 160, 180, { width: 10, height: 20 }]);
  const manager = reader.getAnimationManager();
  assert.eq([manager.getDocumentControllerName(), manager.getRunningSequenceName()], ["TitleScreen", "intro"]);
  assert.near(manager.getSequenceDuration("intro"), 0.5);
  assert.eq(logo.getOpacity(), 0);
  harness.step(40, STEP);
  assert.eq([logo.getOpacity(), manager.getRunningSequenceName()], [255, null]);
  root.getChildByName("menu").getChildByName("start").activate();
  assert.eq(calls, ["start"]);
});

test("skeleton and atlas: bones, slots showing region attachments, the animation and its event", () => {
  const node = new sp.SkeletonAnimation("goblin.json", "goblin.atlas.json");
  const neck = node.findBone("neck");
  assert.eq([neck.data.length, neck.parent.data.name, neck.y], [10, "hip", 20]);
  assert.eq([node.findSlot("head").attachment.name, node.findSlot("torso").attachment.name], ["head", "torso"]);
  const events = [];
  node.setEventListener((track, e) => events.push([e.data.name, e.intValue]));
  const entry = node.setAnimation(0, "nod", false);
  assert.eq(entry.animation.duration, 1);
  node.update(0.5);
  assert.near(node.findBone("neck").rotation, -20, 1e-4);
  assert.eq(events, [["step", 1]]);
});

test("3D particle system and material: size, emitter, affectors, the material's texture and blend", () => {
  let system;
  assert.eq(harness.logs(() => { system = jsb.PUParticleSystem3D.create("sparks.json", "sparks_materials.json"); }), []);
  assert.eq([system.getParticleQuota(), system.getMaterialName(), system.getDefaultWidth(), system.getDefaultHeight()],
    [100, "spark", 0.5, 0.5]);
  assert.eq(system.getBlendFunc(), { src: 0x302, dst: 1 });  // src_alpha, one
  system.startParticleSystem();
  system.forceUpdate(1);
  assert.eq(testParticles3D.particles(system).length, 20, "20 a second");
  system.forceUpdate(0.5);
  const first = testParticles3D.particles(system)[0];
  // A quarter of its life: a quarter of the way to transparent red, falling.
  assert.near([first.r, first.g, first.b, first.a], [1, 0.6, 0.15, 0.75], 1e-5);
  assert.near(first.y, 0.5 * (3 - 9.8 * 0.5), 1e-4);
});

test("3D particle system: the page's defaults are an empty file's", () => {
  harness.writeFile("formats_empty_system.json", "{}");
  const system = jsb.PUParticleSystem3D.create("formats_empty_system.json");
  const rows = tableAfter("3D particle systems and their materials");
  const read = { quota: system.getParticleQuota(), defaultWidth: system.getDefaultWidth(),
    defaultHeight: system.getDefaultHeight(), defaultDepth: system.getDefaultDepth(),
    scaleVelocity: system.getParticleSystemScaleVelocity(), maxVelocity: system.getMaxVelocity(),
    emittedEmitterQuota: system.getEmittedEmitterQuota(), emittedSystemQuota: system.getEmittedSystemQuota(),
    keepLocal: system.isKeepLocal() };
  for (const [key, value] of Object.entries(read)) assert.eq(value, defaultOf(rows[key][2]), key);
});

test("navigation mesh: the settings as written, and the page's defaults without a settings file", () => {
  const mesh = jsb.NavMesh.create("level.obj", "level_nav.json");
  assert.ok(mesh instanceof jsb.NavMesh);
  const written = json("level_nav.json");
  const built = testNavMesh.settings(mesh);
  for (const key of ["cellSize", "cellHeight", "agentRadius", "agentHeight", "tileSize"]) {
    assert.near(built[key], written[key], 1e-6, key);
  }
  assert.eq(built.offMeshLinks, [{ start: [-3, 0, 0], end: [3, 0, 0], radius: 0.5, bidirectional: false }]);
  const plain = testNavMesh.settings(jsb.NavMesh.create("level.obj", ""));
  const rows = tableAfter("Navigation meshes");
  for (const key of ["cellSize", "cellHeight", "agentHeight", "agentRadius", "agentMaxClimb", "agentMaxSlope",
    "tileSize", "maxObstacles"]) {
    assert.near(plain[key], defaultOf(rows[key][2]), 1e-6, key);
  }
  assert.eq(plain.offMeshLinks, []);
});

test("key codes: the table covers the numbering, and listeners receive its codes", () => {
  const start = PAGE.indexOf("\n## Key codes\n");
  const rows = PAGE.slice(start).split("\n").filter((l) => /^\| \d/.test(l)).map((l) => {
    const [codes, names] = l.split(" | ");
    const [first, last = first] = codes.slice(2).split("..").map(Number);
    return { first, last, names };
  });
  let next = 0;
  for (const { first, last, names } of rows) {
    assert.eq(first, next, "no gap");
    const listed = names.split(", ").length;
    assert.ok(listed === last - first + 1 || (/ \.\. /.test(names) && listed === 1), `names of ${first}..${last}`);
    next = last + 1;
  }
  assert.eq(next, 166);
  const node = actionFrames.stage();
  const heard = [];
  const keys = cc.EventListenerKeyboard.create();
  keys.onKeyPressed = (code) => heard.push(["down", code]);
  keys.onKeyReleased = (code) => heard.push(["up", code]);
  const dispatcher = cc.Director.getInstance().getEventDispatcher();
  dispatcher.addEventListenerWithSceneGraphPriority(keys, node);
  const codes = [6, 26, 59, 76, 124, 149, 164];
  for (const code of codes) {
    engineInput.key(code, true);
    engineInput.key(code, false);
  }
  dispatcher.removeListener(keys);
  assert.eq(heard, codes.flatMap((code) => [["down", code], ["up", code]]));
  const row = (code) => rows.find((r) => r.first === code).names;
  assert.eq([row(6), row(59), row(164)], ["`KEY_ESCAPE` (`KEY_BACK`)", "`KEY_SPACE`", "`KEY_ENTER`"]);
});

test("asset manifest: the local manifest's fields", () => {
  const example = json("project.manifest");
  const manager = new cc.AssetsManager("project.manifest", "formats_store_a/");
  const local = manager.getLocalManifest();
  assert.eq([local.isLoaded(), local.getVersion(), local.getPackageUrl(), local.getManifestFileUrl(),
    local.getVersionFileUrl(), local.getSearchPaths()],
  [true, example.version, example.packageUrl, example.remoteManifestUrl, example.remoteVersionUrl, example.searchPaths]);
});

test("asset manifest and version file against a server: the version file decides, then an update by the manifest", () => {
  const peer = testPeer.start();
  const served = `http://127.0.0.1:${peer.port}/files`;
  const searchPaths = fu.getSearchPaths();
  const get = (path) => {
    const xhr = new XMLHttpRequest();
    let done = false;
    xhr.onloadend = () => { done = true; };
    if (path.startsWith("/zip/")) {
      xhr.open("POST", `http://127.0.0.1:${peer.port}${path}`);
      xhr.send(JSON.stringify({ entries: [{ name: "art/hero.txt", text: "hero", store: true }] }));
    } else {
      xhr.open("GET", `http://127.0.0.1:${peer.port}${path}`);
      xhr.send();
    }
    assert.ok(testPeer.until(() => done), path);
    return xhr.responseText;
  };
  try {
    // The server: the examples with their host replaced, the files they list.
    for (const name of ["project.manifest", "version.manifest"]) {
      harness.writeFile(`game/${name}`, EXAMPLES[name].split("https://cdn.example.com").join(served));
    }
    harness.writeFile("game/levels/level1.json", "hello");
    assert.eq(get("/zip/game/art/pack1.zip"), json("project.manifest").assets["art/pack1.zip"].md5);
    const run = (version, storage, start, ends) => {
      harness.writeFile(`formats_local_${version}.manifest`, JSON.stringify({ version,
        remoteManifestUrl: `${served}/game/project.manifest`, remoteVersionUrl: `${served}/game/version.manifest` }));
      const manager = new cc.AssetsManager(`formats_local_${version}.manifest`, storage);
      const codes = [];
      const listener = cc.EventListenerAssetsManager.create(manager, (e) => codes.push(e.getEventCode()));
      const dispatcher = cc.Director.getInstance().getEventDispatcher();
      dispatcher.addEventListenerWithFixedPriority(listener, 1);
      start(manager);
      const ended = testPeer.until(() => codes.some((c) => ends.includes(c)), 8000);
      dispatcher.removeListener(listener);
      assert.ok(ended, JSON.stringify(codes));
      return codes;
    };
    // As new as the version file: up to date without fetching the manifest.
    assert.eq(run("1.2.1", "formats_store_b/", (m) => m.checkUpdate(), [1, 2, 3, 4]), [4]);
    assert.eq(get("/hits/game/project.manifest"), "0");
    // Older: the listed files are fetched, the archive unpacked, the search path added.
    const storage = `${fu.getWritablePath()}formats_store_c/`;
    const codes = run("1.0", storage, (m) => m.update(), [0, 1, 2, 4, 8, 9]);
    assert.eq(codes[codes.length - 1], 8, JSON.stringify(codes));
    assert.eq([fu.getStringFromFile(storage + "levels/level1.json"), fu.getStringFromFile(storage + "art/hero.txt")],
      ["hello", "hero"]);
    assert.ok(!fu.isFileExist(storage + "art/pack1.zip"), "the archive goes once unpacked");
    assert.eq(fu.fullPathForFilename("level1.json"), storage + "levels/level1.json");
  } finally {
    fu.setSearchPaths(searchPaths);
    testPeer.stop();
  }
});

test("component attribute file: members kept by kind, the getters convert, the rest is left out", () => {
  const attribute = ccs.ComAttribute.create();
  assert.eq(attribute.parse("hero_stats.json"), true);
  assert.eq([attribute.getString("name"), attribute.getInt("level"), attribute.getFloat("speed"), attribute.getBool("flying", true)],
    ["Ayla", 7, 2.5, false]);
  assert.eq(attribute.getString("tags", "none"), "none", "an array is not kept");
  assert.eq([attribute.getBool("level"), attribute.getBool("name"), attribute.getString("speed"), attribute.getInt("speed"),
    attribute.getString("flying")], [true, true, "2.5", 2, "false"]);
  const missing = harness.call(() => attribute.parse("no_such_stats.json"));
  assert.eq([missing.value, missing.logs.length], [false, 1]);
  assert.eq(attribute.getInt("level"), 7, "a refused file changes nothing");
});

test("material file: blocks, render states and uniforms as the page says; one opener per line", () => {
  harness.writeFile("glow.vert", "void main() {}");
  harness.writeFile("glow.frag", "void main() {}");
  const material = cc.Material.createWithFilename("glow.material");
  assert.ok(material);
  assert.eq([material.getName(), material.getTechniqueCount(), material.getTechnique().getName()], ["glow", 1, "main"]);
  assert.eq(material.getTechnique().getPassCount(), 1);
  harness.writeFile("two_openers.material", "material m\n{\n  technique t { pass p {\n  }\n  }\n}\n");
  const refused = harness.call(() => cc.Material.createWithFilename("two_openers.material"));
  assert.eq([refused.value, refused.logs.length > 0], [null, true]);
});
