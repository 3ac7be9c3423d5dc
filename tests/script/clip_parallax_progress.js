// cc.ClippingNode, cc.ParallaxNode and cc.ProgressTimer: forms and messages,
// the clipping node's frame (stencil then children, headless), parallax
// children placed by ratio and offset as the node moves, and the parts of a
// sprite a progress timer hands the renderer (radial and bar).

const director = cc.Director.getInstance();
const textures = director.getTextureCache();
const W = "wrong number of arguments";
const E = "Error processing arguments";

function stage(...nodes) {
  const scene = new cc.Scene();
  for (const n of nodes) scene.addChild(n);
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(1, 0);
  return scene;
}
function sprite() {  // 4 x 4
  const s = new cc.Sprite();
  assert.eq(s.initWithTexture(textures.addImage("images/quad.png")), true);
  return s;
}

// --- Clipping node ---------------------------------------------------------------

test("clipping node: registration and create forms", () => {
  assert.eq(cc.ClippingNode.extend, undefined);
  assert.eq(Object.prototype.hasOwnProperty.call(cc.ClippingNode.prototype, "ctor"), false);
  assert.eq(new cc.ClippingNode()._className, "ClippingNode");
  const stencil = new cc.DrawNode();
  assert.eq(cc.ClippingNode.create().getStencil(), null);
  assert.eq(cc.ClippingNode.create(null).getStencil(), null);
  assert.eq(cc.ClippingNode.create(stencil).getStencil(), stencil);
  assert.ok(cc.ClippingNode.create() instanceof cc.ClippingNode);
  assert.throws(() => cc.ClippingNode.create(5), `js_cocos2dx_ClippingNode_create : ${W}`);
  assert.throws(() => cc.ClippingNode.create(stencil, 1), `js_cocos2dx_ClippingNode_create : ${W}`);
  assert.throws(() => cc.ClippingNode.create({}), "Invalid Native Object");
});

test("clipping node: threshold, inversion, stencil and content", () => {
  const clip = cc.ClippingNode.create();
  assert.eq([clip.getAlphaThreshold(), clip.isInverted(), clip.hasContent()], [1, false, false]);
  clip.setAlphaThreshold(0.25);
  assert.eq(clip.getAlphaThreshold(), 0.25);
  assert.throws(() => clip.setAlphaThreshold(NaN), `js_cocos2dx_ClippingNode_setAlphaThreshold : ${E}`);
  assert.eq(clip.getAlphaThreshold(), 0.25);
  clip.setInverted(1);
  assert.eq(clip.isInverted(), true);
  clip.setInverted("");
  assert.eq(clip.isInverted(), false);
  const stencil = new cc.Node();
  clip.setStencil(stencil);
  assert.eq(clip.getStencil(), stencil);
  clip.setStencil(null);
  assert.eq(clip.getStencil(), null);
  assert.throws(() => clip.setStencil({}), "Invalid Native Object");
  assert.throws(() => clip.setInverted(), `js_cocos2dx_ClippingNode_setInverted : ${W}: 0, was expecting 1`);
  clip.addChild(new cc.Node());
  assert.eq(clip.hasContent(), true);
});

test("clipping node frame: stencil first, then the children; no stencil shows them only inverted", () => {
  const stencil = sprite();
  const child = sprite();
  child.setPosition(100, 0);
  const clip = cc.ClippingNode.create(stencil);
  clip.addChild(child);
  clip.setPosition(10, 20);
  stage(clip);
  assert.eq(stencil.isRunning(), true);
  harness.step(1);
  const quads = renderProbe.quads();
  assert.eq(quads.map((q) => q.bl), [[8, 18], [108, 18]]);
  assert.eq(testDraw.clipLayers(), 0);
  clip.setStencil(null);
  assert.eq(stencil.isRunning(), false);
  harness.step(1);
  assert.eq(renderProbe.quads().length, 0);
  clip.setInverted(true);
  harness.step(1);
  assert.eq(renderProbe.quads().map((q) => q.bl), [[108, 18]]);
  // Nested clipping nodes each open and close a level within the frame.
  const inner = cc.ClippingNode.create(sprite());
  inner.addChild(sprite());
  clip.setStencil(sprite());
  clip.setInverted(false);
  clip.addChild(inner);
  harness.step(1);
  assert.eq(renderProbe.quads().length, 4);
  assert.eq(testDraw.clipLayers(), 0);
});

