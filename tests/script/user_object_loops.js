// Loops of user objects with callbacks that reach them: a node (or scene)
// that is its own user object with a listener, a click listener, a menu
// item's callback, a repeating action, a schedule or a Chipmunk body's user
// data that reaches it; a loop of user objects with a script component whose
// field reaches the loop, on a node of the loop or on its top; a script
// component on a node held besides the child lists (a stencil, a user
// object, a rich text's custom node, a targeted action's target) whose
// field reaches its holder's tree; a toggle's sub-item that is also the
// child of another node; and the loops of such holds that are refused (a
// layer multiplex under one of its layers, a toggle's menu under a sub-item,
// a list view under its item model, a rich text under its custom node, a
// progress timer under its sprite). Each row asks both ways: whole and heard
// while its scene runs (after forced collections), and gone with the scene
// once it is replaced, with forced collections and with the host's own
// alone.

const director = cc.Director.getInstance();
const dispatcher = () => director.getEventDispatcher();
if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

// A node that is its own user object, named "self", with `scene.heard` as
// its own `heard`.
const selfNode = (scene, node = new cc.Node()) => {
  node.setUserObject(node);
  node.setName("self");
  node.heard = scene.heard;
  return node;
};
const found = (scene) => scene.getChildByName("self");
const custom = (event, heard) => cc.EventListenerCustom.create(event, () => heard());
const fireCustom = (event) => () => dispatcher().dispatchEvent(new cc.EventCustom(event));

const Keeper = cc.Component.extend({
  ctor(held) {
    this._super();
    this.setName("keeper");
    this.held = held;
  },
});

// The toggle's first sub-item, a font item that is also the child of a
// plain node beside the toggle's menu.
const toggleWithItemElsewhere = (scene) => {
  const item = new cc.MenuItemFont("a");
  const toggle = new cc.MenuItemToggle(new cc.MenuItemFont("b"));
  toggle.addSubItem(item);
  const elsewhere = new cc.Node();
  elsewhere.setName("elsewhere");
  elsewhere.addChild(item);
  scene.addChild(cc.Menu._create(toggle));
  scene.addChild(elsewhere);
  return item;
};

// A child whose user object is its parent, named "parent", with a Keeper
// on the parent keeping `held(parent)`.
const parentKeptByItsComponent = (scene, held) => {
  const parent = new cc.Node(), child = new cc.Node();
  parent.setName("parent");
  parent.addChild(child);
  child.setUserObject(parent);
  parent.addComponent(new Keeper(held(parent)));
  scene.addChild(parent);
};
const parentHeard = (scene, held) => {
  const parent = scene.getChildByName("parent");
  if (parent.getComponent("keeper").held === held(parent)) scene.heard.push("component");
};
// Whether the Keeper of `node` keeps the scene.
const keepsScene = (scene, node) => {
  if (node.getComponent("keeper").held === scene) scene.heard.push("component");
};

// A loop of holds that is refused: `loop(scene)` makes the nodes, tries to
// close the loop (one line each) and gives the node that is put on the
// stage, with a listener closing over the scene.
const refusedLoop = (event, loop) => (scene) => {
  let node;
  const logs = harness.logs(() => { node = loop(scene); });
  assert.eq(logs.length, 1, logs.join("\n"));
  dispatcher().addEventListenerWithSceneGraphPriority(custom(event, () => scene.heard.push(event)), node);
  scene.addChild(node);
};
const white = { r: 255, g: 255, b: 255 };

