// cc.ScrollView: natives and their messages, offsets within the container's
// limits, the script delegate, drags and two-touch zoom through the engine's
// input road, deceleration and bounce over frames, animated offsets and
// zoom, visibility and pause.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2;
const off = (view) => view.getContentOffset();

// A 100 x 100 view at (x, y) over a `w` x `h` container.
function makeView(w = 300, h = 300, x = 0, y = 0) {
  const view = cc.ScrollView.create({ width: 100, height: 100 });
  view.setContentSize({ width: w, height: h });
  view.setPosition(x, y);
  return view;
}

// A drag at GL points, one frame per move.
function drag(points, { release = true } = {}) {
  engineInput.touchesBegin(widgetStage.at(0, ...points[0]));
  for (const p of points.slice(1)) {
    harness.step();
    engineInput.touchesMove(widgetStage.at(0, ...p));
  }
  if (release) engineInput.touchesEnd(widgetStage.at(0, ...points[points.length - 1]));
}

// --- natives --------------------------------------------------------------------------------

test("create forms and their messages", () => {
  const plain = cc.ScrollView.create();
  assert.eq(plain.getViewSize(), { width: 200, height: 200 });
  const sized = cc.ScrollView.create({ width: 50, height: 60 });
  assert.eq([sized.getViewSize(), sized.getDirection(), sized.isBounceable(), sized.isClippingToBounds()],
    [{ width: 50, height: 60 }, BOTH, true, true]);
  assert.ok(sized.getContainer() instanceof cc.Layer);
  const container = new cc.Node();
  const given = cc.ScrollView.create({ width: 50, height: 60 }, container);
  assert.ok(given.getContainer() === container);
  assert.ok(cc.ScrollView.create({ width: 5, height: 5 }, null).getContainer() !== null);
  for (const args of [[{ width: 1, height: 1 }, 5], [1, 2, 3]])
    assert.throws(() => cc.ScrollView.create(...args), "js_cocos2dx_extension_ScrollView_create : wrong number of arguments");
  assert.throws(() => cc.ScrollView.create({ width: 1, height: 1 }, {}), "Invalid Native Object");
  assert.ok(sized.getContainer() === sized.getContainer());
});

test("natives: counts, conversions and messages", () => {
  const view = makeView();
  assert.throws(() => view.setZoomScale(NaN), "js_cocos2dx_extension_ScrollView_setZoomScale : wrong number of arguments");
  assert.throws(() => view.setZoomScale(1, 2, 3), "js_cocos2dx_extension_ScrollView_setZoomScale : wrong number of arguments");
  assert.throws(() => view.setMaxScale(NaN), "js_cocos2dx_extension_ScrollView_setMaxScale : Error processing arguments");
  assert.throws(() => view.initWithViewSize(), "js_cocos2dx_extension_ScrollView_initWithViewSize : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => view.setContentOffset(), "js_cocos2dx_extension_ScrollView_setContentOffset : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => view.isNodeVisible(5), "js_cocos2dx_extension_ScrollView_isNodeVisible : Error processing arguments");
  assert.throws(() => view.isNodeVisible({}), "Invalid Native Object");
  assert.eq(view.isNodeVisible(null), false);
  view.pause(null);
  view.resume(null);
  view.setDirection(VERTICAL);
  assert.eq(view.getDirection(), VERTICAL);
  view.setTouchEnabled(false);
  assert.eq(view.isTouchEnabled(), false);
  view.setTouchEnabled(true);
  assert.eq(view.isTouchEnabled(), true);
  view.updateTweenAction(1, "other");
  assert.eq(view.getZoomScale(), 1);
});

test("a view made by new has no container until initWithViewSize", () => {
  const view = new cc.ScrollView();
  assert.eq([view.getContainer(), view.getContentOffset(), view.isNodeVisible(new cc.Node())], [null, { x: 0, y: 0 }, false]);
  view.setContentOffset({ x: 5, y: 5 }, true);
  view.setZoomScale(2);
  assert.eq(view.initWithViewSize({ width: 40, height: 30 }), true);
  assert.ok(view.getContainer() instanceof cc.Layer);
  assert.eq(view.getViewSize(), { width: 40, height: 30 });
});

