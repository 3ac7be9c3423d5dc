// 3D sprites from model files (OBJ with MTL and textures, skinned glTF),
// the model cache, bounding boxes, triangles, meshes, and the natives'
// forms and messages.

const files = cc.FileUtils.getInstance();
const cache = () => jsb.Sprite3DCache.getInstance();

// The path of the fixtures' images relative to a written model's folder.
function imageFromModel(modelPath, image) {
  const model = files.fullPathForFilename(modelPath).split("/").slice(0, -1);
  const target = files.fullPathForFilename(image).split("/");
  let common = 0;
  while (common < model.length && model[common] === target[common]) common++;
  return "../".repeat(model.length - common) + target.slice(common).join("/");
}

models3d.cube("m3d_cube.obj", 2, { Kd: [0.5, 0.25, 1] });
models3d.skinnedQuad("m3d_quad.gltf", [1, 0, 0, 1]);

test("an OBJ cube: one mesh named after its object, attributes, indices, material colour", () => {
  const sprite = jsb.Sprite3D.create("m3d_cube.obj");
  assert.ok(sprite instanceof jsb.Sprite3D);
  assert.eq(sprite.getMeshCount(), 1);
  const mesh = sprite.getMesh();
  assert.ok(mesh instanceof jsb.Mesh && mesh === sprite.getMeshByIndex(0) && mesh === sprite.getMeshByName("cube"));
  assert.eq([mesh.getName(), mesh.getMeshVertexAttribCount(), mesh.getVertexSizeInBytes(), mesh.getIndexCount()],
    ["cube", 3, 32, 36]);
  // position, normal, texture coordinate, in the programs' numbering
  assert.eq([0, 1, 2].map((i) => mesh.getMeshVertexAttribute(i)), [
    { size: 3, type: 0x1406, vertexAttrib: 0, attribSizeBytes: 12 },
    { size: 3, type: 0x1406, vertexAttrib: 3, attribSizeBytes: 12 },
    { size: 2, type: 0x1406, vertexAttrib: 2, attribSizeBytes: 8 }]);
  assert.eq([mesh.hasVertexAttrib(0), mesh.hasVertexAttrib(2.9), mesh.hasVertexAttrib(4)], [true, true, false]);
  assert.eq([mesh.getIndexFormat(), mesh.getPrimitiveType()], [0x1403, 4]);
  assert.ok(mesh.getMaterial() instanceof cc.Material);
  assert.ok(mesh.getMaterial() !== jsb.Sprite3D.create("m3d_cube.obj").getMesh().getMaterial(), "a material each");
  assert.eq([sprite.getSkeleton(), sprite.getAttachNode("root"), mesh.getSkin(), mesh.getMeshIndexData()],
    [null, null, null, null]);
  assert.eq(sprite.getMeshes().length, 1);
  assert.ok(sprite.getMeshes()[0] === mesh);
});

test("groups, objects and materials each give a mesh; no normals or coordinates leave them out", () => {
  harness.writeFile("m3d_two.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
  harness.writeFile("m3d_two.obj", [
    "mtllib m3d_two.mtl", "v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0",
    "g left", "usemtl red", "f 1 2 3", "usemtl blue", "f 1 3 4",
    "o right", "usemtl red", "f 1 2 4", ""].join("\n"));
  const sprite = jsb.Sprite3D.create("m3d_two.obj");
  assert.eq(sprite.getMeshes().map((m) => [m.getName(), m.getMeshVertexAttribCount(), m.getIndexCount()]),
    [["left_red", 1, 3], ["left_blue", 1, 3], ["right", 1, 3]]);
  assert.eq(jsb.Bundle3D.getTrianglesList("m3d_two.obj").map((p) => [p.x, p.y, p.z]),
    [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 0], [1, 0, 0], [0, 1, 0]]);
});

