// cc.Camera's hand-written natives: unproject in both forms and the frustum
// test of a bounding box, over the camera's real projection.

const box = (cx, cy, cz, half = 1) => ({min: {x: cx - half, y: cy - half, z: cz - half},
  max: {x: cx + half, y: cy + half, z: cz + half}});

function perspective() {
  // At the origin looking down -z: 60 degrees, 2:1, planes at 1 and 1000.
  return cc.Camera.createPerspective(60, 2, 1, 1000);
}

test("a perspective camera sees what is in front of it, not behind or beside it", () => {
  const camera = perspective();
  for (const [where, visible] of [
    [[0, 0, -10], true], [[0, 0, 10], false], [[0, 0, -999], true], [[0, 0, -1200], false],
    [[30, 0, -10], false], [[0, 9, -10], false], [[0, 5, -10], true], [[0, 0, 0], true], [[0, 0, 2.5], false],
  ]) {
    assert.eq(camera.isVisibleInFrustum(box(...where)), visible, JSON.stringify(where));
  }
  // A box that reaches in from the side is seen.
  assert.eq(camera.isVisibleInFrustum({min: {x: -100, y: -1, z: -11}, max: {x: 100, y: 1, z: -9}}), true);
});

test("an orthographic camera sees its box only", () => {
  // The view volume spans 0..200 by 0..100 in front of the camera.
  const camera = cc.Camera.createOrthographic(200, 100, 1, 100);
  for (const [where, visible] of [
    [[50, 50, -10], true], [[-50, 50, -10], false], [[250, 50, -10], false], [[50, 50, 10], false],
    [[150, 90, -99], true], [[150, 90, -150], false],
  ]) {
    assert.eq(camera.isVisibleInFrustum(box(...where)), visible, JSON.stringify(where));
  }
});

test("a camera moved and turned sees where it looks", () => {
  const camera = perspective();
  camera.setPosition3D({x: 0, y: 0, z: 10});
  assert.eq(camera.isVisibleInFrustum(box(0, 0, 0)), true);
  camera.lookAt({x: 10, y: 0, z: 10});
  assert.eq(camera.isVisibleInFrustum(box(20, 0, 10)), true);
  assert.eq(camera.isVisibleInFrustum(box(0, 0, 0)), false);
  assert.eq(camera.isVisibleInFrustum(box(-20, 0, 10)), false);
});

test("unproject with a viewport: the middle of the view is on the camera's axis", () => {
  const camera = perspective();
  const size = {width: 200, height: 100};
  assert.near(Object.values(camera.unproject(size, {x: 100, y: 50, z: 0})), [0, 0, -1], 1e-4);
  assert.near(Object.values(camera.unproject(size, {x: 100, y: 50, z: 1})), [0, 0, -1000], 0.05);
  // The top left corner of the near plane (y down in window terms).
  const h = Math.tan(Math.PI / 6);
  assert.near(Object.values(camera.unproject(size, {x: 0, y: 0, z: 0})), [-2 * h, h, -1], 1e-4);
  // Further arguments are ignored.
  assert.near(Object.values(camera.unproject(size, {x: 100, y: 50, z: 0}, "more")), [0, 0, -1], 1e-4);
});

test("unproject of a projected point gives the point back", () => {
  const camera = perspective();
  camera.setPosition3D({x: 3, y: -2, z: 40});
  camera.lookAt({x: 0, y: 0, z: 0});
  const near = 1, far = 1000;
  for (const p of [{x: 0, y: 0, z: 0}, {x: 4, y: 3, z: -5}, {x: -6, y: 1, z: 10}]) {
    const s = camera.project(p);
    // The window depth of the point from its distance along the view axis.
    const eye = {x: 3, y: -2, z: 40};
    const axis = [-3, 2, -40], len = Math.hypot(...axis);
    const d = ((p.x - eye.x) * axis[0] + (p.y - eye.y) * axis[1] + (p.z - eye.z) * axis[2]) / len;
    const ndcZ = (far + near) / (far - near) - (2 * far * near) / ((far - near) * d);
    const back = camera.unproject({x: s.x, y: s.y, z: (ndcZ + 1) / 2});
    assert.near([back.x, back.y, back.z], [p.x, p.y, p.z], 0.05, JSON.stringify(p));
  }
});

test("unproject: counts, receivers and arguments", () => {
  const camera = perspective();
  assert.throws(() => camera.unproject(), "js_cocos2dx_Camera_unproject : wrong number of arguments: 0, was expecting 3");
  for (const args of [[{x: 1, y: 2}], [5], [null], ["size", {x: 1, y: 2, z: 3}], [{width: 1, height: 1}, {x: NaN, y: 1, z: 1}]]) {
    const r = harness.call(() => camera.unproject(...args));
    assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Camera_unproject : Error processing arguments"],
      JSON.stringify(args));
    assert.eq(r.logs.length, 2);
  }
  const r = harness.call(() => cc.Camera.prototype.unproject.call(new cc.Node(), {x: 0, y: 0, z: 0}));
  assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Camera_unproject : Invalid Native Object"]);
});

test("isVisibleInFrustum: counts, receivers and boxes", () => {
  const camera = perspective();
  assert.throws(() => camera.isVisibleInFrustum(),
    "js_cocos2dx_Camera_isVisibleInFrustum : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => camera.isVisibleInFrustum(box(0, 0, -5), 2),
    "js_cocos2dx_Camera_isVisibleInFrustum : wrong number of arguments: 2, was expecting 1");
  for (const arg of [5, null, "box", {min: {x: 0, y: 0, z: 0}}, {max: {x: 0, y: 0, z: 0}},
    {min: {x: 0, y: 0}, max: {x: 1, y: 1, z: 1}}]) {
    const r = harness.call(() => camera.isVisibleInFrustum(arg));
    assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Camera_isVisibleInFrustum : Error processing arguments"],
      JSON.stringify(arg));
  }
  const r = harness.call(() => cc.Camera.prototype.isVisibleInFrustum.call({}, box(0, 0, -5)));
  assert.eq([r.status, r.message], ["threw", "js_cocos2dx_Camera_isVisibleInFrustum : Invalid Native Object"]);
  // A throwing corner getter's own error comes through.
  assert.throws(() => camera.isVisibleInFrustum({get min() { throw new Error("corner"); }, max: {x: 0, y: 0, z: 0}}),
    "corner");
  // An empty box (min above max) is seen nowhere.
  assert.eq(camera.isVisibleInFrustum({min: {x: 1, y: 1, z: -4}, max: {x: -1, y: -1, z: -6}}), false);
});

test("a camera made with new has no projection yet and still answers", () => {
  const camera = new cc.Camera();
  assert.eq(typeof camera.isVisibleInFrustum(box(0, 0, 0)), "boolean");
  const p = camera.unproject({width: 10, height: 10}, {x: 5, y: 5, z: 0.5});
  assert.eq(Object.keys(p), ["x", "y", "z"]);
});

test("the default camera looks at the window's middle", () => {
  const camera = cc.Camera.create();
  const size = cc.Director.getInstance().getWinSize();
  const middle = {x: size.width / 2, y: size.height / 2, z: 0};
  assert.eq(camera.isVisibleInFrustum(box(middle.x, middle.y, 0)), true);
  assert.near(Object.values(camera.project(middle)), [size.width / 2, size.height / 2], 1e-2);
  // The window's top left corner at z = 0 is the top left of the view.
  assert.near(Object.values(camera.project({x: 0, y: size.height, z: 0})), [0, 0], 0.5);
});
