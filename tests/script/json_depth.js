// Every JSON reader of data files refuses a document nested deeper than 512
// arrays and objects the way it refuses a malformed one (its failure value
// and a log line with the reason) instead of following it down, and reads a
// document nested exactly 512 deep. (Builder documents, Socket.IO packets and
// asset manifests have their cases beside their other tests.)
require("spine_files.js");

// A JSON object: `base` with a member "deep" nesting `levels` - 1 arrays, so
// the whole document nests `levels` deep.
function nested(base, levels) {
  const inner = "[".repeat(levels - 1) + "]".repeat(levels - 1);
  const text = JSON.stringify(base);
  return `${text.slice(0, -1)}${text.length > 2 ? "," : ""}"deep":${inner}}`;
}
const TOO_DEEP = 1000000;
const REFUSED = /JSON parse error at offset \d+: nested deeper than 512 levels/;

harness.writeFile("depth_plane.obj", "v -5 0 -5\nv -5 0 5\nv 5 0 5\nv 5 0 -5\nf 1 2 3\nf 1 3 4\n");
harness.writeFile("depth_system.json", JSON.stringify({ quota: 10 }));
const actionRoot = new cc.Node();

// [reader, load(path, levels) -> whether a document of that nesting loaded]
const write = (path, base, levels) => { harness.writeFile(path, nested(base, levels)); return path; };
const READERS = [
  ["armature file", (path, levels) => {
    ccs.ArmatureDataManager.getInstance().addArmatureFileInfo(write(path, { armatures: [{ name: path, bones: [] }] }, levels));
    return ccs.Armature.create(path) !== null;
  }],
  ["skeleton file", (path, levels) =>
    sp.SkeletonAnimation.create(...spineFiles.write(path, nested(spineFiles.SKELETON, levels))) !== null],
  ["skeleton atlas", (path, levels) =>
    sp.SkeletonAnimation.create(...spineFiles.write(path, undefined, nested(spineFiles.ATLAS, levels))) !== null],
  ["3D particle file", (path, levels) => jsb.PUParticleSystem3D.create(write(path, { quota: 10 }, levels)) !== null],
  ["3D particle material file", (path, levels) => {
    harness.writeFile(path, `{"glow":${nested({ blend: { src: "one", dst: "one" } }, levels - 1)}}`);
    return jsb.PUParticleSystem3D.create("depth_system.json", path) !== null;
  }],
  ["navigation-mesh settings", (path, levels) =>
    jsb.NavMesh.create("depth_plane.obj", write(path, { cellSize: 0.3 }, levels)) !== null],
  ["ccs.ComAttribute.parse", (path, levels) => ccs.ComAttribute.create().parse(write(path, { a: 1 }, levels))],
  ["ccs.ActionManager.initWithDictionaryEx", (path, levels) => {
    try {
      ccs.ActionManager.getInstance().initWithDictionaryEx(path, nested({ actionlist: [] }, levels), actionRoot);
      return true;
    } catch (e) {
      assert.eq(e.message, "js_cocos2dx_studio_ActionManagerEx_initWithDictionaryEx : Error processing arguments");
      return false;
    }
  }],
];

for (const [what, load] of READERS) {
  test(`${what}: nested deeper than 512 levels is refused and logged; 512 levels are read`, () => {
    const slug = what.replace(/[^a-z0-9]/gi, "_");
    let loaded;
    const logs = harness.logs(() => { loaded = load(`${slug}_deep`, TOO_DEEP); });
    assert.eq(loaded, false);
    assert.ok(logs.some((l) => REFUSED.test(l)), logs.join("\n"));
    assert.eq(load(`${slug}_512`, 512), true);
  });
}

// Every reader short of memory for the document (its reader's pool) fails
// the way it fails a malformed one, with the reason in its line, and reads
// the document once there is room.
for (const [what, load] of READERS) {
  test(`${what}: a document there is no memory for is refused and logged`, () => {
    const slug = what.replace(/[^a-z0-9]/gi, "_");
    let loaded;
    testLibraryMemory.limit(16 * 1024);
    let logs;
    try {
      logs = harness.logs(() => { loaded = load(`${slug}_short`, 3); });
    } finally {
      testLibraryMemory.lift();
    }
    assert.eq(loaded, false);
    assert.ok(logs.some((l) => / out of memory while reading JSON/.test(l)), logs.join("\n"));
    assert.eq(load(`${slug}_roomy`, 3), true);
  });
}