// --- offsets ----------------------------------------------------------------------------------

test("offsets: the container's limits, clamped when not bounceable", () => {
  const view = makeView(300, 200);
  assert.eq([view.minContainerOffset(), view.maxContainerOffset()], [{ x: -200, y: -100 }, { x: 0, y: 0 }]);
  assert.eq(view.getContentSize(), { width: 300, height: 200 });
  view.setContentOffset({ x: -50, y: -60 });
  assert.eq(off(view), { x: -50, y: -60 });
  view.setContentOffset({ x: 40, y: -500 });
  assert.eq(off(view), { x: 40, y: -500 }, "a bounceable view takes any offset");
  view.setBounceable(false);
  view.setContentOffset({ x: 40, y: -500 });
  assert.eq(off(view), { x: 0, y: -100 });
  view.setContentOffset({ x: -500, y: 10 });
  assert.eq(off(view), { x: -200, y: 0 });
});

test("animated offsets move over frames and end where asked", () => {
  widgetStage.run((scene) => {
    const view = makeView();
    scene.addChild(view);
    const seen = [];
    view.setDelegate({ scrollViewDidScroll: (v) => seen.push(v.getContentOffset().x) });
    view.setContentOffset({ x: -100, y: -50 }, true);
    harness.step(2, 0.05);
    const mid = off(view).x;
    assert.ok(mid < 0 && mid > -100, `part way: ${mid}`);
    harness.step(5, 0.05);
    assert.eq(off(view), { x: -100, y: -50 });
    assert.ok(seen.length >= 2 && seen[seen.length - 1] === -100, seen);
    view.setContentOffsetInDuration({ x: -10, y: -10 }, 0.5);
    harness.step(2, 0.05);
    view.stopAnimatedContentOffset();
    const stopped = off(view);
    harness.step(10, 0.05);
    assert.eq(off(view), stopped, "stopped where it was");
  });
});

// --- delegate ---------------------------------------------------------------------------------

test("setDelegate: the delegate gets the view's own object; zoom without a method is skipped", () => {
  const view = makeView();
  const calls = [];
  const delegate = { scrollViewDidScroll(v) { calls.push([this === delegate, v === view]); } };
  assert.eq(view.setDelegate(delegate), undefined);
  assert.ok(view._delegate === delegate);
  view.setContentOffset({ x: -5, y: 0 });
  assert.eq(calls, [[true, true]]);
  view.setMaxScale(2);
  view.setZoomScale(1.5);
  assert.eq(calls.length, 2, "the zoom moves the offset too");
  const fresh = cc.ScrollView.create({ width: 10, height: 10 });
  let got = null;
  fresh.setDelegate({ scrollViewDidScroll: (v) => { got = v; } });
  fresh.setContentOffset({ x: 1, y: 1 });
  assert.ok(got === fresh);
});

test("setDelegate: counts, replacement, clearing and values that are not objects", () => {
  const view = makeView();
  assert.throws(() => view.setDelegate(), "wrong number of arguments: 0, was expecting 1");
  assert.throws(() => view.setDelegate({}, {}), "wrong number of arguments: 2, was expecting 1");
  assert.throws(() => cc.ScrollView.prototype.setDelegate.call({}, {}), "Invalid Native Object");
  const log = [];
  view.setDelegate({ scrollViewDidScroll: () => log.push("first") });
  view.setDelegate({ scrollViewDidScroll: () => log.push("second") });
  view.setContentOffset({ x: -1, y: 0 });
  assert.eq(log, ["second"]);
  assert.throws(() => view.setDelegate(5), "Error processing arguments");
  view.setContentOffset({ x: -2, y: 0 });
  assert.eq(log, ["second", "second"], "a failed call changes nothing");
  view.setUserObject(new cc.Node());
  view.setContentOffset({ x: -3, y: 0 });
  assert.eq(log.length, 3, "a user object is not the delegate");
  view.setDelegate(null);
  view.setContentOffset({ x: -4, y: 0 });
  assert.eq(log.length, 3);
  assert.eq(view._delegate, null);
});