test("more than 65,535 vertices use unsigned int indices", () => {
  const lines = [];
  for (let i = 0; i < 22000; i++) lines.push(`v ${i} 0 0`, `v ${i} 1 0`, `v ${i} 0 1`, `f ${3 * i + 1} ${3 * i + 2} ${3 * i + 3}`);
  harness.writeFile("m3d_big.obj", lines.join("\n") + "\n");
  const mesh = jsb.Sprite3D.create("m3d_big.obj").getMesh();
  assert.eq([mesh.getIndexFormat(), mesh.getIndexCount()], [0x1405, 66000]);
});

test("missing, malformed and triangle-less models give null and a log line", () => {
  harness.writeFile("m3d_empty.obj", "v 0 0 0\nv 1 0 0\n");
  harness.writeFile("m3d_bad.obj", "v 0 0 0\nf 1 2 3\n");
  harness.writeFile("m3d_bad.gltf", "{ not json");
  harness.writeFile("m3d_model.txt", "v 0 0 0\n");
  for (const path of ["m3d_none.obj", "m3d_empty.obj", "m3d_bad.obj", "m3d_bad.gltf", "m3d_model.txt", ""]) {
    const call = harness.call(() => jsb.Sprite3D.create(path));
    assert.eq([call.status, call.value], ["ok", null], path);
    assert.ok(call.logs.some((l) => l.indexOf("Sprite3D: cannot load") === 0), path);
    const list = harness.call(() => jsb.Bundle3D.getTrianglesList(path));
    assert.eq([list.status, list.value], ["ok", []], path);
    assert.eq(list.logs.filter((l) => l.indexOf("Bundle3D: cannot list the triangles of") === 0).length, 1, path);
  }
});

test("map_Kd relative to the model; create(model, texture) and setTexture", () => {
  models3d.cube("m3d_tex_cube.obj", 1, { map: imageFromModel("m3d_tex_cube.obj", "images/quad.png") });
  const sprite = jsb.Sprite3D.create("m3d_tex_cube.obj");
  assert.ok(sprite, "loads");
  assert.ok(sprite.getMesh(), "has a mesh");
  const other = jsb.Sprite3D.create("m3d_cube.obj", "images/rgb.png");
  assert.ok(other && other.getMeshCount() === 1);
  other.setTexture(null);
  other.setTexture("images/quad.png");
  other.setTexture(new cc.Texture2D());
  assert.throws(() => other.setTexture({}), "Invalid Native Object");
  assert.throws(() => other.setTexture(), "js_cocos2dx_3d_Sprite3D_setTexture : wrong number of arguments");
});

test("the cache: a second create reads no file until its data is removed", () => {
  cache().removeAllSprite3DData();
  const reads = () => testModels.fileReads();
  const before = reads();
  jsb.Sprite3D.create("m3d_cube.obj");
  jsb.Sprite3D.create("m3d_cube.obj");
  assert.eq(reads() - before, 1);
  cache().removeSprite3DData(files.fullPathForFilename("m3d_cube.obj"));
  jsb.Sprite3D.create("m3d_cube.obj");
  assert.eq(reads() - before, 2);
  cache().removeAllSprite3DData();
  jsb.Sprite3D.create("m3d_cube.obj");
  assert.eq(reads() - before, 3);
  const sprite = new jsb.Sprite3D();
  assert.eq([sprite.loadFromCache(files.fullPathForFilename("m3d_cube.obj")), sprite.getMeshCount()], [true, 1]);
  assert.eq(sprite.loadFromCache("m3d_nothing.obj"), false);
  assert.eq([sprite.initWithFile("m3d_quad.gltf"), sprite.getMeshCount()], [true, 1]);
});

test("Sprite3DCache: one script object; destroyInstance unlinks it and the next getInstance is new", () => {
  const first = cache();
  assert.ok(first === cache());
  jsb.Sprite3DCache.destroyInstance();
  assert.throws(() => first.removeAllSprite3DData(), "js_cocos2dx_3d_Sprite3DCache_removeAllSprite3DData : Invalid Native Object");
  const second = cache();
  assert.ok(second !== first && second instanceof jsb.Sprite3DCache);
  second.removeAllSprite3DData();
  assert.throws(() => jsb.Sprite3DCache.destroyInstance(1), "js_cocos2dx_3d_Sprite3DCache_destroyInstance : wrong number of arguments");
});

