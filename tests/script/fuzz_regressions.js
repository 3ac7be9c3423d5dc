// Cases the fuzzer (tests/fuzz) found, each cut down to its smallest form.

// The native references are the host's own: a script that replaces
// jsb.registerNativeRef or jsb.unregisterNativeRef with a throwing function
// (an old boot script's, or out of stack deep in a handler chain) changes
// nothing the host does; the native returns normally with nothing pending.
function withThrowingHook(name, body) {
  const saved = jsb[name];
  jsb[name] = function () {
    throw new Error("hook refused");
  };
  try {
    return body();
  } finally {
    jsb[name] = saved;
  }
}

const dispatcher = () => cc.Director.getInstance().getEventDispatcher();

for (const [hook, label, make] of [
  ["registerNativeRef", "addEventListenerWithSceneGraphPriority", () => {
    const node = new cc.Node();
    const listener = cc.EventListenerKeyboard.create();
    return [() => dispatcher().addEventListenerWithSceneGraphPriority(listener, node),
      () => jsb.nativeRefsOf(node).has(listener)];
  }],
  ["registerNativeRef", "addEventListenerWithFixedPriority", () => {
    const listener = cc.EventListenerKeyboard.create();
    return [() => dispatcher().addEventListenerWithFixedPriority(listener, 1),
      () => jsb.nativeRefsOf(jsb._root).has(listener)];
  }],
  ["registerNativeRef", "addChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    return [() => parent.addChild(child), () => jsb.nativeRefsOf(parent).has(child)];
  }],
  ["unregisterNativeRef", "removeChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    return [() => parent.removeChild(child), () => !jsb.nativeRefsOf(parent).has(child)];
  }],
]) {
  test(`${label} with a throwing jsb.${hook} returns with nothing pending, the host's references kept`, () => {
    const [call, done] = make();
    const r = withThrowingHook(hook, () => harness.call(call));
    assert.eq(r.status, "ok", r.message);
    assert.eq(harness.lastFormattedLog().includes("hook refused"), false, "the script's function is not called");
    assert.ok(done(), "the host's own references follow the call");
  });
}

// A menu item's label and images are its children; a script that removes the
// item's children leaves the item with nodes that are still alive.
for (const [Item, part] of [
  [cc.MenuItemSprite, "NormalImage"],
  [cc.MenuItemSprite, "SelectedImage"],
  [cc.MenuItemSprite, "DisabledImage"],
  [cc.MenuItemLabel, "Label"],
]) {
  test(`${Item.prototype._className}.get${part} after removeAllChildren`, () => {
    const item = new Item();
    const node = new cc.Sprite();
    node.setName("kept");
    item["set" + part](node);
    item.removeAllChildren();
    harness.gc();
    harness.step();
    harness.gc();
    harness.step();
    assert.eq(item["get" + part]().getName(), "kept");
    assert.eq(item.getChildrenCount(), 0);
    item.setEnabled(false);
    item.selected();
    item.unselected();
    item.setEnabled(true);
  });
}

// An element of another class in an engine-vector argument is no element: a
// component was once taken as a menu item.
test("a component in Menu.initWithArray is no menu item", () => {
  const menu = new cc.Menu();
  harness.call(() => menu.initWithArray([new cc.Component(), new cc.MenuItem()]));
  assert.ok(menu.getChildrenCount() <= 1);
  for (const child of menu.getChildren()) assert.ok(child instanceof cc.MenuItem);
});

// A script proxy of a C-structure object is no C-structure object: its
// reserved slots are the proxy's own and were read as a record.
test("a proxy of a cp object is refused as a receiver and as an argument", () => {
  const body = new cp.Body(1, 1);
  const proxy = new Proxy(body, {});
  assert.eq(harness.call(() => cp.Base.prototype.getHandle.call(proxy)).status, "threw");
  assert.eq(harness.call(() => body.getHandle.call(proxy)).status, "threw");
  assert.eq(harness.call(() => cp.bodyGetMass(proxy)).status, "threw");
  assert.eq(body.getMass(), 1);
});

// A long array that holds few elements is read by its elements, not by
// every index below its length (each of these once ran for minutes).
test("an engine-vector argument of length 2^32-1 ends at once", () => {
  const a = [];
  a.length = 4294967295;
  a[7] = new cc.MenuItem();
  harness.call(() => cc.Spawn.create(a));
  const menu = new cc.Menu();
  harness.call(() => menu.initWithArray(a));
  assert.eq(menu.getChildrenCount(), 1);
});

test("a string list of length 2^32-1 ends at once", () => {
  const a = [];
  a.length = 4294967295;
  a[3] = "res/";
  const files = cc.FileUtils.getInstance();
  const paths = files.getSearchPaths();
  harness.call(() => files.setSearchPaths(a));
  assert.eq(files.getSearchPaths().length, 1);
  files.setSearchPaths(paths);
});

// A transition placed inside one of its own scenes is reached again through
// that scene: entering, leaving, cleaning up and drawing once ran forever.
test("a transition inside its own scenes", () => {
  const director = cc.Director.getInstance();
  const makers = [
    (s) => new cc.TransitionFade(0.5, s),
    (s) => cc.TransitionCrossFade.create(0.5, s),
    (s) => cc.TransitionPageTurn.create(0.5, s, false),
  ];
  for (const make of makers) {
    const a = new cc.Scene();
    const t = make(a);
    a.addChild(t);
    harness.call(() => director.pushScene(t));
    harness.step(3);
    const b = new cc.Scene();
    const t2 = make(b);
    harness.call(() => director.runScene(t2));
    harness.step(40);
    b.addChild(t2);
    harness.step(3);
    harness.call(() => b.removeAllChildren());
  }
  assert.ok(director.getRunningScene());
});