// Each row: [name, add(scene), fire(scene) making the callback run (null:
// frames do), what `scene.heard` then holds (null: nothing to hear)].
const ROWS = [
  ["a node its own user object, a listener closing over it", (scene) => {
    const node = selfNode(scene);
    dispatcher().addEventListenerWithSceneGraphPriority(custom("loop_self", () => node.heard.push("custom")), node);
    scene.addChild(node);
  }, fireCustom("loop_self"), ["custom"]],
  ["a node its own user object, a listener closing over the scene", (scene) => {
    const node = selfNode(scene);
    dispatcher().addEventListenerWithSceneGraphPriority(custom("loop_scene", () => scene.heard.push("custom")), node);
    scene.addChild(node);
  }, fireCustom("loop_scene"), ["custom"]],
  ["a scene its own user object, a listener closing over it", (scene) => {
    scene.setUserObject(scene);
    dispatcher().addEventListenerWithSceneGraphPriority(custom("loop_scene_self", () => scene.heard.push("custom")), scene);
  }, fireCustom("loop_scene_self"), ["custom"]],
  ["a button its own user object, its click listener closing over it", (scene) => {
    const button = selfNode(scene, ccui.Button.create("images/quad.png"));
    button.addClickEventListener(() => button.heard.push("click"));
    scene.addChild(button);
  }, (scene) => assert.ok(found(scene).heard === scene.heard), null],
  ["a menu item its own user object, its callback closing over it", (scene) => {
    const item = new cc.MenuItemFont();
    item.initWithString("go", () => item.heard.push("item"));
    selfNode(scene, item);
    const menu = cc.Menu._create(item);
    menu.setName("menu");
    scene.addChild(menu);
  }, (scene) => scene.getChildByName("menu").getChildByName("self").activate(), ["item"]],
  ["a node its own user object, repeating a call-function action that reaches it", (scene) => {
    const node = selfNode(scene);
    node.runAction(cc.RepeatForever.create(cc.Sequence.create(
      cc.DelayTime.create(0.01), cc.CallFunc.create(() => node.heard.length < 1 && node.heard.push("repeat")))));
    scene.addChild(node);
  }, null, ["repeat"]],
  ["a node its own user object, a schedule closing over it", (scene) => {
    const node = selfNode(scene);
    scene.addChild(node);
    node.schedule(() => node.heard.length < 1 && node.heard.push("tick"), 0);
  }, null, ["tick"]],
  ["a node its own user object, the user data of a Chipmunk body its space keeps", (scene) => {
    const node = selfNode(scene);
    node.space = new cp.Space();
    const body = new cp.Body(1, 1);
    node.space.addBody(body);
    cp.bodySetUserData(body.getHandle(), node);
    scene.addChild(node);
  }, (scene) => found(scene).space.eachBody((body) => {
    if (cp.bodyGetUserData(body.getHandle()) === found(scene)) scene.heard.push("body");
  }), ["body"]],
  ["a child whose user object is its parent, a script component on it keeping the parent", (scene) => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.setName("parent");
    parent.addChild(child);
    child.setUserObject(parent);
    child.addComponent(new Keeper(parent));
    parent.heard = scene.heard;
    scene.addChild(parent);
  }, (scene) => {
    const parent = scene.getChildByName("parent");
    if (parent.getChildren()[0].getComponent("keeper").held === parent) parent.heard.push("component");
  }, ["component"]],
  ["a node its own user object, a script component on it keeping it", (scene) => {
    const node = selfNode(scene);
    node.addComponent(new Keeper(node));
    scene.addChild(node);
  }, (scene) => {
    if (found(scene).getComponent("keeper").held === found(scene)) scene.heard.push("component");
  }, ["component"]],
  ["a child whose user object is its parent, a script component on the parent keeping the parent",
    (scene) => parentKeptByItsComponent(scene, (parent) => parent),
    (scene) => parentHeard(scene, (parent) => parent), ["component"]],
  ["a child whose user object is its parent, a script component on the parent keeping the scene",
    (scene) => parentKeptByItsComponent(scene, () => scene),
    (scene) => parentHeard(scene, () => scene), ["component"]],
  ["a clipping node's stencil, a script component on it keeping the scene", (scene) => {
    const stencil = new cc.Node(), clip = cc.ClippingNode.create(stencil);
    clip.setName("clip");
    stencil.addComponent(new Keeper(scene));
    scene.addChild(clip);
  }, (scene) => keepsScene(scene, scene.getChildByName("clip").getStencil()), ["component"]],
  ["a node's user object, a script component on it keeping the scene", (scene) => {
    const holder = new cc.Node(), held = new cc.Node();
    holder.setName("holder");
    holder.setUserObject(held);
    holder.held = held;
    held.addComponent(new Keeper(scene));
    scene.addChild(holder);
  }, (scene) => keepsScene(scene, scene.getChildByName("holder").held), ["component"]],
  ["a rich text's custom node, a script component on it keeping the scene", (scene) => {
    const text = new ccui.RichText(), node = new cc.Node();
    text.setName("text");
    text.pushBackElement(ccui.RichElementCustomNode.create(1, white, 255, node));
    text.node = node;
    node.addComponent(new Keeper(scene));
    scene.addChild(text);
  }, (scene) => keepsScene(scene, scene.getChildByName("text").node), ["component"]],
  ["a targeted action's target the scene keeps, a script component on it keeping the scene", (scene) => {
    const target = new cc.Node();
    scene.action = cc.TargetedAction.create(target, cc.DelayTime.create(1));
    target.addComponent(new Keeper(scene));
  }, (scene) => keepsScene(scene, scene.action.getForcedTarget()), ["component"]],
  ["a targeted action running on the scene, its target's script component keeping the scene", (scene) => {
    const target = new cc.Node();
    target.addComponent(new Keeper(scene));
    scene.runAction(cc.TargetedAction.create(target, cc.DelayTime.create(100)));
  }, null, null],
  ["a layer multiplex refused under one of its layers, a listener on it", refusedLoop("loop_multiplex", () => {
    const layer = new cc.Layer(), multiplex = new cc.LayerMultiplex(new cc.Layer(), layer);
    layer.addChild(multiplex);
    multiplex.switchTo(1);
    return multiplex;
  }), fireCustom("loop_multiplex"), ["loop_multiplex"]],
  ["a toggle's menu refused under its sub-item, a listener on the menu", refusedLoop("loop_toggle_menu", () => {
    const item = new cc.MenuItemFont("b");
    const menu = cc.Menu._create(new cc.MenuItemToggle(new cc.MenuItemFont("a"), item));
    item.addChild(menu);
    return menu;
  }), fireCustom("loop_toggle_menu"), ["loop_toggle_menu"]],
  ["a list view refused under its item model, a listener on it", refusedLoop("loop_list", () => {
    const list = new ccui.ListView(), model = new ccui.Layout();
    list.setItemModel(model);
    model.addChild(list);
    list.pushBackDefaultItem();
    return list;
  }), fireCustom("loop_list"), ["loop_list"]],
  ["a rich text refused under its custom node, a listener on it", refusedLoop("loop_rich", () => {
    const text = new ccui.RichText(), node = new cc.Node();
    text.pushBackElement(ccui.RichElementCustomNode.create(1, white, 255, node));
    node.addChild(text);
    return text;
  }), fireCustom("loop_rich"), ["loop_rich"]],
  ["a progress timer refused under its sprite, a listener on it", refusedLoop("loop_progress", () => {
    const sprite = new cc.Sprite("images/quad.png"), timer = new cc.ProgressTimer(sprite);
    sprite.addChild(timer);
    return timer;
  }), fireCustom("loop_progress"), ["loop_progress"]],
  ["a toggle's sub-item that is a child elsewhere, a listener on it closing over the scene", (scene) => {
    const item = toggleWithItemElsewhere(scene);
    dispatcher().addEventListenerWithSceneGraphPriority(custom("loop_toggle", () => scene.heard.push("custom")), item);
  }, fireCustom("loop_toggle"), ["custom"]],
  ["a toggle's sub-item that is a child elsewhere, its user object the scene", (scene) => {
    const item = toggleWithItemElsewhere(scene);
    item.setUserObject(scene);
    item.heard = scene.heard;
  }, (scene) => scene.getChildByName("elsewhere").getChildren()[0].heard.push("item"), ["item"]],
];

