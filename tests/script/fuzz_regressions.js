// Cases the fuzzer (tests/fuzz) found, each cut down to its smallest form.

// The native-reference hooks of the boot scripts are script: they can throw
// (replaced, or out of stack deep in a handler chain). The native that called
// them reports the failure and still returns normally with nothing pending.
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
    return () => dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
  }],
  ["registerNativeRef", "addEventListenerWithFixedPriority", () => {
    const listener = cc.EventListenerKeyboard.create();
    return () => dispatcher().addEventListenerWithFixedPriority(listener, 1);
  }],
  ["registerNativeRef", "addChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    return () => parent.addChild(child);
  }],
  ["unregisterNativeRef", "removeChild", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    return () => parent.removeChild(child);
  }],
]) {
  test(`${label} with a throwing jsb.${hook} returns with nothing pending`, () => {
    const call = make();
    const r = withThrowingHook(hook, () => harness.call(call));
    assert.eq(r.status, "ok", r.message);
    assert.eq(harness.lastFormattedLog().includes("hook refused"), true, "the failure is reported");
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

// Found by the fuzzer and not mended yet (see the known-fault list in
// tests/fuzz/fuzz.js): each becomes a case, `test(name, fn)`, when its fix
// lands. Today each runs for minutes.
const awaitingFix = {
  "an engine-vector argument of length 2^32-1 ends at once": () => {
    const a = [];
    a.length = 4294967295;
    harness.call(() => cc.Spawn.create(a));
    harness.call(() => new cc.Menu().initWithArray(a));
  },
  "a string list of length 2^32-1 ends at once": () => {
    const a = [];
    a.length = 4294967295;
    const files = cc.FileUtils.getInstance();
    const paths = files.getSearchPaths();
    harness.call(() => files.setSearchPaths(a));
    files.setSearchPaths(paths);
  },
};