test("a delegate that throws is reported and the view goes on", () => {
  const view = makeView();
  view.setDelegate({ scrollViewDidScroll() { throw new Error("delegate failure"); } });
  const r = harness.call(() => view.setContentOffset({ x: -7, y: 0 }));
  assert.eq(r.status, "ok");
  assert.eq(off(view), { x: -7, y: 0 });
});

test("a delegate stays while set, though its property is overwritten and a collection ran", () => {
  const view = makeView();
  (() => view.setDelegate({ scrollViewDidScroll() { throw new Error("called"); } }))();
  view._delegate = null;
  harness.step();  // the autorelease pool lets go of the new view
  harness.gc();
  harness.gc(true);
  const r = harness.call(() => view.setContentOffset({ x: -1, y: 0 }));
  assert.eq(r.status, "ok");
  assert.ok(/called/.test(harness.lastFormattedLog() || ""), "called, its error reported");
});

// --- touches ----------------------------------------------------------------------------------

test("a drag scrolls past a small threshold; release decelerates and stays within the limits", () => {
  widgetStage.run((scene) => {
    const view = makeView(100, 300, 0, 0);
    view.setDirection(VERTICAL);
    scene.addChild(view);
    view.setContentOffset({ x: 0, y: -100 });
    const start = off(view).y;
    drag([[50, 50], [50, 53]], { release: false });
    assert.eq([off(view).y, view.isDragging(), view.isTouchMoved()], [start, true, false], "below the threshold");
    harness.step();
    engineInput.touchesMove(widgetStage.at(0, 50, 65));
    assert.eq(view.isTouchMoved(), true);
    for (const y of [75, 85, 95]) {
      harness.step();
      engineInput.touchesMove(widgetStage.at(0, 60, y));
    }
    assert.eq(off(view), { x: 0, y: start + 30 }, "vertical only, 10 per move");
    engineInput.touchesEnd(widgetStage.at(0, 60, 95));
    assert.eq(view.isDragging(), false);
    harness.step(2);
    const coasting = off(view).y;
    assert.ok(coasting > start + 30, `coasts on: ${coasting}`);
    harness.step(120);
    const end = off(view).y;
    assert.ok(end >= view.minContainerOffset().y && end <= view.maxContainerOffset().y, `ends within: ${end}`);
  });
});

test("bounce: past the limit while dragging, back on release; clamped when not bounceable", () => {
  for (const bounceable of [true, false]) {
    widgetStage.run((scene) => {
      const view = makeView(100, 300, 0, 0);
      view.setDirection(VERTICAL);
      view.setBounceable(bounceable);
      scene.addChild(view);
      view.setContentOffset(view.maxContainerOffset());
      drag([[50, 20], [50, 30], [50, 40], [50, 50], [50, 60]], { release: false });
      const dragged = off(view).y;
      if (bounceable) assert.eq(dragged, 30, "past the top limit");
      else assert.eq(dragged, 0, "clamped");
      engineInput.touchesEnd(widgetStage.at(0, 50, 60));
      harness.step(60);
      assert.eq(off(view).y, 0, `back at the limit (bounceable ${bounceable})`);
    });
  }
});

test("a touch outside the view or on a hidden view is not taken", () => {
  widgetStage.run((scene) => {
    const view = makeView(300, 300, 200, 200);
    scene.addChild(view);
    drag([[100, 100], [150, 150], [180, 180]]);
    assert.eq(off(view), { x: 0, y: 0 });
    view.setVisible(false);
    drag([[250, 250], [280, 280], [290, 290]]);
    assert.eq(off(view), { x: 0, y: 0 });
  });
});