// A clipping node holds its stencil (as a node grid its target): whatever
// would make a stencil hold its own clipping node, through child lists,
// stencils and targets at any depth, is refused, so that no such loop keeps
// dropped nodes alive.
const CLIPPED = /^ClippingNode::setStencil: a clipping node cannot be clipped by itself or by a node that holds it$/;
const HELD = (what) => new RegExp(`^${what}: a node cannot be added into a stencil or grid target that it holds$`);
const holdsNone = (kept) => kept === true;
loggedCases([
  ["setStencil: the clipping node itself", () => {
    const clip = cc.ClippingNode.create();
    clip.setStencil(clip);
    return clip.getStencil() === null;
  }, holdsNone, CLIPPED],
  ["setStencil: an ancestor", () => {
    const outer = new cc.Node(), clip = cc.ClippingNode.create();
    outer.addChild(new cc.Node());
    outer.getChildren()[0].addChild(clip);
    clip.setStencil(outer);
    return clip.getStencil() === null;
  }, holdsNone, CLIPPED],
  ["setStencil: a node whose stencil holds the clipping node", () => {
    const clip = cc.ClippingNode.create(), inner = cc.ClippingNode.create(), stencil = new cc.Node();
    stencil.addChild(clip);
    inner.setStencil(stencil);
    const holder = new cc.Node();
    holder.addChild(inner);
    clip.setStencil(holder);
    return clip.getStencil() === null;
  }, holdsNone, CLIPPED],
  ["addChild: the clipping node into its stencil", () => {
    const stencil = sprite(), clip = cc.ClippingNode.create(stencil);
    stencil.addChild(clip);
    return clip.getParent() === null && stencil.getChildrenCount() === 0;
  }, holdsNone, HELD("Node::addChild")],
  ["addChild: an ancestor of the clipping node deep into its stencil", () => {
    const outer = new cc.Node(), clip = cc.ClippingNode.create();
    outer.addChild(clip);
    const stencil = new cc.Node(), inside = new cc.Node();
    stencil.addChild(inside);
    clip.setStencil(stencil);
    inside.addChild(outer, 2, "outer");
    return outer.getParent() === null && inside.getChildrenCount() === 0;
  }, holdsNone, HELD("Node::addChild")],
  ["addChild: through a second clipping node's stencil", () => {
    const first = cc.ClippingNode.create(new cc.Node()), second = cc.ClippingNode.create(new cc.Node());
    first.getStencil().addChild(second);
    second.getStencil().addChild(first);
    return first.getParent() === null;
  }, holdsNone, HELD("Node::addChild")],
  ["addChild: through a node grid's target", () => {
    const grid = new cc.NodeGrid(), target = new cc.Node(), clip = cc.ClippingNode.create(grid);
    grid.setTarget(target);
    target.addChild(clip, 1, 5);
    return clip.getParent() === null;
  }, holdsNone, HELD("Node::addChild")],
  ["addProtectedChild: the clipping node into its stencil", () => {
    const stencil = new cc.ProtectedNode(), clip = cc.ClippingNode.create(stencil);
    stencil.addProtectedChild(clip, 0, 7);
    return clip.getParent() === null && stencil.getProtectedChildByTag(7) === null;
  }, holdsNone, HELD("ProtectedNode::addProtectedChild")],
  ["a control's part: the clipping node whose stencil is the control", () => {
    const button = cc.ControlButton.create("Go", "Arial", 12), clip = cc.ClippingNode.create(button);
    const holder = new cc.Node();
    holder.addChild(clip);
    button.setTitleLabelForState(clip, 2);
    return clip.getParent() === holder && button.getTitleLabelForState(2) !== clip;
  }, holdsNone, HELD("Node::takeChild")],
  // What closes no loop.
  ["a stencil that is also the clipping node's child", () => {
    const stencil = sprite(), clip = cc.ClippingNode.create(stencil);
    clip.addChild(stencil);
    return stencil.getParent() === clip && clip.getStencil() === stencil;
  }, holdsNone, null],
  ["a stencil shared by two clipping nodes, one inside the other", () => {
    const stencil = new cc.Node(), outer = cc.ClippingNode.create(stencil), inner = cc.ClippingNode.create(stencil);
    outer.addChild(inner);
    return inner.getParent() === outer && inner.getStencil() === stencil;
  }, holdsNone, null],
  ["a clipping node in another's stencil, and its own stencil elsewhere", () => {
    const clip = cc.ClippingNode.create(new cc.Node()), other = cc.ClippingNode.create(new cc.Node());
    other.getStencil().addChild(clip);
    const sibling = new cc.Node();
    other.addChild(sibling);
    clip.setStencil(sibling);
    return clip.getParent() === other.getStencil() && clip.getStencil() === sibling;
  }, holdsNone, null],
]);

