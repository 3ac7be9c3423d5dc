// Node trees are at most 2,048 levels deep (a node has at most 2,048
// ancestors): every walk of a tree at the limit works, a script handler deep
// in a tree meets the script stack quota as a reported script error, whatever would
// make a tree deeper is refused with a log line naming the child, the
// parent and the limit, and what the engine makes or moves under a node
// copes with a refusal. Walks go into clipping nodes' stencils and node
// grids' targets at most two deep.

const LIMIT = 2048;
const NODE = "cocos2d::Node";
const refusal = (what, child = NODE, parent = NODE) =>
  `${what}: the tree would be more than ${LIMIT} levels deep; ${child} is not added under ${parent}`;
const REFUSED = refusal("Node::addChild");
const director = cc.Director.getInstance();

// A chain of `levels` nodes below a root; gives [root, deepest].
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

// The levels below `root` (child lists only), without recursion.
function height(root) {
  let most = 0;
  const pending = [[root, 0]];
  while (pending.length) {
    const [node, level] = pending.pop();
    most = Math.max(most, level);
    for (const child of node.getChildren()) pending.push([child, level + 1]);
  }
  return most;
}

const settle = () => settledRefs();

// The level a script handler is asked to run at below the engine's own
// walks: the deepest level with a sprite below it. In the sanitizer build a
// walk takes eight to ten times the stack per level (each native frame keeps
// its inlined locals apart, between guard zones: about 1.1 KB to enter a
// plain node, 130 bytes in other builds), so handlers meet the script stack
// quota some 460 levels down: there the handler runs 256 levels down.
const HANDLER_LEVEL = harness.sanitized ? 256 : LIMIT - 1;

