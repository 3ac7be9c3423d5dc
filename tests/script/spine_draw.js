// What skeleton nodes hand to the renderer: one textured quad per shown
// region attachment, in slot order, through the bone's world transform and
// the node's, tinted by node and slot colours, with the slot's blend mode.
require("spine_files.js");
const GL = { ZERO: 0, ONE: 1, ONE_MINUS_SRC_COLOR: 0x301, SRC_ALPHA: 0x302, ONE_MINUS_SRC_ALPHA: 0x303, DST_COLOR: 0x306 };
const [SKEL, ATLAS] = spineFiles.write("draw");

// Quads as [tl, bl, tr, br] corners, uvs and colour.
function shapes(quads) {
  return quads.map((q) => ({ corners: [q.tl, q.bl, q.tr, q.br], uv: q.uv, color: q.color }));
}

test("the setup pose: the body's box centred on its bone, through the node's position", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  node.setPosition(100, 100);
  assert.eq(shapes(drawnQuads(node)), [{
    corners: [[80, 160], [80, 120], [120, 160], [120, 120]],
    uv: [[0, 0], [0, 0.5], [0.25, 0], [0.25, 0.5]],
    color: [255, 255, 255, 255],
  }]);
});

test("slot order, a rotated bone, skins and a scale", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAttachment("hand", "fist");
  const quads = shapes(drawnQuads(node));
  assert.eq(quads.length, 2);
  // The fist: 10 x 10 at (5, 0) on the arm, which points up from (10, 40).
  assert.near([].concat(...quads[1].corners), [].concat([5, 40], [15, 40], [5, 50], [15, 50]), 1e-4);
  assert.eq(quads[1].uv, [[0.25, 0], [0.25, 0.5], [0.5, 0], [0.5, 0.5]]);
  node.setSkin("blue");
  const blue = shapes(drawnQuads(node))[0];
  assert.eq(blue.corners, [[-10, 50], [-10, 30], [10, 50], [10, 30]]);
  assert.eq(blue.uv[0], [0.5, 0]);
  const big = sp.Skeleton.create(SKEL, ATLAS, 2);
  assert.eq(shapes(drawnQuads(big))[0].corners, [[-40, 120], [-40, 40], [40, 120], [40, 40]]);
});

test("tinted by the node's colour and opacity times the slot's colour", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setColor({ r: 255, g: 128, b: 0 });
  node.setOpacity(128);
  node.setAnimation(0, "walk", false);
  node.update(0.25);
  node.setTimeScale(0);  // held while the frames draw
  assert.eq(drawnQuads(node)[0].color, [191, 112, 0, 112]);
});

test("an animated pose is drawn: rotated, scaled, moved; a hidden attachment is not", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAnimation(0, "walk", false);
  node.update(0.25);
  node.setTimeScale(0);  // held while the frames draw
  const quad = drawnQuads(node)[0];
  const r = 22.5 * Math.PI / 180, c = Math.cos(r), s = Math.sin(r);
  // The box corner (-20, 20) scaled by (1.25, 1.5), turned, at the hip (5, 42.5).
  assert.near(quad.tl, [5 + c * -25 - s * 30, 42.5 + s * -25 + c * 30], 1e-3);
  node.setTimeScale(1);
  node.update(0.25);
  node.setTimeScale(0);
  assert.eq(drawnQuads(node), []);
});

test("blend modes: normal (the node's blend function), additive, multiply, screen", () => {
  const skeleton = spineFiles.copy(spineFiles.SKELETON);
  skeleton.slots = ["normal", "additive", "multiply", "screen"].map((blend) => ({ name: blend, bone: "hip", blend,
                                                                                 attachment: "box" }));
  skeleton.skins = { default: {} };
  for (const slot of skeleton.slots) skeleton.skins.default[slot.name] = { box: { region: "white", width: 4, height: 4 } };
  skeleton.animations = {};
  const [skel, atlas] = spineFiles.write("blend_draw", skeleton);
  const node = new sp.Skeleton(skel, atlas);
  drawnQuads(node);
  assert.eq(renderProbe.batches().map((b) => [b.count, b.src, b.dst]),
            [[1, GL.SRC_ALPHA, GL.ONE_MINUS_SRC_ALPHA], [1, GL.SRC_ALPHA, GL.ONE], [1, GL.DST_COLOR, GL.ONE_MINUS_SRC_ALPHA],
             [1, GL.ONE, GL.ONE_MINUS_SRC_COLOR]]);
  node.setBlendFunc({ src: GL.ONE, dst: GL.ZERO });
  drawnQuads(node);
  assert.eq([renderProbe.batches()[0].src, renderProbe.batches()[0].dst], [GL.ONE, GL.ZERO]);
});

test("an empty node, drawSkeleton and debug drawing do not disturb the quads", () => {
  assert.eq(drawnQuads(new sp.SkeletonAnimation()), []);
  const node = new sp.Skeleton(SKEL, ATLAS);
  node.setDebugBones(true);
  node.setDebugSolots(true);
  assert.eq(drawnQuads(node).length, 1);
  node.drawSkeleton([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], 0);
  harness.step(1);
});
