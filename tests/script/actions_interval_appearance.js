// Appearance actions (blinks, fades on 8-bit opacity, tints, progress) and
// camera actions run through frames, with their argument forms and messages.
// Frames come from the prelude's `actionFrames`.

const { step, stage, trace } = actionFrames;
const FLT_EPSILON = 1.1920928955078125e-7;

const opacity = (n) => n.getOpacity();
const color = (n) => { const c = n.getColor(); return [c.r, c.g, c.b]; };

// --- Blink ----------------------------------------------------------------------

test("blink hides and shows by halves of each blink; visibility comes back on stop", () => {
  for (const visible of [true, false]) {
    const node = stage();
    node.setVisible(visible);
    const seen = trace(node, cc.Blink.create(2, 2), 9, (n) => n.isVisible());
    assert.eq(seen, [false, false, false, true, false, false, false, true, visible]);
  }
  // Inside a sequence the blink is stopped when the next action begins.
  const node = stage();
  const seq = cc.Sequence.create(cc.Blink.create(1, 1), cc.DelayTime.create(1));
  assert.eq(trace(node, seq, 6, (n) => n.isVisible()), [false, false, false, true, true, true]);
  // Counts are truncated; a blink's reverse blinks the same way.
  assert.eq(trace(stage(), cc.Blink.create(2, 2.9).reverse(), 9, (n) => n.isVisible()),
    [false, false, false, true, false, false, false, true, true]);
  assert.eq(trace(stage(), cc.Blink.create(1, 0), 3, (n) => n.isVisible()), [true, true, true]);
  assert.throws(() => cc.Blink.create(2), "js_cocos2dx_Blink_create : wrong number of arguments");
  assert.throws(() => cc.Blink.create(2, "x"), "js_cocos2dx_Blink_create : Error processing arguments");
  assert.eq(cc.Blink.create(1, -1), null);
  const b = new cc.Blink();
  assert.eq(b.initWithDuration(1, 3), true);
  assert.throws(() => b.initWithDuration(1), "js_cocos2dx_Blink_initWithDuration : wrong number of arguments: 1, was expecting 2");
});

// --- Fades ----------------------------------------------------------------------

test("fades reach their 8-bit opacity: only the low 8 bits of the value count", () => {
  const cases = [
    ["FadeTo", () => cc.FadeTo.create(1, 128), 255, [255, 223, 191, 159, 128]],
    ["FadeTo 300 is 44", () => cc.FadeTo.create(1, 300), 255, [255, 202, 149, 96, 44]],
    ["FadeTo -1 is 255", () => cc.FadeTo.create(1, -1), 55, [55, 105, 155, 205, 255]],
    ["FadeIn", () => cc.FadeIn.create(1), 0, [0, 63, 127, 191, 255]],
    ["FadeOut", () => cc.FadeOut.create(1), 255, [255, 191, 127, 63, 0]],
    ["FadeTo init", () => { const a = new cc.FadeTo(); assert.eq(a.initWithDuration(1, 0), true); return a; }, 100, [100, 75, 50, 25, 0]],
    ["FadeTo's init on a FadeIn: a fade in still ends opaque", () => { const a = cc.FadeIn.create(3); assert.eq(a.initWithDuration(1, 0), true); return a; },
      100, [100, 138, 177, 216, 255]],
  ];
  for (const [what, make, start, want] of cases) {
    const node = stage();
    node.setOpacity(start);
    assert.eq(trace(node, make(), 5, opacity), want, what);
  }
});

test("a fade's reverse returns to the opacity its fade began at; the reverse link is weak", () => {
  for (const [make, start, end] of [[() => cc.FadeIn.create(1), 100, 255], [() => cc.FadeOut.create(1), 200, 0]]) {
    const fade = make();
    const node = stage();
    node.setOpacity(start);
    const seen = trace(node, cc.Sequence.create(fade, fade.reverse()), 9, opacity);
    assert.eq([seen[4], seen[8]], [end, start]);
    assert.eq(trace(stage(), fade.clone(), 5, opacity)[4], end);
  }
  const node = stage();
  node.setOpacity(50);
  const down = cc.FadeTo.create(1, 0);
  const up = cc.FadeIn.create(1);
  up.setReverseAction(down);
  assert.eq(trace(node, down, 5, opacity)[4], 0);
  assert.eq(trace(node, up, 5, opacity)[4], 50, "up to where the linked fade began");

  // When the linked fade dies, the fade runs to its own end.
  const lone = cc.FadeOut.create(1);
  (() => lone.setReverseAction(cc.FadeIn.create(1)))();
  harness.gc();
  step(1);
  harness.gc();
  const other = stage();
  other.setOpacity(90);
  assert.eq(trace(other, lone, 5, opacity)[4], 0);
  lone.setReverseAction(null);
});