test("getAABB: the box in world space; its forms and failures", () => {
  const sprite = jsb.Sprite3D.create("m3d_cube.obj");
  const parent = new cc.Node();
  parent.setPosition(100, 0);
  parent.addChild(sprite);
  sprite.setScale(3);
  sprite.setPosition3D({ x: 10, y: 20, z: -5 });
  const box = sprite.getAABB();
  assert.near([box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z], [107, 17, -8, 113, 23, -2], 1e-4);
  assert.eq(Object.keys(box), ["min", "max"]);
  parent.setPosition(0, 0);  // a moved parent moves the box
  const moved = sprite.getAABB();
  assert.near([moved.min.x, moved.max.x], [7, 13], 1e-4);
  // A new plain record each call, its fields writable, enumerable, permanent.
  assert.ok(moved !== sprite.getAABB() && moved.min !== sprite.getAABB().min);
  moved.min.x = 99;
  moved.max = null;
  assert.eq([sprite.getAABB().min.x, Object.getPrototypeOf(moved) === Object.prototype], [7, true]);
  for (const [record, key] of [[moved, "min"], [sprite.getAABB().max, "z"]]) {
    const d = Object.getOwnPropertyDescriptor(record, key);
    assert.eq([d.writable, d.enumerable, d.configurable], [true, true, false], key);
  }
  assert.throws(() => sprite.getAABB(1), "wrong number of arguments");
  const call = harness.call(() => jsb.Sprite3D.prototype.getAABB.call(new cc.Node()));
  assert.eq([call.status, call.message], ["threw", "js_cocos2dx_Sprite3D_getAABB : Invalid Native Object"]);
  assert.eq(new jsb.Sprite3D().getAABB().min, new jsb.Sprite3D().getAABB().min);
});

test("the always-failing natives fail with Error processing arguments when the count matches", () => {
  const s = new jsb.Sprite3D();
  const b = new jsb.Bundle3D();
  const a = new jsb.Animation3D();
  const rows = [
    [() => s.afterAsyncLoad(1), "js_cocos2dx_3d_Sprite3D_afterAsyncLoad : Error processing arguments"],
    [() => s.initFrom(1, 2, 3), "js_cocos2dx_3d_Sprite3D_initFrom : Error processing arguments"],
    [() => s.createSprite3DNode(1, 2, 3), "js_cocos2dx_3d_Sprite3D_createSprite3DNode : Error processing arguments"],
    [() => s.createAttachSprite3DNode(1, 2), "js_cocos2dx_3d_Sprite3D_createAttachSprite3DNode : Error processing arguments"],
    [() => s.loadFromFile("m3d_cube.obj", 1, 2, 3), "js_cocos2dx_3d_Sprite3D_loadFromFile : Error processing arguments"],
    [() => s.createNode(1, null, 2, true), "js_cocos2dx_3d_Sprite3D_createNode : Error processing arguments"],
    [() => s.createNode(1, {}, 2, true), "Invalid Native Object"],
    [() => s.genMaterial(true, 1), "js_cocos2dx_3d_Sprite3D_genMaterial : wrong number of arguments: 2, was expecting 0"],
    [() => s.setMaterial(5), "js_cocos2dx_3d_Sprite3D_setMaterial : wrong number of arguments"],
    [() => s.addMesh(5), "js_cocos2dx_3d_Sprite3D_addMesh : Error processing arguments"],
    [() => jsb.Sprite3D.create(1, 2, 3), "js_cocos2dx_3d_Sprite3D_create : wrong number of arguments"],
    [() => b.loadNodes(1), "js_cocos2dx_3d_Bundle3D_loadNodes : Error processing arguments"],
    [() => b.loadNodes(), "js_cocos2dx_3d_Bundle3D_loadNodes : wrong number of arguments: 0, was expecting 1"],
    [() => b.loadSkinData("x", 1), "js_cocos2dx_3d_Bundle3D_loadSkinData : Error processing arguments"],
    [() => jsb.Bundle3D.loadObj(1, 2, 3, 4), "js_cocos2dx_3d_Bundle3D_loadObj : Error processing arguments"],
    [() => jsb.Bundle3D.loadObj(1, 2, 3), "js_cocos2dx_3d_Bundle3D_loadObj : wrong number of arguments"],
    [() => jsb.Bundle3D.loadObj(1, 2, 3, 4, 5, 6), "js_cocos2dx_3d_Bundle3D_loadObj : wrong number of arguments"],
    [() => jsb.Bundle3D.destroyBundle(5), "js_cocos2dx_3d_Bundle3D_destroyBundle : Error processing arguments"],
    [() => jsb.Bundle3D.destroyBundle({}), "Invalid Native Object"],
    [() => jsb.Bundle3D.getTrianglesList(), "wrong number of arguments"],
    [() => jsb.Bundle3D.getTrianglesList({}), "Error processing arguments"],
    [() => a.init(1), "js_cocos2dx_3d_Animation3D_init : Error processing arguments"],
  ];
  for (const [fn, message] of rows) assert.throws(fn, message);
  // genMaterial without an argument passes false; with one it passes it.
  s.genMaterial();
  s.genMaterial(true);
  s.setMaterial(null);
  s.addMesh(null);
  assert.eq(s.getMeshCount(), 0);
});

