// Node trees are at most 64 levels deep (a node has at most 64 ancestors):
// every walk of a tree at the limit works, script handlers calling their base
// included, and whatever would make a tree deeper is refused with a log line.
// Walks go into clipping nodes' stencils and node grids' targets at most two
// deep.

const LIMIT = 64;
const refusal = (what) => `${what}: the tree would be more than ${LIMIT} levels deep; the child is not added`;
const REFUSED = refusal("Node::addChild");
const director = cc.Director.getInstance();

const calls = {};
const count = (what) => { calls[what] = (calls[what] || 0) + 1; };
const Deep = cc.Node.extend({
  onEnter: function () { this._super(); count("onEnter"); },
  onEnterTransitionDidFinish: function () { this._super(); count("onEnterTransitionDidFinish"); },
  onExitTransitionDidStart: function () { this._super(); count("onExitTransitionDidStart"); },
  onExit: function () { this._super(); count("onExit"); },
  cleanup: function () { this._super(); count("cleanup"); },
  update: function (dt) { this._super(dt); count("update"); },
});

// A chain of `levels` plain nodes below a root; gives [root, deepest].
function chain(levels, make = () => new cc.Node()) {
  const root = make();
  let node = root;
  for (let i = 0; i < levels; i++) {
    const child = make();
    node.addChild(child);
    node = child;
  }
  return [root, node];
}

const height = (node) => Math.max(0, ...node.getChildren().map((c) => 1 + height(c)));

const settle = () => {
  for (let i = 0; i < 3; i++) {
    harness.step(1);
    harness.gc();
  }
};