test("clipping nodes, stencils and targets that script drops are freed", () => {
  stage(new cc.Node());
  const before = settledRefs();
  (() => {
    const outer = new cc.Node();
    const stencil = sprite();
    const clip = cc.ClippingNode.create(stencil);
    outer.addChild(clip);
    clip.addChild(sprite());
    // A second clipping node inside the first, with the same stencil, which
    // holds a node grid whose target is the grid's own child.
    const inner = cc.ClippingNode.create(stencil);
    inner.addChild(sprite());
    clip.addChild(inner);
    const grid = new cc.NodeGrid();
    const target = sprite();
    grid.addChild(target);
    grid.setTarget(target);
    stencil.addChild(grid);
    const logs = harness.logs(() => {
      clip.setStencil(outer);
      stencil.addChild(outer);
      grid.setTarget(stencil);
    });
    assert.eq(logs.length, 3, logs.join("\n"));
    assert.eq([clip.getStencil(), outer.getParent()], [stencil, null]);
    stage(outer);
    harness.step(1);
    // Each clipping node draws the stencil and the grid's child (once: the
    // target is that child), then its own child.
    assert.eq(renderProbe.quads().length, 6);
    assert.eq(testDraw.clipLayers(), 0);
    stage(new cc.Node());
  })();
  assert.eq(settledRefs(), before);
});

// --- Parallax node ---------------------------------------------------------------

test("parallax node: forms and messages", () => {
  assert.eq(cc.ParallaxNode.extend, cc.Class.extend);
  const node = cc.ParallaxNode.create();
  assert.eq(node._className, "ParallaxNode");
  assert.eq(node.getParallaxArray(), null);
  assert.throws(() => node.getParallaxArray(1), `js_cocos2dx_ParallaxNode_getParallaxArray : ${W}`);
  const r = harness.call(() => node.setParallaxArray([]));
  assert.eq(r.message, `js_cocos2dx_ParallaxNode_setParallaxArray : ${E}`);
  assert.ok(r.logs.length > 0);
  assert.throws(() => node.setParallaxArray(), `js_cocos2dx_ParallaxNode_setParallaxArray : ${W}: 0, was expecting 1`);
  assert.throws(() => node.addChild(new cc.Node()), `js_cocos2dx_ParallaxNode_addChild : ${W}: 1, was expecting 4`);
  assert.throws(() => node.addChild({}, 0, { x: 1, y: 1 }, { x: 0, y: 0 }), "Invalid Native Object");
  assert.throws(() => node.addChild(new cc.Node(), 0, { x: NaN, y: 1 }, { x: 0, y: 0 }), `js_cocos2dx_ParallaxNode_addChild : ${E}`);
  assert.throws(() => cc.ParallaxNode.create(1), `js_cocos2dx_ParallaxNode_create : ${W}`);
  assert.eq(node.getChildrenCount(), 0);
});