test("a chain to the limit enters, draws, transforms, enumerates, exits, cleans up and is destroyed", () => {
  drawnQuads();
  settle();
  const before = harness.liveRefs();
  const events = [];
  (() => {
    // The scene is level 0: the root is at 1, the deepest node at 2,047 and the sprite at 2,048.
    const nodes = [new cc.Node()];
    for (let depth = 2; depth < LIMIT; depth++) {
      const node = new cc.Node();
      node.setName(depth % 2 ? "b" : "a");
      nodes[nodes.length - 1].addChild(node);
      nodes.push(node);
    }
    for (const node of nodes) node.setPosition(1, 2);
    const root = nodes[0], deepest = nodes[nodes.length - 1];
    for (const [node, tag] of [[root, "root"], [nodes[HANDLER_LEVEL - 1], "deep"]]) {
      node.setOnEnterCallback(() => events.push(`${tag} enter`));
      node.setOnExitCallback(() => events.push(`${tag} exit`));
    }
    const leaf = sizedSprite(10, 10);
    leaf.setName("leaf");
    assert.eq(harness.logs(() => deepest.addChild(leaf)), []);
    assert.eq(height(root), LIMIT - 1);

    const quads = drawnQuads(root);
    assert.eq(events, ["root enter", "deep enter"]);
    assert.eq([leaf.isRunning(), leaf.getScene() === director.getRunningScene()], [true, true]);
    // Each of the 2,047 levels above the sprite moves it by (1, 2).
    assert.eq(quads.length, 1);
    assert.eq([quads[0].bl, quads[0].tr], [[2042, 4089], [2052, 4099]]);
    const corner = leaf.convertToWorldSpace({ x: 0, y: 0 });
    assert.near([corner.x, corner.y], [2042, 4089], 1e-3);
    const back = leaf.convertToNodeSpace({ x: 2042, y: 4089 });
    assert.near([back.x, back.y], [0, 0], 1e-3);

    const depthOf = (node) => (node === leaf ? "leaf" : nodes.indexOf(node) + 1);
    const fullPath = nodes.slice(1).map((node) => node.getName()).concat("leaf").join("/");
    for (const [from, path, stopAt, expected] of [
      [root, "//leaf", Infinity, ["leaf"]],
      [director.getRunningScene(), "//leaf", 1, ["leaf"]],
      [root, "//a/b", 3, [3, 5, 7]],
      [root, "//[ab]/leaf", Infinity, ["leaf"]],
      [root, fullPath, Infinity, ["leaf"]],
      [root, fullPath.replace(/leaf$/, "nothing"), Infinity, []],
      [nodes[LIMIT - 10], "//a/..", Infinity, [LIMIT - 8, LIMIT - 6, LIMIT - 4, LIMIT - 2]],
    ]) {
      const seen = [];
      from.enumerateChildren(path, (node) => {
        seen.push(depthOf(node));
        return seen.length >= stopAt;
      });
      assert.eq(seen, expected, `${path.slice(0, 40)} from level ${depthOf(from)}`);
    }

    // Removal cleans up the whole chain: the actions below stop.
    for (const node of [deepest, leaf]) node.runAction(new cc.RotateBy(5, 90));
    root.removeFromParent();
    assert.eq(events.slice(2), ["root exit", "deep exit"]);
    assert.eq([leaf.isRunning(), deepest.getNumberOfRunningActions(), leaf.getNumberOfRunningActions()], [false, 0, 0]);
  })();
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("script handlers deep in a tree meet the script stack quota, each reported, and the engine's walk goes on", () => {
  settle();
  const before = harness.liveRefs();
  let entered = 0, exited = 0;
  const Deep = cc.Node.extend({
    onEnter: function () { this._super(); entered++; },
    onExit: function () { this._super(); exited++; },
  });
  const RECURSION = /:InternalError: too much recursion\n$/;
  (() => {
    const [root, deepest] = chain(LIMIT - 2, () => new Deep());
    const nodes = LIMIT - 1;
    let reports = harness.scriptReports();
    drawnQuads(root);
    // The handlers that call their base ran as deep as the quota lets them;
    // the nodes below were entered by the engine's own walk, and each
    // handler that could not run was reported as a script error.
    assert.ok(entered > 50 && entered < nodes, `${entered} entered`);
    assert.eq(harness.scriptReports() - reports, nodes - entered, "one report for each handler that did not run");
    assert.ok(RECURSION.test(harness.lastFormattedLog()), harness.lastFormattedLog());
    assert.eq([deepest.isRunning(), root.isRunning(), height(root)], [true, true, LIMIT - 2]);
    reports = harness.scriptReports();
    root.removeFromParent();
    assert.ok(exited > 50 && exited < nodes, `${exited} exited`);
    assert.eq(harness.scriptReports() - reports, nodes - exited, "one report for each handler that did not run");
    assert.ok(RECURSION.test(harness.lastFormattedLog()), harness.lastFormattedLog());
    assert.eq([deepest.isRunning(), root.isRunning()], [false, false]);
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
      if (taken.length % 256 === 0) harness.gc();
      return false;
    });
    // Each "a" (the even levels 2 to 2,048) is reached though its parent has
    // left the tree by then; all but the last hold a child.
    assert.eq(taken, Array.from({ length: LIMIT / 2 }, (_, i) => (i < LIMIT / 2 - 1 ? 1 : 0)));
  })();
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("what would make a tree deeper than the limit is refused, with one log line naming both nodes", () => {
  const adds = [
    ["addChild(child)", (p, c) => p.addChild(c)],
    ["addChild(child, z)", (p, c) => p.addChild(c, 3)],
    ["addChild(child, z, tag)", (p, c) => p.addChild(c, 3, 7)],
    ["addChild(child, z, name)", (p, c) => p.addChild(c, 3, "x")],
  ];
  // [what, depth of the parent, levels below the child, refused]
  for (const [what, parentDepth, below, refused] of [
    ["a leaf under the deepest level", LIMIT, 0, true],
    ["a leaf one level above it", LIMIT - 1, 0, false],
    ["a subtree that ends at the limit", LIMIT / 2, LIMIT / 2 - 1, false],
    ["a subtree one level too deep", LIMIT / 2, LIMIT / 2, true],
    ["a deep subtree under the root", 0, LIMIT - 1, false],
    ["a subtree too deep for any parent", 0, LIMIT, true],
  ]) {
    const [root, parent] = chain(parentDepth);
    const [child] = chain(below);
    for (const [form, add] of adds) {
      const logs = harness.logs(() => add(parent, child));
      const name = `${what}, ${form}`;
      assert.eq(logs, refused ? [REFUSED] : [], name);
      assert.eq(child.getParent(), refused ? null : parent, name);
      assert.eq(parent.getChildrenCount(), refused ? 0 : 1, name);
      assert.eq(height(root), refused ? parentDepth : parentDepth + 1 + below, name);
      child.removeFromParent();
    }
  }
  // The line names each node by its class and its name, or else its tag.
  const [, parent] = chain(LIMIT);
  parent.setName("tail");
  const sprite = new cc.Sprite();
  sprite.setTag(12);
  assert.eq(harness.logs(() => parent.addChild(sprite)), [refusal("Node::addChild", "cocos2d::Sprite (tag 12)", `${NODE} "tail"`)]);
});

test("a subtree's height is kept as it grows and measured again once it shrinks", () => {
  // A subtree that was too deep and lost its deepest levels fits again.
  const [top, bottom] = chain(LIMIT);
  const [, parent] = chain(1);
  assert.eq(harness.logs(() => parent.addChild(top)), [REFUSED]);
  bottom.getParent().getParent().removeChild(bottom.getParent());
  assert.eq(harness.logs(() => parent.addChild(top)), []);
  assert.eq(height(parent), LIMIT - 1);
  // Growing a chain at its bottom under a parent deep in the tree: the
  // deepest addition is refused.
  const [root, deep] = chain(LIMIT - 10);
  const [grown, end] = chain(5);
  deep.addChild(grown);
  let node = end, refused = 0;
  const logs = harness.logs(() => {
    for (let i = 0; i < 10; i++) {
      const next = new cc.Node();
      node.addChild(next);
      if (next.getParent() === node) node = next;
      else refused++;
    }
  });
  assert.eq([refused, logs.length, height(root)], [6, 6, LIMIT]);
});

test("protected children count as levels both ways", () => {
  const PROTECTED = refusal("ProtectedNode::addProtectedChild", NODE, "cocos2d::ProtectedNode");
  // A protected node at the deepest level takes no protected child.
  const [root, deepest] = chain(LIMIT - 1);
  const holder = new cc.ProtectedNode();
  deepest.addChild(holder);
  for (const add of [(c) => holder.addProtectedChild(c), (c) => holder.addProtectedChild(c, 1), (c) => holder.addProtectedChild(c, 1, 9)]) {
    const child = new cc.Node();
    assert.eq(harness.logs(() => add(child)), [PROTECTED]);
    assert.eq([child.getParent(), holder.getProtectedChildByTag(9)], [null, null]);
  }
  assert.eq(height(root), LIMIT);

  // A subtree whose deepest levels hang from protected children.
  const top = new cc.ProtectedNode();
  const [below] = chain(LIMIT / 2 - 1);
  top.addProtectedChild(below);
  const [root31, at31] = chain(LIMIT / 2 - 1);
  assert.eq(harness.logs(() => at31.addChild(top)), []);
  top.removeFromParent();
  const [root32, at32] = chain(LIMIT / 2);
  assert.eq(harness.logs(() => at32.addChild(top)), [refusal("Node::addChild", "cocos2d::ProtectedNode")]);
  assert.eq([top.getParent(), height(root31), height(root32)], [null, LIMIT / 2 - 1, LIMIT / 2]);
});

test("widgets at the limit refuse what would go deeper and go on", () => {
  // The scene is level 0, the root 1: the page view is at 2,047, its inner
  // container and indicator at 2,048.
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
  assert.ok(logs.length >= 1 && logs.every((line) => line.startsWith("Node::addChild: the tree would be more than 2048 levels deep;") ||
                                                     line.startsWith("ProtectedNode::addProtectedChild: the tree would be more than 2048 levels deep;")),
            logs.join("\n"));
  root.removeFromParent();
});

test("nested scroll views and page views nest far deeper than a game needs", () => {
  drawnQuads();
  settle();
  const before = harness.liveRefs();
  (() => {
    for (const [what, make, nest] of [
      ["scroll views", () => new ccui.ScrollView(), (outer, inner) => outer.addChild(inner)],
      ["list views", () => new ccui.ListView(), (outer, inner) => outer.pushBackCustomItem(inner)],
      ["page views", () => new ccui.PageView(), (outer, inner) => {
        const page = new ccui.Layout();
        page.addChild(inner);
        outer.addPage(page);
      }],
    ]) {
      const views = [make()];
      const logs = harness.logs(() => {
        for (let i = 1; i < 200; i++) {
          views.push(make());
          nest(views[i - 1], views[i]);
        }
        drawnQuads(views[0]);
      });
      assert.eq(logs, [], what);
      assert.ok(views.every((view) => view.isRunning()), what);
      views[0].removeFromParent();
    }
  })();
  settle();
  assert.eq(harness.liveRefs(), before);
});

test("a tile sprite asked for at the limit is null, never a freed sprite", () => {
  // The map is at `depth`, its layers one level below and their tile sprites two.
  for (const [depth, made] of [[LIMIT - 1, false], [LIMIT - 2, true]]) {
    const [root, deepest] = chain(depth - 1);
    const map = cc.TMXTiledMap.create("maps/ortho.tmx");
    deepest.addChild(map);
    const layer = map.getLayer("csv");
    let tile;
    const logs = harness.logs(() => { tile = layer.getTileAt({ x: 1, y: 0 }); });
    if (made) {
      assert.eq([logs, tile.getParent() === layer, layer.getTileAt({ x: 1, y: 0 }) === tile], [[], true, true]);
    } else {
      assert.eq([tile, layer.getChildrenCount()], [null, 0]);
      assert.eq(logs.length, 1);
      assert.ok(logs[0].startsWith(`Node::addChild: the tree would be more than ${LIMIT} levels deep; cocos2d::Sprite is not added under cocos2d::TMXLayer`), logs[0]);
    }
    // The tile's GID, flags and removal go on either way.
    harness.logs(() => {
      assert.eq(layer.getTileAt({ x: 1, y: 0 }), made ? tile : null);
      layer.setTileGID(3, { x: 1, y: 0 });
      assert.eq(layer.getTileGIDAt({ x: 1, y: 0 }), 3);
      layer.removeTileAt({ x: 1, y: 0 });
      assert.eq([layer.getTileGIDAt({ x: 1, y: 0 }), layer.getChildrenCount()], [0, 0]);
    });
    harness.gc();
    harness.step(1);
  }
});

test("a part that would make a tree too deep stays with its parent", () => {
  // The button is at 2,045: its parts at 2,046 may hold two levels more.
  const [, deepest] = chain(LIMIT - 4);
  const button = cc.ControlButton.create("Go", "Arial", 12);
  assert.eq(harness.logs(() => deepest.addChild(button)), []);
  const holder = new cc.Node();
  const [part] = chain(3);
  holder.addChild(part);
  const logs = harness.logs(() => button.setTitleLabelForState(part, 2));
  assert.eq(logs, [refusal("Node::takeChild", NODE, "cocos2d::extension::ControlButton")]);
  assert.eq([part.getParent(), button.getTitleLabelForState(2) === part], [holder, false]);
  const [fits] = chain(2);
  holder.addChild(fits);
  assert.eq(harness.logs(() => button.setTitleLabelForState(fits, 2)), []);
  assert.eq([fits.getParent(), button.getTitleLabelForState(2)], [button, fits]);
});

test("a script that chains nodes without end gets trees of the limit", () => {
  const root = new cc.Node();
  drawnQuads(root);
  let node = root, refused = 0, expected = 0, depth = 1;
  const logs = harness.logs(() => {
    for (let i = 0; i < 5000; i++) {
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
  assert.eq([refused, expected, logs.length, height(root)], [2, 2, 2, LIMIT - 1]);
  assert.ok(logs.every((line) => line === REFUSED));
  harness.step(2);
  let found = 0;
  director.getRunningScene().enumerateChildren("//leaf", () => ++found);
  let top = node;
  while (top.getParent()) top = top.getParent();
  top.enumerateChildren("//leaf", () => ++found);
  assert.eq(found, 1);
  root.removeFromParent();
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

test("node grids' targets: a loop is refused, a chain of any length goes two deep", () => {
  const [a, b] = [new cc.NodeGrid(), new cc.NodeGrid()];
  a.setTarget(b);
  assert.eq(harness.logs(() => b.setTarget(a)), ["NodeGrid::setTarget: a node grid cannot target itself or a node that holds it"]);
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