test("two touches zoom by the ratio of their distances, within the scale limits", () => {
  widgetStage.run((scene) => {
    const view = makeView(300, 300, 0, 0);
    view.setMinScale(0.5);
    view.setMaxScale(3);
    scene.addChild(view);
    const zooms = [];
    view.setDelegate({ scrollViewDidZoom: (v) => zooms.push(v.getZoomScale()) });
    engineInput.touchesBegin(widgetStage.at(0, 40, 50));
    engineInput.touchesBegin(widgetStage.at(1, 60, 50));
    harness.step();
    engineInput.touchesMove([[0, 30, director.getWinSize().height - 50], [1, 70, director.getWinSize().height - 50]]);
    assert.near(view.getZoomScale(), 2, 1e-4);
    engineInput.touchesMove([[0, 0, director.getWinSize().height - 50], [1, 100, director.getWinSize().height - 50]]);
    assert.near(view.getZoomScale(), 3, 1e-4, "at most the max scale");
    engineInput.touchesEnd([[0, 0, director.getWinSize().height - 50], [1, 100, director.getWinSize().height - 50]]);
    assert.ok(zooms.length >= 2);
  });
});

test("setZoomScale keeps the point under the view's centre; animated zoom runs over frames", () => {
  widgetStage.run((scene) => {
    const view = makeView(300, 300, 0, 0);
    view.setMinScale(0.5);
    view.setMaxScale(2);
    scene.addChild(view);
    view.setContentOffset({ x: -20, y: -40 });
    const under = () => view.getContainer().convertToNodeSpace(view.convertToWorldSpace({ x: 50, y: 50 }));
    const before = under();
    view.setZoomScale(2);
    assert.eq(view.getZoomScale(), 2);
    assert.near([under().x, under().y], [before.x, before.y], 1e-3);
    view.setZoomScale(0.1);
    assert.eq(view.getZoomScale(), 0.5, "at least the min scale");
    view.setZoomScale(1, true);
    harness.step(2, 0.05);
    const mid = view.getZoomScale();
    assert.ok(mid > 0.5 && mid < 1, `part way: ${mid}`);
    harness.step(5, 0.05);
    assert.eq(view.getZoomScale(), 1);
    view.setZoomScaleInDuration(2, 0);
    assert.eq(view.getZoomScale(), 2, "a zero duration zooms at once");
  });
});

test("isNodeVisible, and pause / resume of the container", () => {
  widgetStage.run((scene) => {
    const view = makeView(300, 300, 0, 0);
    scene.addChild(view);
    const near = new cc.Node();
    near.setContentSize(10, 10);
    near.setPosition(20, 20);
    const far = new cc.Node();
    far.setContentSize(10, 10);
    far.setPosition(250, 250);
    view.addChild(near);
    view.addChild(far);
    assert.ok(near.getParent() === view.getContainer(), "children go into the container");
    assert.eq([view.isNodeVisible(near), view.isNodeVisible(far)], [true, false]);
    view.setContentOffset({ x: -200, y: -200 });
    assert.eq([view.isNodeVisible(near), view.isNodeVisible(far)], [false, true]);
    const mover = new cc.Node();
    view.addChild(mover);
    mover.runAction(testActions.moveBy(1, 100, 0));
    view.pause(view);
    harness.step(10, 0.05);
    assert.eq(mover.getPositionX(), 0, "paused");
    view.resume(null);
    harness.step(10, 0.05);
    assert.ok(mover.getPositionX() > 0, "resumed");
  });
});

// --- containers -------------------------------------------------------------------------