test("parallax children move by their ratio of the node's movement, plus their offset", () => {
  const layer = new cc.Node();
  const parallax = cc.ParallaxNode.create();
  layer.addChild(parallax);
  const half = new cc.Node(), still = new cc.Node(), along = new cc.Node();
  parallax.addChild(half, 1, { x: 0.5, y: 1 }, { x: 10, y: 20 });
  parallax.addChild(still, 2, { x: 0, y: 0 }, { x: 0, y: 0 });
  parallax.addChild(along, -1, { x: 1, y: 1 }, { x: 5, y: 5 });
  assert.eq([half.getLocalZOrder(), along.getLocalZOrder()], [1, -1]);
  assert.eq(half.getPosition(), { x: 10, y: 20 });
  stage(layer);
  const world = (n) => n.convertToWorldSpace({ x: 0, y: 0 });
  for (const [lx, px, py] of [[0, 100, 40], [60, 100, 40], [60, -20, 0]]) {
    layer.setPosition(lx, 0);
    parallax.setPosition(px, py);
    harness.step(1);
    const mx = lx + px, my = py;
    assert.near([world(half).x, world(half).y], [0.5 * mx + 10, my + 20], 1e-4);
    assert.near([world(still).x, world(still).y], [0, 0], 1e-4);
    assert.near([world(along).x, world(along).y], [mx + 5, my + 5], 1e-4);
  }
  parallax.removeChild(still);
  parallax.removeAllChildrenWithCleanup(true);
  assert.eq(parallax.getChildrenCount(), 0);
  parallax.addChild(half, 0, { x: 2, y: 2 }, { x: 0, y: 0 });
  harness.step(1);
  assert.near([world(half).x, world(half).y], [2 * 40, 0], 1e-4);
});

// --- Progress timer --------------------------------------------------------------

test("progress timer: forms, defaults and messages", () => {
  assert.eq(cc.ProgressTimer.extend, cc.Class.extend);
  const s = sprite();
  const timer = cc.ProgressTimer.create(s);
  assert.eq(timer._className, "ProgressTimer");
  assert.eq(timer.getSprite(), s);
  assert.eq([timer.getType(), timer.getPercentage(), timer.isReverseDirection()], [0, 0, false]);
  assert.eq([timer.getMidpoint(), timer.getBarChangeRate()], [{ x: 0.5, y: 0.5 }, { x: 1, y: 1 }]);
  assert.eq(timer.getContentSize(), { width: 4, height: 4 });
  timer.setMidpoint({ x: 0.25, y: 1 });
  assert.eq(timer.getMidpoint(), { x: 0.25, y: 1 });
  timer.setBarChangeRate({ x: 0, y: 1 });
  assert.eq(timer.getBarChangeRate(), { x: 0, y: 1 });
  timer.setReverseDirection(1);
  assert.eq(timer.isReverseDirection(), true);
  timer.setType(7);
  assert.eq(timer.getType(), 7);
  assert.eq(cc.ProgressTimer.create(null).getSprite(), null);
  const bare = new cc.ProgressTimer();
  assert.eq(bare.initWithSprite(s), true);
  assert.eq(bare.getSprite(), s);
  for (const [call, message] of [
    [() => cc.ProgressTimer.create(5), `js_cocos2dx_ProgressTimer_create : ${E}`],
    [() => cc.ProgressTimer.create(), `js_cocos2dx_ProgressTimer_create : ${W}`],
    [() => cc.ProgressTimer.create({}), "Invalid Native Object"],
    [() => timer.setReverseDirection(true, 2), `js_cocos2dx_ProgressTimer_setReverseDirection : ${W}`],
    [() => timer.setMidpoint({ x: 1 }), `js_cocos2dx_ProgressTimer_setMidpoint : ${E}`],
    [() => timer.setSprite(new cc.Node(), 1), `js_cocos2dx_ProgressTimer_setSprite : ${W}: 2, was expecting 1`],
  ]) assert.throws(call, message);
});

