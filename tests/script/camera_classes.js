// cc.Camera's generated natives over real projections, the background
// brushes, and cameras drawing a scene: masks, render order and brushes.

const director = cc.Director.getInstance();

// Column-major 4x4 matrices as arrays of 16 numbers.
function perspectiveMatrix(fov, aspect, n, f) {
  const t = 1 / Math.tan((fov * Math.PI) / 360);
  return [t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, (2 * f * n) / (n - f), 0];
}
function orthographicMatrix(w, h, n, f) {
  return [2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 2 / (n - f), 0, -1, -1, (n + f) / (n - f), 1];
}
function multiply(a, b) {
  const out = new Array(16).fill(0);
  for (let c = 0; c < 4; ++c)
    for (let r = 0; r < 4; ++r)
      for (let k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return out;
}
const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];

test("projection, view and view-projection matrices of both kinds", () => {
  const p = cc.Camera.createPerspective(60, 2, 1, 1000);
  assert.eq([p.getType(), p.getNearPlane(), p.getFarPlane()], [1, 1, 1000]);
  assert.near(p.getProjectionMatrix(), perspectiveMatrix(60, 2, 1, 1000), 1e-5);
  p.setPosition3D({x: 10, y: -4, z: 3});
  assert.near(p.getViewMatrix(), translation(-10, 4, -3), 1e-5);
  assert.near(p.getViewProjectionMatrix(), multiply(perspectiveMatrix(60, 2, 1, 1000), translation(-10, 4, -3)), 1e-4);

  const o = cc.Camera.createOrthographic(200, 100, 1, 100);
  assert.eq([o.getType(), o.getNearPlane(), o.getFarPlane()], [2, 1, 100]);
  assert.near(o.getProjectionMatrix(), orthographicMatrix(200, 100, 1, 100), 1e-6);
  // An additional projection applies after the camera's own.
  const extra = [2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 0, 1];
  o.setAdditionalProjection(extra);
  assert.near(o.getProjectionMatrix(), multiply(orthographicMatrix(200, 100, 1, 100), extra), 1e-6);
  assert.throws(() => o.setAdditionalProjection([1, 2, 3]), "array length error: 3, was expecting 16");

  // Planes no projection can have are refused and change nothing.
  assert.eq([p.initPerspective(60, 2, 0, 10), p.initOrthographic(0, 1, 1, 2), p.getType()], [false, false, 1]);
  assert.eq([p.initOrthographic(10, 10, -1, 1), p.getType()], [true, 2]);
});