// Frames and the host's own collections until the live references are back
// to `before` (a few seconds at most).
const settledByTheHost = (before) => stepUntil(() => harness.liveRefs() <= before, 8000);

for (const [name, add, fire, heard] of ROWS) {
  test(`${name}: whole and heard while kept`, () => {
    const scene = new cc.Scene();
    scene.heard = [];
    add(scene);
    director.replaceScene(scene);
    harness.step(3);
    for (let i = 0; i < 2; i++) {
      harness.gc(i === 1);
      harness.step(2);
    }
    if (fire) fire(scene);
    if (heard) assert.eq(scene.heard.slice(0, heard.length), heard);
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });

  test(`${name}: freed when dropped, forced collections`, () => {
    assert.eq(replacedSceneRefs(add, 3, () => {}), 0, "live references left by three scenes");
  });

  test(`${name}: freed when dropped, the host's own collections`, () => {
    flushScenes();
    const before = harness.liveRefs();
    for (let round = 0; round < 3; round++) {
      (function () {
        const scene = new cc.Scene();
        scene.heard = [];
        scene.addChild(heavyPicture());
        add(scene);
        director.replaceScene(scene);
      })();
      harness.step(3);
    }
    flushScenes();
    assert.ok(settledByTheHost(before), `${harness.liveRefs() - before} live references left by three scenes`);
  });
}

