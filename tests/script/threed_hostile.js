// Hostile 3D files: each is refused with its caller's failure value and one
// log line naming the file and the limit, or (deep chains of nodes and
// joints) loaded without native recursion. The files are made here.

// A quad: 4 positions (48 bytes) and 6 16-bit indices (12 bytes), then the
// bytes of `tail` (a typed array) in its buffer.
function quadModel(extra, tail) {
  const bytes = new Uint8Array(60 + (tail ? tail.byteLength : 0));
  new Float32Array(bytes.buffer, 0, 12).set([-0.5, 0, 0, 0.5, 0, 0, 0.5, 1, 0, -0.5, 1, 0]);
  new Uint16Array(bytes.buffer, 48, 6).set([0, 1, 2, 0, 2, 3]);
  if (tail) bytes.set(new Uint8Array(tail.buffer), 60);
  return Object.assign({
    asset: { version: "2.0" },
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1 }] }],
    buffers: [{ byteLength: bytes.length, uri: "data:application/octet-stream;base64," + models3d.base64(bytes) }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: 48 }, { buffer: 0, byteOffset: 48, byteLength: 12 }],
    accessors: [{ bufferView: 0, componentType: 5126, count: 4, type: "VEC3" },
                { bufferView: 1, componentType: 5123, count: 6, type: "SCALAR" }],
  }, extra);
}

// The quad's text with the node's extras nested `levels` arrays deep: the
// whole document then nests levels + 3 deep (document, nodes, node).
function deepText(levels) {
  return JSON.stringify(quadModel()).replace('"nodes":[{"mesh":0}]',
    `"nodes":[{"mesh":0,"extras":${"[".repeat(levels)}${"]".repeat(levels)}}]`);
}

// A binary glTF of one JSON chunk.
function writeGlb(path, text) {
  while (text.length % 4) text += " ";
  const bytes = [];
  const u32 = (v) => bytes.push(v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255);
  u32(0x46546c67); u32(2); u32(20 + text.length);
  u32(text.length); u32(0x4e4f534a);
  for (let i = 0; i < text.length; i++) bytes.push(text.charCodeAt(i));
  harness.writeBytes(path, bytes);
}

// 2^62 + 1 elements: (count - 1) x stride wraps to 0 for strides 4 and 12.
const HUGE = "4611686018427387905";

// The quad with a joint animated along y: accessor 2 the key times, 3 the
// translations (both read from the positions' view).
function animated() {
  const model = quadModel({
    nodes: [{ mesh: 0 }, { name: "arm" }],
    animations: [{ name: "lift", samplers: [{ input: 2, output: 3 }],
                   channels: [{ sampler: 0, target: { node: 1, path: "translation" } }] }],
  });
  model.accessors.push({ bufferView: 0, componentType: 5126, count: 2, type: "SCALAR" },
                       { bufferView: 0, componentType: 5126, count: 2, type: "VEC3" });
  return model;
}

// Sets accessor `index`'s count to the text `count` (a number JSON keeps but
// a script number cannot hold).
function countText(model, index, count) {
  model.accessors[index].count = 987654321;
  return JSON.stringify(model).replace("987654321", count);
}

harness.writeFile("h3d_deep_ok.gltf", deepText(509));
harness.writeFile("h3d_deep.gltf", deepText(20000));
writeGlb("h3d_deep.glb", deepText(20000));
writeGlb("h3d_deep_ok.glb", deepText(509));
harness.writeFile("h3d_positions.gltf", countText(quadModel(), 0, HUGE));
harness.writeFile("h3d_times.gltf", countText(animated(), 2, HUGE));
harness.writeFile("h3d_animated.gltf", JSON.stringify(animated()));
const overlapping = quadModel();
overlapping.bufferViews[0].byteStride = 4;
harness.writeFile("h3d_overlap.gltf", JSON.stringify(overlapping));

const system = (quota, children) => JSON.stringify({ quota, systems: children.map((q) => ({ quota: q })) });
harness.writeFile("h3d_sixteen.json", system(1000000, Array(15).fill(1000000)));
harness.writeFile("h3d_halves.json", system(500000, [500000]));

const sprite = (path) => () => jsb.Sprite3D.create(path);
const animation = (path) => () => jsb.Animation3D.create(path);
const particles = (path) => () => jsb.PUParticleSystem3D.create(path);
const isA = (Class) => (v) => v instanceof Class;

// [case, call, check of the result, the one log line (null: none)]
const CASES = [
  ["a .gltf nested 512 deep loads", sprite("h3d_deep_ok.gltf"), isA(jsb.Sprite3D), null],
  ["a .gltf nested 20,003 deep", sprite("h3d_deep.gltf"), (v) => v === null,
   /^Sprite3D: cannot load "h3d_deep\.gltf": JSON nested deeper than 512 levels$/],
  ["a .glb nested 512 deep loads", sprite("h3d_deep_ok.glb"), isA(jsb.Sprite3D), null],
  ["a .glb whose JSON chunk nests 20,003 deep", sprite("h3d_deep.glb"), (v) => v === null,
   /^Sprite3D: cannot load "h3d_deep\.glb": JSON nested deeper than 512 levels$/],
  ["the animation of a .gltf nested 20,003 deep", animation("h3d_deep.gltf"), (v) => v === null,
   /^Bundle3D: cannot load "h3d_deep\.gltf": JSON nested deeper than 512 levels$/],
  ["positions of 2^62+1 elements 12 bytes apart", sprite("h3d_positions.gltf"), (v) => v === null,
   /^Sprite3D: cannot load "h3d_positions\.gltf": accessor 0 reaches past its buffer view \(4611686018427387905 elements 12 bytes apart from byte 0 of 48\)$/],
  ["key times of 2^62+1 elements 4 bytes apart (the animation)", animation("h3d_times.gltf"), (v) => v === null,
   /^Bundle3D: cannot load "h3d_times\.gltf": accessor 2 reaches past its buffer view \(4611686018427387905 elements 4 bytes apart from byte 0 of 48\)$/],
  ["key times of 2^62+1 elements 4 bytes apart (the sprite)", sprite("h3d_times.gltf"), (v) => v === null,
   /^Sprite3D: cannot load "h3d_times\.gltf": accessor 2 /],
  ["positions of 12 bytes only 4 bytes apart", sprite("h3d_overlap.gltf"), (v) => v === null,
   /^Sprite3D: cannot load "h3d_overlap\.gltf": accessor 0 has elements of 12 bytes only 4 bytes apart$/],
  ["the same animation with 2 key times loads", animation("h3d_animated.gltf"),
   (v) => v instanceof jsb.Animation3D && v.getDuration() === 0, null],
  ["16 particle systems of 1,000,000 each", particles("h3d_sixteen.json"), (v) => v === null,
   /^PUParticleSystem3D: "h3d_sixteen\.json" is malformed: the quotas of its systems add up to more than 1000000$/],
  ["2 particle systems of 500,000 each load", particles("h3d_halves.json"), isA(jsb.PUParticleSystem3D), null],
];

