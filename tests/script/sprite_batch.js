// cc.SpriteBatchNode: creation and capacity, the atlas in tree order,
// descendants, the index natives, and drawing from the atlas.

const director = cc.Director.getInstance();

const texture = sizedTexture;

function spriteOf(t) {
  const s = new cc.Sprite();
  s.initWithTexture(t);
  return s;
}

const drawn = drawnQuads;

test("createWithTexture: capacity 29 by default, or the one given", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  assert.ok(batch instanceof cc.SpriteBatchNode && batch instanceof cc.Node);
  assert.ok(batch.getTexture() === t);
  assert.eq(batch.getDescendants(), []);
  // Capacity shows in how many quads fit before the atlas grows: none of
  // that is script-visible but the count of descendants, so add 30.
  for (let i = 0; i < 30; i++) batch.addChild(spriteOf(t));
  assert.eq(batch.getDescendants().length, 30);
  assert.ok(cc.SpriteBatchNode.createWithTexture(t, 100) instanceof cc.SpriteBatchNode);
  assert.ok(cc.SpriteBatchNode.createWithTexture(null) instanceof cc.SpriteBatchNode);
  // The atlas: an object without methods that carries the engine's atlas.
  const atlas = batch.getTextureAtlas();
  assert.eq(typeof atlas, "object");
  assert.ok(atlas !== null && batch.getTextureAtlas() === atlas);
  assert.eq(Object.getOwnPropertyNames(Object.getPrototypeOf(atlas)), []);
});

test("creation refusals: counts, capacities and objects", () => {
  const t = texture(8, 8);
  assert.eq(cc.SpriteBatchNode.create("no/such.png"), null);
  for (const args of [[], ["a", 1, 2]])
    assert.throws(() => cc.SpriteBatchNode.create(...args), "js_cocos2dx_SpriteBatchNode_create : wrong number of arguments");
  for (const capacity of ["many", -1, NaN])
    assert.throws(() => cc.SpriteBatchNode.create("no/such.png", capacity),
                  "js_cocos2dx_SpriteBatchNode_create : Error processing arguments");
  assert.throws(() => cc.SpriteBatchNode.createWithTexture(true, 10),
                "js_cocos2dx_SpriteBatchNode_createWithTexture : Error processing arguments");
  assert.throws(() => cc.SpriteBatchNode.createWithTexture(t, -5),
                "js_cocos2dx_SpriteBatchNode_createWithTexture : Error processing arguments");
  assert.throws(() => cc.SpriteBatchNode.createWithTexture({}), "Invalid Native Object");
  const batch = new cc.SpriteBatchNode();
  assert.throws(() => batch.initWithFile("a", 1, 2),
                "js_cocos2dx_SpriteBatchNode_initWithFile : wrong number of arguments: 3, was expecting 1");
  assert.throws(() => batch.initWithTexture(),
                "js_cocos2dx_SpriteBatchNode_initWithTexture : wrong number of arguments: 0, was expecting 1");
  assert.eq(batch.initWithTexture(t, 3), true);
  assert.eq(batch.initWithFile("no/such.png"), false);
  assert.throws(() => batch.initWithTexture(t, -1), "js_cocos2dx_SpriteBatchNode_initWithTexture : Error processing arguments");
});

test("only sprites of the batch's texture are taken", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  const logs = harness.logs(() => {
    batch.addChild(new cc.Node());
    batch.addChild(spriteOf(texture(8, 8)));
  });
  assert.eq(logs.length, 2);
  assert.eq(batch.getChildrenCount(), 0);
  const s = spriteOf(t);
  batch.addChild(s);
  assert.ok(s.getBatchNode() === batch);
  assert.ok(s.getBatchNode() === s.getBatchNode());
  assert.eq(s.getAtlasIndex(), 0);
  assert.ok(s.getTextureAtlas() === batch.getTextureAtlas());
  const loose = spriteOf(t);
  loose.setTextureAtlas(batch.getTextureAtlas());
  assert.ok(loose.getTextureAtlas() === batch.getTextureAtlas());
  assert.throws(() => loose.setTextureAtlas(new cc.Node()), "Invalid Native Object");
  loose.setTextureAtlas(null);
  assert.eq(loose.getTextureAtlas(), null);
  // A batched sprite keeps the batch's texture.
  const other = texture(4, 4);
  harness.logs(() => s.setTexture(other));
  assert.ok(s.getTexture() === t);
});