// A node whose parent is made beside it and dropped, in a function of their
// own. (Not a closure made and called in the row's own function, as
// `(function () { ... })()`: once that function is warm, the script engine's
// call cache keeps the first closure it called there, and with it the node
// the closure reaches, until a collection drops compiled code, as the host's
// own do, started with no script running, but not one that script asks for
// with compiled code on the stack.)
const childOfDroppedParent = () => {
  const parent = new cc.Node(), node = new cc.Node();
  parent.addChild(node);
  return node;
};

// Made and dropped by script, never on the stage.
const DROPPED = [
  ["a node its own user object with a listener closing over it", () => {
    const node = new cc.Node();
    node.setUserObject(node);
    node.listener = cc.EventListenerCustom.create("loop_dropped", () => node.getName());
    dispatcher().addEventListenerWithSceneGraphPriority(node.listener, node);
    return node;
  }],
  ["a node that became its own user object after its parent went", () => {
    const node = childOfDroppedParent();
    harness.gc();
    harness.step(1);
    node.setUserObject(node);
    dispatcher().addEventListenerWithSceneGraphPriority(cc.EventListenerCustom.create("loop_orphan", () => node.getName()), node);
    return node;
  }],
  ["a child whose user object is its parent, a script component keeping the parent", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    child.setUserObject(parent);
    child.addComponent(new Keeper(parent));
    return parent;
  }],
  ["a child whose user object is its parent, a script component on the parent keeping it", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    child.setUserObject(parent);
    parent.addComponent(new Keeper(parent));
    return parent;
  }],
  ["a clipping node whose stencil's script component keeps it", () => {
    const stencil = new cc.Node(), clip = cc.ClippingNode.create(stencil);
    stencil.addComponent(new Keeper(clip));
    return clip;
  }],
  ["a node whose user object's script component keeps it", () => {
    const holder = new cc.Node(), held = new cc.Node();
    holder.setUserObject(held);
    held.addComponent(new Keeper(holder));
    return holder;
  }],
];

// Each row kept by script first, then made and dropped: whatever the kept one
// left (its object dropped when its case ended, a suspect looked at, a
// callback held weakly or strongly) must not keep the dropped ones, and the
// last of those is made once the row's function is warm (run by the script
// engine's compiled code).
for (const [name, make] of DROPPED) {
  test(`${name}: kept by script, whole after collections`, () => {
    const kept = make();
    settledRefs(2);
    harness.gc(true);
    assert.ok(__isObjectValid(kept) && kept.getChildrenCount() >= 0);
  });

  test(`${name}: 10 made and dropped leave no reference`, () => {
    const before = settledRefs();
    for (let i = 0; i < 10; i++) make();
    assert.eq(settledRefs() - before, 0);
  });
}