// A refused container leaves a view (and a table) whole: it keeps the
// container it had, or has a fresh one of its own, which takes children,
// scrolls, draws and goes with the view.
const SIZE = { width: 50, height: 50 };
const DEPTH = 2048;
function deepChain() {
  const root = new cc.Node();
  let node = root;
  for (let i = 0; i < DEPTH; i++) {
    const child = new cc.Node();
    node.addChild(child);
    node = child;
  }
  return root;
}
function usable(view, kept = null) {
  const container = view.getContainer();
  assert.ok(container instanceof cc.Node && container.getParent() === view, "a container under the view");
  if (kept) assert.ok(container === kept, "the container it had");
  const child = new cc.Node();
  view.addChild(child);
  assert.ok(child.getParent() === container, "children go into the container");
  view.setContentSize({ width: 300, height: 300 });
  view.setContentOffset({ x: -20, y: -30 });
  assert.eq(view.getContentOffset(), { x: -20, y: -30 });
  let top = view;
  while (top.getParent()) top = top.getParent();
  director.getRunningScene().addChild(top);
  harness.step(2);
  top.removeFromParent();
  return true;
}
const LOOP = /^ScrollView::(initWithViewSize|setContainer): a node cannot be added to itself or to one of its descendants$/;
const DEEP = /^ScrollView::(initWithViewSize|setContainer): the tree would be more than 2048 levels deep/;
const tableSource = { numberOfCellsInTableView: () => 3, tableCellSizeForIndex: () => ({ width: 50, height: 20 }),
  tableCellAtIndex: () => new cc.TableViewCell() };
for (const View of [cc.ScrollView, cc.TableView]) {
  const name = View.prototype._className;
  // Each row: [case, (view made by new) => [what to call, container kept or null]].
  const under = (view) => {
    const parent = new cc.Node();
    parent.addChild(view);
    return parent;
  };
  const withOwn = (view) => {
    const own = new cc.Node();
    view.initWithViewSize(SIZE, own);
    return own;
  };
  loggedCases([
    [`${name}.initWithViewSize with its own parent`, () => {
      const view = new View();
      view.initWithViewSize(SIZE, under(view));
      return view;
    }, (view) => usable(view), LOOP],
    [`${name}.initWithViewSize with itself`, () => {
      const view = new View();
      assert.eq(view.initWithViewSize(SIZE, view), true);
      return view;
    }, (view) => usable(view), LOOP],
    [`${name}.initWithViewSize with an ancestor two levels up`, () => {
      const view = new View();
      view.initWithViewSize(SIZE, under(under(view)));
      return view;
    }, (view) => usable(view), LOOP],
    [`${name}.initWithViewSize with a tree too deep`, () => {
      const view = new View();
      view.initWithViewSize(SIZE, deepChain());
      return view;
    }, (view) => usable(view), DEEP],
    [`${name}: initialised again with its own parent, it keeps its container`, () => {
      const view = new View();
      view.kept = withOwn(view);
      view.initWithViewSize(SIZE, under(view));
      return view;
    }, (view) => usable(view, view.kept), LOOP],
    [`${name}.setContainer with its own parent keeps its container`, () => {
      const view = new View();
      view.kept = withOwn(view);
      view.setContainer(under(view));
      return view;
    }, (view) => usable(view, view.kept), LOOP],
    [`${name}.setContainer with a tree too deep keeps its container`, () => {
      const view = new View();
      view.kept = withOwn(view);
      view.setContainer(deepChain());
      return view;
    }, (view) => usable(view, view.kept), DEEP],
    [`${name}.create with a tree too deep`, () => View === cc.TableView
      ? cc.TableView.create(tableSource, SIZE, deepChain()) : cc.ScrollView.create(SIZE, deepChain()),
    (view) => usable(view), DEEP],
  ]);

  // A view initialised again makes a fresh container and cleans up the old
  // one; a cleanup handler there that asks for a frame (which would drain the
  // autorelease pool) is refused, and the fresh container is the view's.
  test(`${name} initialised again while the old container's cleanup asks for a frame`, () => {
    const view = new View();
    view.initWithViewSize(SIZE);
    const old = view.getContainer();
    let asked = null;
    const Cleaned = cc.Node.extend({
      cleanup: function () {
        this._super();
        asked = harness.logs(() => director.mainLoop());
      },
    });
    old.addChild(new Cleaned());
    assert.eq(view.initWithViewSize(SIZE), true);
    assert.eq(asked, ["Director::mainLoop: a node's cleanup is running; a frame does not start inside it"]);
    const fresh = view.getContainer();
    assert.ok(fresh !== old && old.getParent() === null, "the old container left");
    harness.gc();
    usable(view, fresh);
  });
}