test("atlas indices follow the tree's drawing order", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  const [a, b, c, d, e] = [0, 1, 2, 3, 4].map(() => spriteOf(t));
  batch.addChild(a, 2);
  batch.addChild(b, 1);
  a.addChild(c, -1);
  a.addChild(d, 1);
  batch.addChild(e, 1);
  // Before sorting: in order of arrival.
  assert.ok(batch.getDescendants()[0] === a);
  batch.sortAllChildren();
  const order = batch.getDescendants();
  assert.ok([b, e, c, a, d].every((s, i) => order[i] === s), "descendants in drawing order");
  assert.eq([b, e, c, a, d].map((s) => s.getAtlasIndex()), [0, 1, 2, 3, 4]);
  assert.eq([batch.lowestAtlasIndexInChild(a), batch.highestAtlasIndexInChild(a)], [2, 4]);
  assert.eq(batch.atlasIndexForChild(null, 0), 0);
  assert.eq(batch.rebuildIndexInOrder(a, 2), 5);
  // Reordering re-sorts at the next visit.
  batch.reorderChild(b, 5);
  const quads = drawn(batch);
  assert.eq(quads.length, 5);
  assert.eq([e, c, a, d, b].map((s) => s.getAtlasIndex()), [0, 1, 2, 3, 4]);
});

test("removal: children, subtrees, by index", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  const [a, b, c, d] = [0, 1, 2, 3].map(() => spriteOf(t));
  batch.addChild(a);
  batch.addChild(b);
  b.addChild(c);
  batch.addChild(d);
  batch.removeChild(b);
  assert.eq(batch.getDescendants().length, 2);
  assert.eq([b.getBatchNode(), c.getBatchNode(), d.getAtlasIndex()], [null, null, 1]);
  batch.removeChildAtIndex(0.9, 1);  // index 0, with clean-up
  assert.ok(batch.getDescendants()[0] === d);
  assert.throws(() => batch.removeChildAtIndex(NaN, true),
                "js_cocos2dx_SpriteBatchNode_removeChildAtIndex : Error processing arguments");
  harness.logs(() => batch.removeChildAtIndex(5, true));
  batch.removeSpriteFromAtlas(d);
  assert.eq(batch.getDescendants().length, 0);
  batch.removeAllChildren(true);
  assert.eq(batch.getChildrenCount(), 0);
});

test("addSpriteWithoutQuad, insertQuadFromSprite, appendChild", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  const s = spriteOf(t);
  assert.ok(batch.addSpriteWithoutQuad(s, 1, 7) === batch);
  assert.eq([s.getTag(), s.getAtlasIndex(), batch.getDescendants().length], [7, 1, 1]);
  const q = spriteOf(t);
  batch.insertQuadFromSprite(q, 0);
  assert.eq([q.getAtlasIndex(), q.getBatchNode() === batch], [0, true]);
  const appended = spriteOf(t);
  batch.appendChild(appended);
  assert.eq(appended.getAtlasIndex(), batch.getDescendants().length - 1);
  batch.increaseAtlasCapacity();
  batch.reorderBatch(true);
  assert.throws(() => batch.addSpriteWithoutQuad(s, 1), /wrong number of arguments: 2, was expecting 3/);
  assert.throws(() => batch.atlasIndexForChild({}, 0), "Invalid Native Object");
});