test("fade messages and the shared initWithDuration", () => {
  const fadeIn = cc.FadeIn.create(0.5);
  const cases = [
    [() => cc.FadeTo.create(1, "dim"), "js_cocos2dx_FadeTo_create : Error processing arguments"],
    [() => cc.FadeTo.create(1), "js_cocos2dx_FadeTo_create : wrong number of arguments"],
    [() => cc.FadeIn.create(), "js_cocos2dx_FadeIn_create : wrong number of arguments"],
    [() => fadeIn.initWithDuration(0.5), "js_cocos2dx_FadeTo_initWithDuration : wrong number of arguments: 1, was expecting 2"],
    [() => fadeIn.setReverseAction(3), "js_cocos2dx_FadeIn_setReverseAction : Error processing arguments"],
    [() => fadeIn.setReverseAction({}), "Invalid Native Object"],
    [() => fadeIn.setReverseAction(new cc.Node()), "Invalid Native Object"],
    [() => cc.FadeOut.create(1).setReverseAction(), "js_cocos2dx_FadeOut_setReverseAction : wrong number of arguments: 0, was expecting 1"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.eq(fadeIn.setReverseAction(null), undefined);
  assert.eq(fadeIn.initWithDuration(0.5, 255), true);
  assert.eq(cc.FadeIn.prototype.initWithDuration, cc.FadeTo.prototype.initWithDuration);
  assert.eq(cc.FadeOut.prototype.initWithDuration, cc.FadeTo.prototype.initWithDuration);
  assert.throws(() => cc.FadeTo.create(Infinity, 3), "js_cocos2dx_FadeTo_create : Error processing arguments");
  assert.eq(cc.FadeTo.create(1, 5).reverse(), null);
});

// --- Tints ----------------------------------------------------------------------

test("tints: absolute colours by record or channels, deltas held within a byte", () => {
  const RED = [[255, 255, 255], [255, 191, 191], [255, 127, 127], [255, 63, 63], [255, 0, 0]];
  const cases = [
    ["record", () => cc.TintTo.create(1, { r: 255, g: 0, b: 0 }), [255, 255, 255], RED],
    ["channels", () => cc.TintTo.create(1, 255, 0, 0), [255, 255, 255], RED],
    ["missing channels are 0", () => cc.TintTo.create(1, { r: 255 }), [255, 255, 255], RED],
    ["low 8 bits", () => cc.TintTo.create(1, 511, 256, 0), [255, 255, 255], RED],
    ["init", () => { const a = new cc.TintTo(); assert.eq(a.initWithDuration(1, 255, 0, 0), true); return a; }, [255, 255, 255], RED],
    ["TintBy", () => cc.TintBy.create(1, -300, 20, 0), [255, 100, 0],
      [[255, 100, 0], [180, 105, 0], [105, 110, 0], [30, 115, 0], [0, 120, 0]]],
    ["TintBy init", () => { const a = new cc.TintBy(); assert.eq(a.initWithDuration(1, 8, -8, 4), true); return a; }, [0, 8, 0],
      [[0, 8, 0], [2, 6, 1], [4, 4, 2], [6, 2, 3], [8, 0, 4]]],
  ];
  for (const [what, make, [r, g, b], want] of cases) {
    const node = stage();
    node.setColor({ r, g, b });
    assert.eq(trace(node, make(), 5, color), want, what);
  }
  const by = cc.TintBy.create(1, -50, 20, 10);
  const node = stage();
  node.setColor({ r: 200, g: 100, b: 50 });
  assert.eq(trace(node, cc.Sequence.create(by, by.reverse()), 9, color)[8], [200, 100, 50]);
  assert.eq(trace(stage(), by.clone(), 5, color)[4], [205, 255, 255]);
  assert.eq(cc.TintTo.create(1, 1, 2, 3).reverse(), null);
});

test("tint messages", () => {
  const tintTo = cc.TintTo.create(1, 1, 2, 3);
  const cases = [
    [() => cc.TintTo.create(1, 255, 0), "js_cocos2dx_TintTo_create : wrong number of arguments"],
    [() => cc.TintTo.create(1, 255), "js_cocos2dx_TintTo_create : wrong number of arguments"],
    [() => cc.TintTo.create(1, 255, "x", 0), "js_cocos2dx_TintTo_create : wrong number of arguments"],
    [() => tintTo.initWithDuration(1, { r: 255, g: 0, b: 0 }), "js_cocos2dx_TintTo_initWithDuration : wrong number of arguments: 2, was expecting 4"],
    [() => cc.TintBy.create(1, 2, 3), "js_cocos2dx_TintBy_create : wrong number of arguments"],
    [() => cc.TintBy.create(1, 2, 3, "x"), "js_cocos2dx_TintBy_create : Error processing arguments"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
});

// --- Progress -------------------------------------------------------------------

test("progress actions drive a progress timer's percentage and leave other nodes alone", () => {
  const percent = (n) => n.getPercentage();
  const cases = [
    ["ProgressTo", () => cc.ProgressTo.create(1, 100), 0, [0, 25, 50, 75, 100]],
    ["ProgressTo down", () => cc.ProgressTo.create(1, 10), 50, [50, 40, 30, 20, 10]],
    ["ProgressFromTo", () => cc.ProgressFromTo.create(1, 20, 80), 90, [20, 35, 50, 65, 80]],
    ["ProgressFromTo reverse", () => cc.ProgressFromTo.create(1, 20, 80).reverse(), 0, [80, 65, 50, 35, 20]],
    ["init", () => { const a = new cc.ProgressTo(); assert.eq(a.initWithDuration(1, 40), true); return a; }, 0, [0, 10, 20, 30, 40]],
    ["clamped", () => cc.ProgressFromTo.create(1, -100, 300), 0, [0, 0, 100, 100, 100]],
  ];
  for (const [what, make, start, want] of cases) {
    const timer = stage(new cc.ProgressTimer());
    timer.setPercentage(start);
    assert.near(trace(timer, make(), 5, percent), want, 1e-4, what);
  }
  const node = stage();
  trace(node, cc.ProgressTo.create(1, 100), 5, () => 0);
  assert.eq(node.getNumberOfRunningActions(), 0);
  assert.throws(() => cc.ProgressFromTo.create(1, 0), "js_cocos2dx_ProgressFromTo_create : wrong number of arguments");
  assert.throws(() => cc.ProgressTo.create(1, "full"), "js_cocos2dx_ProgressTo_create : Error processing arguments");
  assert.throws(() => cc.ProgressTo.create(1, Infinity), "js_cocos2dx_ProgressTo_create : Error processing arguments");
  assert.eq(cc.ProgressFromTo.create(1, 0, 100).clone() instanceof cc.ProgressFromTo, true);
});

// --- Camera ---------------------------------------------------------------------

test("camera eye, centre and up: forms, copies and messages", () => {
  const cam = new cc.ActionCamera();
  assert.eq([cam.getEye(), cam.getCenter(), cam.getUp()],
    [{ x: 0, y: 0, z: FLT_EPSILON }, { x: 0, y: 0, z: 0 }, { x: 0, y: 1, z: 0 }]);
  cam.setEye(1, 2, 3);
  assert.eq(cam.getEye(), { x: 1, y: 2, z: 3 });
  cam.setEye({ x: 4, y: 5, z: 6 });
  const eye = cam.getEye();
  eye.x = 99;
  assert.eq(cam.getEye(), { x: 4, y: 5, z: 6 });
  cam.setCenter({ x: 1, y: 1, z: 1 });
  cam.setUp({ x: 0, y: 0, z: 1 });
  assert.eq([cam.getCenter(), cam.getUp()], [{ x: 1, y: 1, z: 1 }, { x: 0, y: 0, z: 1 }]);
  const cases = [
    [() => cam.setEye(1, 2), "js_cocos2dx_ActionCamera_setEye : wrong number of arguments"],
    [() => cam.setEye(1, 2, NaN), "js_cocos2dx_ActionCamera_setEye : wrong number of arguments"],
    [() => cam.setEye({ x: 1, y: 2 }), "js_cocos2dx_ActionCamera_setEye : wrong number of arguments"],
    [() => cam.setUp({ x: 0, y: 1 }), "js_cocos2dx_ActionCamera_setUp : Error processing arguments"],
    [() => cam.getEye(1), "js_cocos2dx_ActionCamera_getEye : wrong number of arguments: 1, was expecting 0"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.eq(cam.getEye(), { x: 4, y: 5, z: 6 }, "failures change nothing");
});

test("the orbit camera swings the eye around the centre on a sphere", () => {
  const eyeOf = (orbit) => () => { const e = orbit.getEye(); return [e.x, e.y, e.z]; };
  const node = stage();
  const before = JSON.stringify(node.getNodeToParentTransform());
  const half = cc.OrbitCamera.create(1, 1, 0, 0, 180, 0, 0);
  const path = trace(node, half, 5, eyeOf(half));
  const r = path[0][2];
  assert.ok(r > 100, "the radius is in units of the eye distance");
  const s = Math.SQRT1_2 * r;
  assert.near(path.flat(), [[0, 0, r], [s, 0, s], [r, 0, 0], [s, 0, -s], [0, 0, -r]].flat(), r * 1e-5);
  assert.ok(JSON.stringify(node.getNodeToParentTransform()) !== before, "the node is seen through the camera");

  // A growing radius about X.
  const spin = cc.OrbitCamera.create(1, 1, 1, 90, 0, 0, 90);
  const path2 = trace(stage(), spin, 5, eyeOf(spin));
  assert.near([path2[0], path2[4]].flat(), [[r, 0, 0], [0, 2 * r, 0]].flat(), r * 1e-5);
  const copy = spin.clone();
  assert.ok(copy instanceof cc.OrbitCamera);
  assert.near(trace(stage(), copy, 5, eyeOf(copy))[4], [0, 2 * r, 0], r * 1e-5);
  const o = new cc.OrbitCamera();
  assert.eq(o.initWithDuration(1, 1, 0, 0, 90, 0, 0), true);

  const cases = [
    [() => cc.OrbitCamera.create(1, 1, 0, 0, 180, 0), "js_cocos2dx_OrbitCamera_create : wrong number of arguments"],
    [() => cc.OrbitCamera.create(1, 1, 0, 0, 180, 0, "x"), "js_cocos2dx_OrbitCamera_create : Error processing arguments"],
    [() => half.sphericalRadius(1, 2, 3), "js_cocos2dx_OrbitCamera_sphericalRadius : Error processing arguments"],
    [() => half.sphericalRadius({}, {}, {}), "js_cocos2dx_OrbitCamera_sphericalRadius : Error processing arguments"],
    [() => half.sphericalRadius(), "js_cocos2dx_OrbitCamera_sphericalRadius : wrong number of arguments: 0, was expecting 3"],
    [() => cc.OrbitCamera.prototype.sphericalRadius.call({}, 1, 2, 3), "js_cocos2dx_OrbitCamera_sphericalRadius : Invalid Native Object"],
    [() => o.initWithDuration(1, 1, 0, 0, 90, 0), "js_cocos2dx_OrbitCamera_initWithDuration : wrong number of arguments: 6, was expecting 7"],
  ];
  for (const [call, message] of cases) assert.throws(call, message);
  assert.throws(() => cc.OrbitCamera.create(Infinity, 1, 0, 0, 180, 0, 0), "js_cocos2dx_OrbitCamera_create : Error processing arguments");
  assert.throws(() => o.initWithDuration(1, 1, 0, 0, -Infinity, 0, 0), "js_cocos2dx_OrbitCamera_initWithDuration : Error processing arguments");
  assert.throws(() => half.setEye(1, Infinity, 0), "js_cocos2dx_ActionCamera_setEye : wrong number of arguments");
});