// A timer over a 100 x 100 square (the 4 x 4 sprite scaled by 25) at the origin.
function square(setup) {
  const timer = cc.ProgressTimer.create(sprite());
  timer.setAnchorPoint(0, 0);
  timer.setScale(25);
  setup(timer);
  stage(timer);
  harness.step(1);
  return renderProbe.quads();
}
const corners = (q) => [q.tl, q.bl, q.tr, q.br];

const BAR = 1;
for (const [what, setup, want] of [
  ["bar from the left", (t) => { t.setType(BAR); t.setMidpoint({ x: 0, y: 0.5 }); t.setBarChangeRate({ x: 1, y: 0 }); t.setPercentage(30); },
    [[[0, 100], [0, 0], [30, 100], [30, 0]]]],
  ["bar from the left, reversed", (t) => { t.setType(BAR); t.setMidpoint({ x: 0, y: 0.5 }); t.setBarChangeRate({ x: 1, y: 0 }); t.setPercentage(30); t.setReverseDirection(true); },
    [[[70, 100], [70, 0], [100, 100], [100, 0]]]],
  ["bar up from the bottom", (t) => { t.setType(BAR); t.setMidpoint({ x: 0.5, y: 0 }); t.setBarChangeRate({ x: 0, y: 1 }); t.setPercentage(50); },
    [[[0, 50], [0, 0], [100, 50], [100, 0]]]],
  ["bar from the centre on both axes", (t) => { t.setType(BAR); t.setPercentage(50); },
    [[[25, 75], [25, 25], [75, 75], [75, 25]]]],
  ["radial quarter", (t) => t.setPercentage(25),
    [[[50, 50], [50, 100], [100, 100], [100, 100]], [[50, 50], [100, 100], [100, 50], [100, 50]]]],
  ["radial quarter, reversed", (t) => { t.setPercentage(25); t.setReverseDirection(true); },
    [[[50, 50], [50, 100], [0, 100], [0, 100]], [[50, 50], [0, 100], [0, 50], [0, 50]]]],
  ["radial eighth from a corner midpoint", (t) => { t.setMidpoint({ x: 0, y: 0 }); t.setPercentage(12.5); },
    [[[0, 0], [0, 100], [100, 100], [100, 100]]]],
  ["nothing at 0 %", (t) => t.setPercentage(0), []],
  ["nothing for an unknown type", (t) => { t.setType(7); t.setPercentage(50); }, []],
]) {
  test(`progress timer draws: ${what}`, () => {
    const quads = square(setup);
    assert.near(quads.map(corners), want, 1e-3);
  });
}

test("progress timer: texture coordinates follow the shown part; a full sweep covers the sprite", () => {
  const bar = square((t) => { t.setType(BAR); t.setMidpoint({ x: 0, y: 0 }); t.setBarChangeRate({ x: 1, y: 0 }); t.setPercentage(25); });
  const whole = square((t) => { t.setType(BAR); t.setPercentage(100); });
  const [u0, u1] = [whole[0].uv[1][0], whole[0].uv[2][0]];  // bl, tr
  assert.near(bar[0].uv[2][0], u0 + (u1 - u0) * 0.25, 1e-5);
  const full = square((t) => t.setPercentage(100));
  assert.eq(full.length, 5);  // from twelve o'clock past the four corners and back
  let area = 0;
  for (const q of full) {
    const [a, b, c] = [q.tl, q.bl, q.tr];
    area += Math.abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  assert.near(area, 100 * 100, 1e-2);
});

test("progress actions change what the timer draws", () => {
  const timer = cc.ProgressTimer.create(sprite());
  timer.setType(BAR);
  timer.setMidpoint({ x: 0, y: 0 });
  timer.setBarChangeRate({ x: 1, y: 0 });
  stage(timer);
  timer.runAction(cc.ProgressFromTo.create(1, 0, 100));
  for (const dt of [0, 0.5, 0]) harness.step(1, dt);
  assert.near(timer.getPercentage(), 50, 1e-3);
  const q = renderProbe.quads()[0];
  assert.near(q.tr[0] - q.tl[0], 2, 1e-3);  // half of the 4-wide sprite
});