test("a batch draws its descendants from the atlas with the node transforms", () => {
  const t = texture(10, 10);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  batch.setPosition(100, 0);
  const a = spriteOf(t), b = spriteOf(t), hidden = spriteOf(t);
  a.setPosition(10, 10);
  b.setPosition(5, 5);
  b.setFlippedX(true);
  a.addChild(b);
  hidden.setVisible(false);
  batch.addChild(a);
  batch.addChild(hidden);
  a.setOpacity(0);
  const quads = drawn(batch);
  assert.eq(renderProbe.batches().map((x) => x.count), [3]);
  assert.eq(quads[0].bl, [105, 5]);
  assert.eq(quads[0].color[3], 0);
  // The child: relative to a's bottom left (5, 5), anchored at its centre.
  assert.eq(quads[1].bl, [105, 5]);
  assert.eq(quads[1].uv[0], [1, 0]);
  // A hidden sprite keeps its quad, collapsed to a point.
  assert.eq([quads[2].bl, quads[2].tr], [[100, 0], [100, 0]]);
});

test("blend function, texture and getDescendants errors", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  assert.eq(batch.getBlendFunc(), { src: 0x0302, dst: 0x0303 });
  batch.setBlendFunc({ src: 1, dst: 0x0303 });
  assert.eq(batch.getBlendFunc(), { src: 1, dst: 0x0303 });
  const other = texture(8, 8);
  batch.setTexture(other);
  assert.ok(batch.getTexture() === other);
  assert.throws(() => batch.getDescendants(1),
                "js_cocos2dx_SpriteBatchNode_getDescendants : wrong number of arguments: 1, was expecting 0");
  assert.throws(() => cc.SpriteBatchNode.prototype.getDescendants.call({}),
                "js_cocos2dx_SpriteBatchNode_getDescendants : Invalid Native Object");
  batch.setTextureAtlas(null);
});

test("what scripts can do to a batch does not break it", () => {
  const t = texture(8, 8);
  // A sprite with a plain node below it joins; the node is not batched.
  const withNode = spriteOf(t);
  withNode.addChild(new cc.Node());
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  batch.addChild(withNode);
  assert.eq(drawn(batch).length, 1);
  // A sprite told about a batch that then goes: the link goes with it.
  const loose = spriteOf(t);
  (function () {
    const gone = cc.SpriteBatchNode.createWithTexture(t);
    loose.setBatchNode(gone);
    assert.ok(loose.getBatchNode() === gone);
  })();
  harness.gc();
  harness.step(2);
  harness.gc();
  assert.eq(loose.getBatchNode(), null);
  // A sprite appended without being a child is held, and leaves at the
  // next sort.
  (function () { batch.appendChild(spriteOf(t)); })();
  harness.gc();
  assert.eq(batch.getDescendants().length, 2);
  batch.reorderBatch(true);
  batch.sortAllChildren();
  assert.eq(batch.getDescendants().length, 1);
  // Capacities past the atlas's limit are refused by the engine.
  assert.eq(harness.call(() => cc.SpriteBatchNode.createWithTexture(t, 1e9)).value, null);
  const big = cc.SpriteBatchNode.createWithTexture(t, 1 << 20);
  big.addChild(spriteOf(t));
  assert.eq(big.getDescendants().length, 1);
});

// A sprite may hold other nodes before it joins a batch: they stay its
// children but are no part of the atlas, and leave like any other child.
test("a batched sprite's children that are not sprites", () => {
  const t = texture(8, 8);
  const batch = cc.SpriteBatchNode.createWithTexture(t);
  const [a, b, c] = [0, 1, 2].map(() => spriteOf(t));
  const [x, y] = [new cc.Node(), new cc.Node()];
  a.addChild(x);
  a.addChild(b);
  b.addChild(y);
  batch.addChild(a);
  assert.eq(batch.getDescendants().length, 2);
  harness.logs(() => a.addChild(c));  // a sprite that joins later does enter the atlas
  assert.eq(batch.getDescendants().length, 3);
  a.removeChild(x);
  assert.eq([x.getParent(), a.getChildrenCount(), batch.getDescendants().length], [null, 2, 3]);
  b.removeAllChildren();
  a.removeAllChildren();
  assert.eq([b.getBatchNode(), c.getBatchNode(), batch.getDescendants().length], [null, null, 1]);
  assert.eq(drawn(batch).length, 1);
});