test("materials: per mesh, setMaterial forms, null restores a default", () => {
  const sprite = jsb.Sprite3D.create("m3d_two.obj");
  const mat = sprite.getMaterial(0);
  assert.ok(mat instanceof cc.Material && mat === sprite.getMesh().getMaterial());
  sprite.setMaterial(mat, 2);
  assert.ok(sprite.getMaterial(2) === mat);
  sprite.setMaterial(mat);
  assert.ok(sprite.getMaterial(1) === mat);
  sprite.getMesh().setMaterial(null);
  assert.ok(sprite.getMaterial(0) instanceof cc.Material && sprite.getMaterial(0) !== mat);
  assert.eq(sprite.getMaterial(9), null);
  assert.throws(() => sprite.getMesh().setMaterial(5), "js_cocos2dx_3d_Mesh_setMaterial : Error processing arguments");
  assert.throws(() => sprite.getMesh().setMaterial({}), "Invalid Native Object");
});

test("Mesh natives: setters, ToBoolean, records and refusals", () => {
  const mesh = jsb.Sprite3D.create("m3d_cube.obj").getMesh();
  mesh.setVisible(0);
  assert.eq(mesh.isVisible(), false);
  mesh.setVisible("x");
  assert.eq(mesh.isVisible(), true);
  assert.throws(() => mesh.setVisible(), "js_cocos2dx_3d_Mesh_setVisible : wrong number of arguments: 0, was expecting 1");
  mesh.setName(12);
  assert.eq(mesh.getName(), "12");
  assert.throws(() => mesh.setName({}), "js_cocos2dx_3d_Mesh_setName : Error processing arguments");
  assert.throws(() => mesh.hasVertexAttrib(NaN), "js_cocos2dx_3d_Mesh_hasVertexAttrib : Error processing arguments");
  const blend = mesh.getBlendFunc();
  assert.ok(blend !== mesh.getBlendFunc());
  mesh.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(mesh.getBlendFunc(), { src: 1, dst: 0 });
  assert.eq([mesh.getVertexBuffer(), mesh.getIndexBuffer(), mesh.getGLProgramState()], [0, 0, null]);
  mesh.setSkin(null);
  mesh.setMeshIndexData(null);
  assert.eq([mesh.getIndexCount(), mesh.getMeshVertexAttribCount()], [0, 0]);
  assert.throws(() => mesh.setSkin({}), "Invalid Native Object");
  assert.throws(() => mesh.setMeshIndexData(mesh), "Invalid Native Object");
  mesh.calculateAABB();
  mesh.setForce2DQueue(true);
  mesh.setGLProgramState(null);
});