test("project, projectGL, lookAt and depth in view", () => {
  const size = director.getWinSize();
  const camera = cc.Camera.createOrthographic(size.width, size.height, -1024, 1024);
  camera.setPosition(-100, 0);
  assert.near(Object.values(camera.projectGL({x: 200, y: 100, z: 0})), [300, 100], 1e-3);
  assert.near(Object.values(camera.project({x: 200, y: 100, z: 0})), [300, size.height - 100], 1e-3);
  assert.throws(() => camera.project({x: 1, y: 2}), "js_cocos2dx_Camera_project : Error processing arguments");

  // lookAt with one point takes (0, 1, 0) as up.
  const a = cc.Camera.createPerspective(60, 1, 1, 100);
  const b = cc.Camera.createPerspective(60, 1, 1, 100);
  for (const c of [a, b]) c.setPosition3D({x: 5, y: 0, z: 0});
  a.lookAt({x: 0, y: 0, z: 0});
  b.lookAt({x: 0, y: 0, z: 0}, {x: 0, y: 1, z: 0});
  assert.near(a.getViewMatrix(), b.getViewMatrix(), 1e-6);
  // Looking down -x: the origin is 5 in front.
  assert.near(a.getDepthInView(translation(0, 0, 0)), 5, 1e-5);
  assert.near(a.getDepthInView(translation(-5, 3, 0)), 10, 1e-5);
  b.lookAt({x: 0, y: 0, z: 0}, {x: 0, y: 0, z: 1});
  assert.ok(Math.abs(a.getViewMatrix()[5] - b.getViewMatrix()[5]) > 0.5, "another up turns the view");
  assert.throws(() => a.lookAt(), "js_cocos2dx_Camera_lookAt : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => a.lookAt({x: 0, y: 0}), "js_cocos2dx_Camera_lookAt : Error processing arguments");
});

test("flags, depth and render order; viewport forms refused", () => {
  const camera = cc.Camera.create();
  assert.eq([camera.getCameraFlag(), camera.getRenderOrder()], [1, (127 << 8) - 1]);
  for (const [given, stored] of [[65537, 1], [-1, 65535], [2, 2], [0x10004, 4]]) {
    camera.setCameraFlag(given);
    assert.eq(camera.getCameraFlag(), stored, String(given));
  }
  // The depth is a signed byte: 200 is -56.
  for (const [given, stored] of [[200, -56], [5, 5], [-1, -1], [256 + 7, 7]]) {
    camera.setDepth(given);
    assert.eq(camera.getRenderOrder(), (127 << 8) + stored, String(given));
  }
  assert.eq(camera.getDepth(), null);
  assert.eq(cc.Camera.getDefaultViewport(), null);
  for (const [fn, message] of [
    [() => camera.setViewport({}), "js_cocos2dx_Camera_setViewport : Error processing arguments"],
    [() => cc.Camera.setDefaultViewport(null), "js_cocos2dx_Camera_setDefaultViewport : Error processing arguments"],
    [() => camera.setViewport(), "js_cocos2dx_Camera_setViewport : wrong number of arguments: 0, was expecting 1"],
    [() => camera.getDepth(1), "js_cocos2dx_Camera_getDepth : wrong number of arguments: 1, was expecting 0"],
    [() => camera.setFrameBufferObject({}), "Invalid Native Object"],
    [() => camera.setDepth(NaN), "js_cocos2dx_Camera_setDepth : Error processing arguments"],
  ]) assert.throws(fn, message);
  camera.setFrameBufferObject(null);
  camera.apply();
  camera.applyViewport();
  camera.applyFrameBufferObject();
});

test("factories, the default and the visiting camera", () => {
  for (const c of [cc.Camera.create(), cc.Camera.createPerspective(60, 1, 1, 10), cc.Camera.createOrthographic(1, 1, 0, 1)])
    assert.eq([c instanceof cc.Camera, c._className], [true, "Camera"]);
  assert.eq(cc.Camera.createPerspective(60, 1, 0, 10), null, "no camera for a near plane at 0");
  const made = [];
  cc.Camera.prototype._ctor = function (...args) { made.push(args); };
  try {
    const c = new cc.Camera(1, 2);
    assert.eq([c instanceof cc.Camera, made], [true, [[1, 2]]]);
  } finally {
    delete cc.Camera.prototype._ctor;
  }
  const scene = new cc.Scene();
  director.runWithScene(scene);
  harness.step(1);
  assert.ok(cc.Camera.getDefaultCamera() === cc.Camera.getDefaultCamera());
  assert.ok(cc.Camera.getDefaultCamera() === scene.getDefaultCamera());
  assert.eq(cc.Camera.getVisitingCamera(), null, "no camera outside the scene's passes");
});

// A 4x4 sprite at (x, 10) with the given camera mask.
function marker(x, mask) {
  const t = sizedTexture(4, 4);
  const s = new cc.Sprite();
  s.initWithTexture(t);
  s.setPosition(x, 10);
  s.setCameraMask(mask);
  return s;
}
const drawnXs = () => renderProbe.quads().map((q) => Math.round(q.bl[0] + 2));

test("each camera draws the nodes whose mask shares a bit with its flag, lower depth first", () => {
  const scene = new cc.Scene();
  scene.addChild(marker(100, 1));
  scene.addChild(marker(200, 2));
  scene.addChild(marker(300, 3));
  director.replaceScene(scene);
  harness.step(2);
  assert.eq(drawnXs(), [100, 300], "the default camera alone: masks 1 and 3");

  const size = director.getWinSize();
  const second = cc.Camera.createOrthographic(size.width, size.height, -1024, 1024);
  second.setCameraFlag(2);
  scene.addChild(second);
  harness.step(1);
  // The second camera has depth -1, below the default camera's 0.
  assert.eq(drawnXs(), [200, 300, 100, 300]);
  second.setDepth(4);
  harness.step(1);
  assert.eq(drawnXs(), [100, 300, 200, 300]);
  assert.eq(second.isViewProjectionUpdated(), false, "the same view as the pass before");
  second.setPosition(5, 0);
  harness.step(1);
  assert.eq(second.isViewProjectionUpdated(), true);

  // A camera that leaves the scene draws nothing more.
  second.removeFromParent();
  harness.step(1);
  assert.eq(drawnXs(), [100, 300]);
  // setScene puts a camera into a scene's passes without making it a child.
  second.setScene(scene);
  harness.step(1);
  assert.eq(drawnXs(), [100, 300, 200, 300]);
  second.setScene(null);
  harness.step(1);
  assert.eq(drawnXs(), [100, 300]);
});

test("while a pass draws, the projection is its camera's view-projection", () => {
  const PROJECTION = 1;
  const before = director.getMatrix(PROJECTION);
  const seen = [];
  const node = new (cc.GLNode.extend({draw() { seen.push(director.getMatrix(PROJECTION)); }}))();
  node.setCameraMask(3);
  const scene = new cc.Scene();
  scene.addChild(node);
  const size = director.getWinSize();
  const second = cc.Camera.createOrthographic(size.width, size.height, -1024, 1024);
  second.setCameraFlag(2);
  second.setDepth(3);
  second.setPosition(-100, 50);
  scene.addChild(second);
  director.replaceScene(scene);
  harness.step(2);
  seen.length = 0;
  harness.step(1);
  assert.eq(seen.length, 2);
  assert.near(seen[0], scene.getDefaultCamera().getViewProjectionMatrix(), 1e-6);
  assert.near(seen[1], second.getViewProjectionMatrix(), 1e-6);
  assert.near(seen[1], multiply(orthographicMatrix(size.width, size.height, -1024, 1024), translation(100, -50, 0)), 1e-6);
  assert.eq(director.getMatrix(PROJECTION), before, "the director's own projection after the frame");
});

test("the default camera follows the window's size unless given another projection", () => {
  const view = director.getOpenGLView();
  const design = view.getDesignResolutionSize(), policy = view.getResolutionPolicy();
  const scene = new cc.Scene();
  director.replaceScene(scene);
  harness.step(2);
  const camera = scene.getDefaultCamera();
  const size = director.getWinSize();
  assert.near(camera.getProjectionMatrix(), orthographicMatrix(size.width, size.height, -1024, 1024), 1e-7);
  try {
    view.setDesignResolutionSize(800, 600, 0);
    harness.step(1);
    assert.near(camera.getProjectionMatrix(), orthographicMatrix(800, 600, -1024, 1024), 1e-7);
    camera.initPerspective(60, 1, 1, 100);
    view.setDesignResolutionSize(400, 300, 0);
    harness.step(1);
    assert.eq(camera.getType(), 1, "a projection the script chose stays");
  } finally {
    view.setDesignResolutionSize(design.width, design.height, policy);
  }
});

test("background brushes: kinds, classes, values and messages", () => {
  const colour = cc.CameraBackgroundBrush.createColorBrush({r: 255, g: 0, b: 0, a: 255}, 1);
  assert.eq([colour._className, colour.getBrushType(), colour instanceof cc.CameraBackgroundDepthBrush], ["CameraBackgroundColorBrush", 2, true]);
  for (const depth of [cc.CameraBackgroundBrush.createDepthBrush(), cc.CameraBackgroundBrush.createDepthBrush(1),
    cc.CameraBackgroundDepthBrush.create(0.5)])
    assert.eq([depth._className, depth.getBrushType()], ["CameraBackgroundDepthBrush", 1]);
  const none = cc.CameraBackgroundBrush.createNoneBrush();
  assert.eq([none._className, none.getBrushType(), none.isValid(), none.init()], ["CameraBackgroundBrush", 0, true, true]);
  assert.eq(cc.CameraBackgroundColorBrush.create({r: 0, g: 0, b: 255, a: 255}, 1).getBrushType(), 2);

  const faces = Array(6).fill("res/rgba_2x2.png");
  const sky = cc.CameraBackgroundBrush.createSkyboxBrush(...faces);
  assert.eq([sky._className, sky.getBrushType(), sky.isValid(), sky.isActived()], ["CameraBackgroundSkyBoxBrush", 3, true, true]);
  sky.setActived(0);
  assert.eq([sky.isActived(), sky.isValid()], [false, false]);
  sky.setTexture(null);
  sky.setTextureValid(false);
  assert.eq(cc.CameraBackgroundSkyBoxBrush.create(...faces).getBrushType(), 3);
  assert.eq(cc.CameraBackgroundSkyBoxBrush.create().isActived(), true);
  assert.eq(cc.CameraBackgroundBrush.createSkyboxBrush("res/nope.png", ...faces.slice(1)), null);
  assert.eq(cc.CameraBackgroundSkyBoxBrush.create("res/nope.png", ...faces.slice(1)), null);

  for (const [fn, message] of [
    [() => cc.CameraBackgroundBrush.createDepthBrush(NaN), "js_cocos2dx_CameraBackgroundBrush_createDepthBrush : Error processing arguments"],
    [() => cc.CameraBackgroundBrush.createDepthBrush(1, 2), "js_cocos2dx_CameraBackgroundBrush_createDepthBrush : wrong number of arguments"],
    [() => cc.CameraBackgroundBrush.createColorBrush(5, 1), "js_cocos2dx_CameraBackgroundBrush_createColorBrush : Error processing arguments"],
    [() => cc.CameraBackgroundBrush.createSkyboxBrush("a", "b"), "js_cocos2dx_CameraBackgroundBrush_createSkyboxBrush : wrong number of arguments"],
    [() => cc.CameraBackgroundSkyBoxBrush.create("a", "b"), "js_cocos2dx_CameraBackgroundSkyBoxBrush_create : wrong number of arguments"],
    [() => sky.setTexture({}), "Invalid Native Object"],
  ]) assert.throws(fn, message);

  // A camera starts with a depth brush; null clears nothing.
  const camera = cc.Camera.create();
  assert.eq([camera.getBackgroundBrush()._className, camera.isBrushValid()], ["CameraBackgroundDepthBrush", true]);
  camera.setBackgroundBrush(colour);
  assert.ok(camera.getBackgroundBrush() === colour);
  camera.clearBackground();
  colour.drawBackground(camera);
  colour.drawBackground(null);
  camera.setBackgroundBrush(null);
  assert.eq([camera.getBackgroundBrush(), camera.isBrushValid()], [null, false]);
  camera.clearBackground();
});