loggedCases(CASES);

test("createAsync of a .gltf nested 20,003 deep calls back with null after one log line", () => {
  const calls = [];
  const logs = harness.logs(() => {
    jsb.Sprite3D.createAsync("h3d_deep.gltf", (s, p) => calls.push([s, p]), null, "p");
    for (let i = 0; i < 200 && calls.length === 0; i++) {
      harness.step();
      audioCapture.wait(5);
    }
  });
  assert.eq(calls, [[null, "p"]]);
  assert.eq(logs.length, 1, logs.join("\n"));
  assert.ok(/^Sprite3D: cannot load ".*\/h3d_deep\.gltf": JSON nested deeper than 512 levels$/.test(logs[0]), logs[0]);
});

test("50,000 nodes chained child to parent in reverse index order place the deepest mesh", () => {
  // Node i holds node i - 1 and moves it 1 up: node 0, at the bottom, holds the quad.
  const nodes = [];
  for (let i = 0; i < 50000; i++) nodes.push(i === 0 ? { mesh: 0, translation: [0, 1, 0] } : { children: [i - 1], translation: [0, 1, 0] });
  harness.writeFile("h3d_chain.gltf", JSON.stringify(quadModel({ nodes })));
  const s = jsb.Sprite3D.create("h3d_chain.gltf");
  assert.ok(s instanceof jsb.Sprite3D);
  const box = s.getAABB();
  assert.near([box.min.x, box.min.y, box.max.x, box.max.y], [-0.5, 50000, 0.5, 50001], 1e-3);
});

// The quad skinned wholly to joint `joint` of a skin over the nodes `joints`
// (node 0 holds the quad).
function skinnedQuadOf(nodes, joints, joint) {
  // Joint indices (32-bit: they may pass 16 bits), then weights.
  const tail = new Uint32Array(32);
  tail.set([joint, 0, 0, 0, joint, 0, 0, 0, joint, 0, 0, 0, joint, 0, 0, 0]);
  new Float32Array(tail.buffer, 64, 16).set([1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]);
  const model = quadModel({ nodes: [{ mesh: 0, skin: 0 }].concat(nodes), skins: [{ joints }] }, tail);
  model.bufferViews.push({ buffer: 0, byteOffset: 60, byteLength: 64 }, { buffer: 0, byteOffset: 124, byteLength: 64 });
  model.accessors.push({ bufferView: 2, componentType: 5125, count: 4, type: "VEC4" },
                       { bufferView: 3, componentType: 5126, count: 4, type: "VEC4" });
  model.meshes[0].primitives[0].attributes.JOINTS_0 = 2;
  model.meshes[0].primitives[0].attributes.WEIGHTS_0 = 3;
  return JSON.stringify(model);
}

const QUAD = [-0.5, 0, 0, 0.5, 0, 0, 0.5, 1, 0, -0.5, 1, 0];

test("a skin of 100,000 joints in one chain poses the quad hung from the deepest", () => {
  // Joint i (node i + 1) holds joint i + 1, each 1 up; the quad hangs from
  // the last one, whose bind pose is its rest pose: posed, the quad is where
  // it was made.
  const count = 100000;
  const nodes = [];
  for (let i = 0; i < count; i++) nodes.push(i + 1 < count ? { children: [i + 2], translation: [0, 1, 0] } : { translation: [0, 1, 0] });
  harness.writeFile("h3d_joints.gltf", skinnedQuadOf(nodes, nodes.map((n, i) => i + 1), count - 1));
  const s = jsb.Sprite3D.create("h3d_joints.gltf");
  assert.ok(s instanceof jsb.Sprite3D);
  assert.eq([s.getSkeleton().getBoneCount(), s.getSkeleton().getRootCount()], [count, 1]);
  assert.near(testModels.posedVertices(s.getMesh()), QUAD, 1e-2);
});

test("joints whose nodes form a cycle load with the cycle cut: one root", () => {
  harness.writeFile("h3d_cycle.gltf", skinnedQuadOf([{ children: [2] }, { children: [3] }, { children: [1] }], [1, 2, 3], 2));
  const s = jsb.Sprite3D.create("h3d_cycle.gltf");
  assert.ok(s instanceof jsb.Sprite3D);
  assert.eq([s.getSkeleton().getBoneCount(), s.getSkeleton().getRootCount()], [3, 1]);
  assert.near(testModels.posedVertices(s.getMesh()), QUAD, 1e-6);
});