test("getMeshVertexAttribute: its messages and indices outside the attributes", () => {
  const mesh = jsb.Sprite3D.create("m3d_cube.obj").getMesh();
  assert.throws(() => mesh.getMeshVertexAttribute(), "js_cocos2dx_3d_Mesh_getMeshVertexAttribute : wrong number of arguments: 0, was expecting 1");
  for (const bad of [-1, 3, NaN, {}])
    assert.throws(() => mesh.getMeshVertexAttribute(bad), "js_cocos2dx_3d_Mesh_getMeshVertexAttribute : Error processing arguments");
  const call = harness.call(() => jsb.Mesh.prototype.getMeshVertexAttribute(0));
  assert.eq(call.message, "js_cocos2dx_3d_Mesh_getMeshVertexAttribute : Invalid Native Object");
  assert.ok(call.logs.some((l) => l.indexOf("js_cocos2dx_Mesh_getMeshVertexAttribute") >= 0));
});

test("Bundle3D: load and clear, createBundle, destroyBundle unlinks, the finalizer deletes", () => {
  const bundle = jsb.Bundle3D.createBundle();
  assert.ok(bundle instanceof jsb.Bundle3D);
  assert.eq([bundle.load("m3d_cube.obj"), bundle.load("m3d_none.obj")], [true, false]);
  bundle.clear();
  jsb.Bundle3D.destroyBundle(bundle);
  assert.throws(() => bundle.clear(), "js_cocos2dx_3d_Bundle3D_clear : Invalid Native Object");
  jsb.Bundle3D.destroyBundle(null);
  for (let i = 0; i < 20; i++) new jsb.Bundle3D().load("m3d_cube.obj");
  harness.gc();
  harness.gc(true);
});

test("the skinned glTF: mesh, skin attributes, skeleton, attach nodes", () => {
  const sprite = jsb.Sprite3D.create("m3d_quad.gltf");
  assert.ok(sprite);
  const mesh = sprite.getMesh();
  assert.eq([mesh.getName(), mesh.getMeshVertexAttribCount(), mesh.hasVertexAttrib(4), mesh.hasVertexAttrib(5)],
    ["quad", 5, true, true]);
  assert.eq(mesh.getSkin(), null);
  const skeleton = sprite.getSkeleton();
  assert.ok(skeleton instanceof jsb.Skeleton3D && skeleton === sprite.getSkeleton());
  assert.eq([skeleton.getBoneCount(), skeleton.getRootCount()], [2, 1]);
  assert.eq([skeleton.getBoneByName("arm"), skeleton.getBoneByIndex(-1), skeleton.getRootBone(5), skeleton.getBoneIndex(null)],
    [null, null, null, -1]);
  assert.throws(() => skeleton.getBoneByIndex(NaN), "js_cocos2dx_3d_Skeleton3D_getBoneByIndex : Error processing arguments");
  assert.throws(() => skeleton.addBone({}), "Invalid Native Object");
  skeleton.addBone(null);
  skeleton.updateBoneMatrix();
  const arm = sprite.getAttachNode("arm");
  assert.ok(arm instanceof jsb.AttachNode && arm === sprite.getAttachNode("arm") && arm.getParent() === sprite);
  assert.eq(sprite.getAttachNode("nobody"), null);
  // The attach node sits on the bone's pose: the arm rests at y 1.
  assert.near(arm.getNodeToWorldTransform3D().slice(12, 15), [0, 1, 0], 1e-5);
  sprite.removeAttachNode("arm");
  assert.eq(arm.getParent(), null);
  assert.ok(sprite.getAttachNode("arm") !== arm);
  sprite.removeAllAttachNode();
  const plain = jsb.AttachNode.create(null);
  plain.setPosition(4, 5);
  assert.near(plain.getNodeToWorldTransform3D().slice(12, 14), [4, 5], 1e-6);
  assert.throws(() => jsb.AttachNode.create({}), "Invalid Native Object");
  assert.throws(() => jsb.AttachNode.create(), "js_cocos2dx_3d_AttachNode_create : wrong number of arguments");
  assert.throws(() => jsb.AttachNode.create(1), "js_cocos2dx_3d_AttachNode_create : Error processing arguments");
  const empty = new jsb.Skeleton3D();
  assert.eq([empty.getBoneCount(), empty.getRootBone(0), empty.getBoneByIndex(0)], [0, null, null]);
  empty.removeAllBones();
});