test("a chain to the limit enters, updates, draws, enumerates, exits and is collected", () => {
  drawnQuads();
  settle();
  const before = harness.liveRefs();
  (() => {
    // The scene is level 0: the root is at 1, the deepest Deep node at 63 and the sprite at 64.
    const nodes = [new Deep()];
    for (let depth = 2; depth < LIMIT; depth++) {
      const node = new Deep();
      node.setName(depth % 2 ? "b" : "a");
      nodes[nodes.length - 1].addChild(node);
      nodes.push(node);
    }
    for (const node of nodes) {
      node.setPosition(1, 2);
      node.scheduleUpdate();
    }
    const leaf = sizedSprite(10, 10);
    leaf.setName("leaf");
    assert.eq(harness.logs(() => nodes[nodes.length - 1].addChild(leaf)), []);
    const root = nodes[0];
    assert.eq(height(root), LIMIT - 1);

    for (const key of Object.keys(calls)) delete calls[key];
    const quads = drawnQuads(root);
    harness.step(3);
    const n = nodes.length;
    assert.eq([calls.onEnter, calls.onEnterTransitionDidFinish, calls.update >= 3 * n], [n, n, true]);
    assert.eq([leaf.isRunning(), leaf.getScene() === director.getRunningScene()], [true, true]);
    // Each of the 63 levels above the sprite moves it by (1, 2).
    assert.eq(quads.length, 1);
    assert.eq([quads[0].bl, quads[0].tr], [[58, 121], [68, 131]]);
    const corner = leaf.convertToWorldSpace({ x: 0, y: 0 });
    assert.near([corner.x, corner.y], [58, 121], 1e-3);

    const depthOf = (node) => (node === leaf ? "leaf" : nodes.indexOf(node) + 1);
    const oddDepths = [];
    for (let depth = 3; depth < LIMIT; depth += 2) oddDepths.push(depth);
    const fullPath = nodes.slice(1).map((node) => node.getName()).concat("leaf").join("/");
    for (const [from, path, stopAt, expected] of [
      [root, "//leaf", Infinity, ["leaf"]],
      [director.getRunningScene(), "//leaf", 1, ["leaf"]],
      [root, "//a/b", Infinity, oddDepths],
      [root, "//a/b", 5, oddDepths.slice(0, 5)],
      [root, "//[ab]/leaf", Infinity, ["leaf"]],
      [root, fullPath, Infinity, ["leaf"]],
      [root, fullPath.replace(/leaf$/, "nothing"), Infinity, []],
      [nodes[40], "//a/..", Infinity, [42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62]],
    ]) {
      const seen = [];
      from.enumerateChildren(path, (node) => {
        seen.push(depthOf(node));
        return seen.length >= stopAt;
      });
      assert.eq(seen, expected, `${path} from level ${depthOf(from)}`);
    }

    root.removeFromParent();
    assert.eq([calls.onExitTransitionDidStart, calls.onExit, calls.cleanup, leaf.isRunning()], [n, n, n, false]);
  })();
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("an enumeration at depth goes on while its callback takes the tree apart", () => {
  const before = harness.liveRefs();
  (() => {
    const [root] = chain(LIMIT);
    let node = root, depth = 0;
    while (node.getChildrenCount()) {
      node = node.getChildren()[0];
      node.setName(++depth % 2 ? "b" : "a");
    }
    const taken = [];
    root.enumerateChildren("//a", (found) => {
      taken.push(found.getChildrenCount());
      found.getParent().removeFromParent();
      harness.gc();
      return false;
    });
    // Each "a" (the even levels 2 to 64) is reached though its parent has
    // left the tree by then; all but the last hold a child.
    assert.eq(taken, Array.from({ length: LIMIT / 2 }, (_, i) => (i < LIMIT / 2 - 1 ? 1 : 0)));
  })();
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("what would make a tree deeper than the limit is refused, with one log line", () => {
  const adds = [
    ["addChild(child)", (p, c) => p.addChild(c), REFUSED],
    ["addChild(child, z)", (p, c) => p.addChild(c, 3), REFUSED],
    ["addChild(child, z, tag)", (p, c) => p.addChild(c, 3, 7), REFUSED],
    ["addChild(child, z, name)", (p, c) => p.addChild(c, 3, "x"), REFUSED],
  ];
  // [what, depth of the parent, levels below the child, refused]
  for (const [what, parentDepth, below, refused] of [
    ["a leaf under the deepest level", LIMIT, 0, true],
    ["a leaf one level above it", LIMIT - 1, 0, false],
    ["a subtree that ends at the limit", 32, LIMIT - 33, false],
    ["a subtree one level too deep", 32, LIMIT - 32, true],
    ["a deep subtree under the root", 0, LIMIT - 1, false],
    ["a subtree too deep for any parent", 0, LIMIT, true],
  ]) {
    for (const [form, add, line] of adds) {
      const [root, parent] = chain(parentDepth);
      const [child] = chain(below);
      const logs = harness.logs(() => add(parent, child));
      const name = `${what}, ${form}`;
      assert.eq(logs, refused ? [line] : [], name);
      assert.eq(child.getParent(), refused ? null : parent, name);
      assert.eq(parent.getChildrenCount(), refused ? 0 : 1, name);
      assert.eq(height(root), refused ? parentDepth : parentDepth + 1 + below, name);
    }
  }
});

test("protected children count as levels both ways", () => {
  const PROTECTED = refusal("ProtectedNode::addProtectedChild");
  // A protected node at the deepest level takes no protected child.
  const [root, deepest] = chain(LIMIT - 1);
  const holder = new cc.ProtectedNode();
  deepest.addChild(holder);
  for (const add of [(c) => holder.addProtectedChild(c), (c) => holder.addProtectedChild(c, 1), (c) => holder.addProtectedChild(c, 1, 9)]) {
    const child = new cc.Node();
    child.setTag(9);
    assert.eq(harness.logs(() => add(child)), [PROTECTED]);
    assert.eq([child.getParent(), holder.getProtectedChildByTag(9)], [null, null]);
  }
  assert.eq(height(root), LIMIT);

  // A subtree whose deepest levels hang from protected children.
  const top = new cc.ProtectedNode();
  const [below] = chain(LIMIT - 33);
  top.addProtectedChild(below);
  const [root31, at31] = chain(31);
  assert.eq(harness.logs(() => at31.addChild(top)), []);
  top.removeFromParent();
  const [root32, at32] = chain(32);
  assert.eq(harness.logs(() => at32.addChild(top)), [REFUSED]);
  assert.eq([top.getParent(), height(root31), height(root32)], [null, 31, 32]);
});

test("widgets at the limit refuse what would go deeper and go on", () => {
  // The scene is level 0, the root 1: the page view is at 63, its inner
  // container and indicator at 64.
  const [root, deepest] = chain(LIMIT - 3);
  drawnQuads(root);
  const view = new ccui.PageView();
  view.setIndicatorEnabled(true);
  assert.eq(harness.logs(() => deepest.addChild(view)), []);
  const page = new ccui.Layout();
  const logs = harness.logs(() => {
    view.addPage(page);
    harness.step(2);
  });
  assert.eq([page.getParent(), view.getItems().length], [null, 0]);
  assert.ok(logs.length >= 1 && logs.every((line) => line === REFUSED), logs.join("\n"));
  root.removeFromParent();
});

test("a script that chains nodes without end gets trees of the limit", () => {
  const root = new cc.Node();
  drawnQuads(root);
  let node = root, refused = 0, expected = 0, depth = 1;
  const logs = harness.logs(() => {
    for (let i = 0; i < 2000; i++) {
      const child = new cc.Node();
      node.addChild(child);
      if (child.getParent() !== node) refused++;
      // Each refused node starts a chain of its own.
      if (depth === LIMIT) {
        expected++;
        depth = 0;
      } else {
        depth++;
      }
      node = child;
    }
  });
  node.setName("leaf");
  assert.eq([refused, logs.length, height(root)], [expected, expected, LIMIT - 1]);
  assert.ok(logs.every((line) => line === REFUSED));
  harness.step(2);
  let found = 0;
  director.getRunningScene().enumerateChildren("//leaf", () => ++found);
  let top = node;
  while (top.getParent()) top = top.getParent();
  top.enumerateChildren("//leaf", () => ++found);
  assert.eq(found, 1);
});

test("a chain of stencils of any length is drawn, entered, left and collected", () => {
  drawnQuads();
  settle();
  const before = harness.liveRefs();
  let logs;
  (() => {
    const root = new cc.ClippingNode();
    let node = root;
    for (let i = 0; i < 60000; i++) {
      const next = new cc.ClippingNode();
      node.setStencil(next);
      node = next;
    }
    // Stencils nest two deep in a walk: the root's stencil and its stencil.
    const first = [root, root.getStencil(), root.getStencil().getStencil(), root.getStencil().getStencil().getStencil()];
    logs = harness.logs(() => {
      drawnQuads(root);
      harness.step(2);
    });
    assert.eq(first.map((n) => n.isRunning()), [true, true, true, false]);
    root.removeFromParent();
    assert.eq(first.map((n) => n.isRunning()), [false, false, false, false]);
  })();
  assert.eq(logs, ["ClippingNode: stencils nest more than 2 deep; the deeper stencil is left out"]);
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("node grids' targets: a loop draws once, a chain of any length goes two deep", () => {
  const [a, b] = [new cc.NodeGrid(), new cc.NodeGrid()];
  a.setTarget(b);
  b.setTarget(a);
  a.addChild(sizedSprite(4, 4));
  b.addChild(sizedSprite(4, 4));
  assert.eq(drawnQuads(a).length, 2, "each grid's child once");

  const root = new cc.NodeGrid();
  let node = root;
  for (let i = 0; i < 60000; i++) {
    const next = new cc.NodeGrid();
    if (i < 4) next.addChild(sizedSprite(2, 2));
    node.setTarget(next);
    node = next;
  }
  let quads;
  const logs = harness.logs(() => { quads = drawnQuads(root); });
  assert.eq([quads.length, logs], [2, ["NodeGrid: targets nest more than 2 deep; the deeper target is left out"]]);
});

test("loops are refused as before, leaves and subtrees alike", () => {
  const LOOP = "Node::addChild: a node cannot be added to itself or to one of its descendants";
  const a = new cc.Node(), b = new cc.Node(), c = new cc.Node();
  assert.eq(harness.logs(() => a.addChild(a)), [LOOP]);
  a.addChild(b);
  b.addChild(c);
  const d = new cc.Node();
  // A root whose subtree holds the parent.
  assert.eq(harness.logs(() => c.addChild(a)), [LOOP]);
  // A childless node that is a parent by setParent only.
  c.setParent(d);
  const e = new cc.Node();
  e.setParent(d);
  assert.eq(harness.logs(() => e.addChild(d)), [LOOP]);
  assert.eq([a.getParent(), d.getParent(), d.getChildrenCount()], [null, null, 0]);
});