test("a sparse point list of 2^32 - 1 elements is refused at once, not read", () => {
  const sparse = [];
  sparse.length = 4294967295;
  const node = new cc.DrawNode();
  const red = { r: 255, g: 0, b: 0, a: 255 };
  assert.throws(() => node.drawSolidPoly(sparse, 0, red), "js_cocos2dx_DrawNode_drawSolidPoly : Error processing arguments");
  assert.throws(() => node.drawPoints(sparse, 0, red), "js_cocos2dx_DrawNode_drawPoints : wrong number of arguments");
  assert.eq(testDraw.triangles(node).length, 0);
});

// A scroll view's inner container is one of its protected children, which a
// script may remove: the view still holds it.
test("a scroll view after removeAllProtectedChildren", () => {
  const view = new ccui.ScrollView();
  view.removeAllProtectedChildren();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step();
  }
  view.addChild(new ccui.Widget());
  view.forceDoLayout();
  assert.eq(view.getInnerContainer().getChildrenCount(), 1);
});

// So are a layout's background renderers and a page view's indicator.
test("a layout's background after removeAllProtectedChildren", () => {
  const layout = new ccui.Layout();
  layout.setBackGroundColorType(1);  // solid
  layout.setBackGroundImage("res/poly_frame.png");
  layout.removeAllProtectedChildren();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step();
  }
  layout.setBackGroundColor({ r: 1, g: 2, b: 3 });
  layout.setContentSize({ width: 20, height: 10 });
  layout.setBackGroundColorType(2);  // gradient
  assert.eq(layout.getBackGroundColorType(), 2);
  assert.ok(layout.getBackGroundImageTextureSize().width > 0);
  layout.removeBackGroundImage();
  assert.eq(layout.getBackGroundImageTextureSize().width, 0);
});

test("a page view's indicator after removeAllProtectedChildren", () => {
  const view = new ccui.PageView();
  view.setIndicatorEnabled(true);
  view.removeAllProtectedChildren();
  for (let i = 0; i < 2; i++) {
    harness.gc();
    harness.step();
  }
  view.setIndicatorPosition({ x: 5, y: 6 });
  view.setIndicatorEnabled(false);
  assert.eq(view.getIndicatorEnabled(), false);
});

// Enumeration arguments take any number their engine type holds, past the
// named values too, and the engine treats such a value as none of them; an
// enumeration of a C library takes only its named values.
test("enumeration arguments past their named values", () => {
  const frame = ccs.InnerActionFrame.create();
  for (const [label, target, name, value] of [
    ["agent sync flag", jsb.NavMeshAgent.create({}), "SyncFlag", 1000],
    ["obstacle sync flag", jsb.NavMeshObstacle.create(1, 1), "SyncFlag", -7],
    ["frame tween type", frame, "TweenType", 2 ** 31 - 1],
    ["inner action type", frame, "InnerActionType", 77],
  ]) {
    target["set" + name](value);
    assert.eq(target["get" + name](), value, label);
  }
  const timeline = ccs.Timeline.create();
  const node = new cc.Node();
  for (const [index, x] of [[0, 0], [10, 10]]) {
    const key = ccs.PositionFrame.create();
    key.setFrameIndex(index);
    key.setPosition({ x, y: 0 });
    key.setTween(true);
    key.setTweenType(-3);
    timeline.addFrame(key);
  }
  timeline.setNode(node);
  timeline.stepToFrame(5);
  assert.eq(node.getPositionX(), 5, "an unknown easing is linear");
  const body = new cp.Body(1, 1);
  for (const type of [3, -1, 2 ** 31 - 1]) {
    assert.throws(() => body.setType(type), "Error processing arguments");
  }
  assert.eq(body.getType(), 0);
});

// A view initialised again makes a fresh container and cleans up the old
// one; a handler of a child of the old container that relinked the child and
// ran a frame drained the autorelease pool, which was all that held the
// fresh container, and the view went on with it freed.
for (const View of [cc.ScrollView, cc.TableView]) {
  test(`${View.prototype._className} initialised again while a cleanup handler relinks a child and asks for a frame`, () => {
    const view = new View();
    view.initWithViewSize({ width: 50, height: 50 });
    const cell = new cc.TableViewCell();
    view.addChild(cell);
    let logs = null;
    cell.cleanup = function () {
      this.ctor();
      logs = harness.logs(() => harness.step());
    };
    const r = harness.call(() => view.initWithViewSize({ width: 40, height: 40 }));
    assert.eq(r.status, "ok", r.message);
    assert.eq(logs, ["Director::mainLoop: a node's cleanup is running; a frame does not start inside it"]);
    harness.gc(true);
    const container = view.getContainer();
    assert.ok(container.getParent() === view && cell.getParent() === null);
    view.addChild(new cc.Node());
    assert.eq(container.getChildrenCount(), 1);
    cc.Director.getInstance().getRunningScene().addChild(view);
    harness.step(2);
    view.removeFromParent();
  });
}