const rootHas = (v) => jsb.nativeRefsOf(jsb._root).has(v);

test("createAsync: parsed away from the call, called back on a later frame with (sprite, param)", () => {
  cc.Director.getInstance().runWithScene(new cc.Scene());
  const calls = [];
  const target = { name: "target" };
  const param = { fresh: true };
  const result = jsb.Sprite3D.createAsync("m3d_cube.obj", function (sprite, p) {
    calls.push([this, sprite, p, arguments.length]);
  }, target, param);
  assert.eq([result, calls.length], [undefined, 0]);
  assert.ok(rootHas(param), "the param is kept from jsb._root meanwhile");
  for (let i = 0; i < 100 && calls.length === 0; i++) {
    harness.step();
    audioCapture.wait(5);
  }
  assert.eq(calls.length, 1);
  const [self, sprite, p, count] = calls[0];
  assert.ok(self === target && p === param && count === 2);
  assert.ok(sprite instanceof jsb.Sprite3D && sprite.getMeshCount() === 1);
  assert.ok(!rootHas(param), "and withdrawn after the call, a plain object too");
});

test("createAsync: a load whose completion is dropped lets go of its callback and param", () => {
  const calls = [];
  const param = { dropped: true };
  jsb.Sprite3D.createAsync("m3d_cube.obj", function () { calls.push(1); }, {}, param);
  assert.ok(rootHas(param));
  cc.AsyncTaskPool.getInstance().stopTasks(0);
  for (let i = 0; i < 100 && rootHas(param); i++) {
    harness.step();
    audioCapture.wait(5);
  }
  assert.ok(!rootHas(param), "the param is withdrawn from jsb._root");
  assert.eq(calls, []);
});

function waitFor(calls, n) {
  for (let i = 0; i < 100 && calls.length < n; i++) {
    harness.step();
    audioCapture.wait(5);
  }
  assert.eq(calls.length, n);
}

test("createAsync: the texture form, a missing model (null), a throwing callback, null this, counts", () => {
  const calls = [];
  jsb.Sprite3D.createAsync("m3d_cube.obj", "images/quad.png", function (s, p) { calls.push([s, p]); }, null, 7);
  waitFor(calls, 1);
  assert.ok(calls[0][0] instanceof jsb.Sprite3D && calls[0][1] === 7);
  const logs = harness.logs(() => {
    jsb.Sprite3D.createAsync("m3d_none.obj", function (s, p) { "use strict"; calls.push([s, p, this]); }, undefined, "p");
    waitFor(calls, 2);
  });
  assert.eq(calls[1], [null, "p", null]);
  assert.ok(logs.some((l) => l.indexOf("Sprite3D: cannot load") === 0));
  const reported = harness.logs(() => {
    jsb.Sprite3D.createAsync("m3d_cube.obj", function () { calls.push(1); throw new Error("boom"); }, {}, null);
    waitFor(calls, 3);
  });
  assert.ok(reported.join("\n").indexOf("boom") >= 0 || harness.lastFormattedLog().indexOf("boom") >= 0);
  jsb.Sprite3D.createAsync("m3d_cube.obj", 5, {}, null);  // not a function: its call fails and is reported
  jsb.Sprite3D.createAsync("m3d_two.obj", function (s) { calls.push(s); }, {}, null);
  waitFor(calls, 4);
  assert.throws(() => jsb.Sprite3D.createAsync("a", function () {}, {}), "wrong number of arguments");
  assert.throws(() => jsb.Sprite3D.createAsync("a", "b", function () {}, {}, 1, 2), "wrong number of arguments");
});
