// Callbacks on parts that an engine object keeps besides its child list (a
// scroll view's inner container, a list view's items and item model, a
// table's cells used and recycled, a node's user object, a stencil, a grid
// target, a rich text's custom node, an action kept by two composites) that
// close over their scene: a scene the director let go goes with all of them,
// and one that only script keeps keeps them callable.

const director = cc.Director.getInstance();
const dispatcher = () => director.getEventDispatcher();
const winHeight = director.getWinSize().height;

// What carries a callback that reaches the scene: each makes a node for
// `scene` and tells how to make the callback run (null: only by a touch).
const FAMILIES = [
  ["a button's click listener", (scene) => {
    const button = ccui.Button.create("images/quad.png");
    button.addClickEventListener(() => scene.heard.push("click"));
    return button;
  }],
  ["a font item's callback", (scene) => {
    const item = new cc.MenuItemFont();
    item.initWithString("go", () => scene.heard.push("item"));
    return cc.Menu._create(item);
  }],
  ["a custom listener made with its callback", (scene) => {
    const node = new cc.Node();
    dispatcher().addEventListenerWithSceneGraphPriority(
      cc.EventListenerCustom.create("held_custom", () => scene.heard.push("custom")), node);
    return node;
  }, () => dispatcher().dispatchEvent(new cc.EventCustom("held_custom"))],
];

// A widget holding `part`, for the views whose items are widgets.
const boxed = (part) => {
  const box = ccui.Layout.create();
  box.setContentSize(100, 40);
  box.addChild(part);
  return box;
};

// A table of `count` rows of 20 in a view 100 high, each cell holding a
// part made by `make`; scrolled to its end when `scroll` is set, so that
// cells are recycled.
function table(scene, make, count, scroll) {
  const source = {
    numberOfCellsInTableView: () => count,
    tableCellSizeForIndex: () => ({ width: 100, height: 20 }),
    tableCellAtIndex: (view) => {
      const reused = view.dequeueCell();
      if (reused) return reused;
      const cell = new cc.TableViewCell();
      cell.addChild(make(scene));
      return cell;
    },
  };
  const view = cc.TableView.create(source, { width: 100, height: 100 });
  scene.addChild(view);
  view.reloadData();
  if (scroll) view.setContentOffset({ x: 0, y: 0 });
}

// Where the part goes: each puts a part made by `make` under `scene`.
const PLACES = [
  ["under a plain node", (scene, make) => {
    const node = new cc.Node();
    node.addChild(make(scene));
    scene.addChild(node);
  }],
  ["in a ccui.Layout", (scene, make) => scene.addChild(boxed(make(scene)))],
  ["inside a ccui.ScrollView", (scene, make) => {
    const view = ccui.ScrollView.create();
    view.setContentSize(200, 200);
    view.addChild(make(scene));
    scene.addChild(view);
  }],
  ["in a ccui.ListView item", (scene, make) => {
    const list = ccui.ListView.create();
    list.setContentSize(200, 200);
    list.pushBackCustomItem(boxed(make(scene)));
    scene.addChild(list);
  }],
  ["on a ccui.PageView page", (scene, make) => {
    const pages = ccui.PageView.create();
    pages.setContentSize(200, 200);
    pages.addPage(boxed(make(scene)));
    scene.addChild(pages);
  }],
  ["in a cc.ScrollView", (scene, make) => {
    const view = cc.ScrollView.create({ width: 100, height: 100 });
    view.getContainer().addChild(make(scene));
    scene.addChild(view);
  }],
  ["in cc.TableView cells", (scene, make) => table(scene, make, 3, false)],
  ["in recycled cc.TableView cells", (scene, make) => table(scene, make, 20, true)],
];

const shared = (scene) => cc.CallFunc.create(() => scene.heard.push("shared"));
const clickable = (scene) => FAMILIES[0][1](scene);

// Parts that the engine keeps in other ways. Each: name, what adds it to
// the scene, what makes its callback run, what it records (null: nothing,
// the engine never calls it there), and whether a scene dropped before it
// ran goes (an action run on a node off the stage is kept by the action
// manager with its node until the node is cleaned up).
const HELD = [
  ...FAMILIES.flatMap(([family, make, fire]) => PLACES.map(([place, put]) =>
    [`${family} ${place}`, (scene) => put(scene, make), fire, fire ? ["custom"] : null])),
  ["a list view's item model with a click listener", (scene) => {
    const list = ccui.ListView.create();
    list.setItemModel(clickable(scene));
    scene.addChild(list);
  }],
  ["a list view's item model with a touch listener, pushed as default items", (scene) => {
    const list = ccui.ListView.create();
    const model = ccui.Button.create("images/quad.png");
    model.addTouchEventListener(() => scene.heard.push("touch"));
    list.setItemModel(model);
    list.pushBackDefaultItem();
    list.pushBackDefaultItem();
    scene.addChild(list);
  }],
  ["a node's user object: a call-function action", (scene) => {
    const node = new cc.Node();
    node.setUserObject(shared(scene));
    scene.addChild(node);
  }],
  ["a node's user object: a sequence holding a call-function action", (scene) => {
    const node = new cc.Node();
    node.setUserObject(cc.Sequence.create(cc.DelayTime.create(1), shared(scene)));
    scene.addChild(node);
  }],
  ["a node's user object: a custom listener made with its callback", (scene) => {
    const node = new cc.Node();
    node.setUserObject(cc.EventListenerCustom.create("held_user", () => scene.heard.push("user")));
    scene.addChild(node);
  }],
  ["a node's user object: a node with a property", (scene) => {
    const node = new cc.Node(), user = new cc.Node();
    user.scene = scene;
    node.setUserObject(user);
    scene.addChild(node);
  }],
  ["a node's user object: a move with a property", (scene) => {
    const node = new cc.Node(), move = cc.MoveBy.create(1, { x: 1, y: 0 });
    move.scene = scene;
    node.setUserObject(move);
    scene.addChild(node);
  }],
  ["one call-function action in two sequences on two children, each kept in its node", (scene) => {
    const action = shared(scene);
    for (const delay of [0.05, 0.1]) {
      const child = new cc.Node();
      child.seq = cc.Sequence.create(cc.DelayTime.create(delay), action);
      child.runAction(child.seq);
      scene.addChild(child);
    }
  }, null, ["shared"], false],
  ["a clipping node's stencil: a button with a click listener", (scene) => {
    scene.addChild(cc.ClippingNode.create(clickable(scene)));
  }],
  ["a node grid's target: a button with a click listener", (scene) => {
    const grid = cc.NodeGrid.create();
    grid.setTarget(clickable(scene));
    scene.addChild(grid);
  }],
  ["a rich text's custom node: a button with a click listener", (scene) => {
    const text = ccui.RichText.create();
    text.pushBackElement(ccui.RichElementCustomNode.create(1, { r: 255, g: 255, b: 255 }, 255, clickable(scene)));
    text.formatText();
    scene.addChild(text);
  }],
];

const collect = collectScenes;

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [name, add, fire = null, kinds = null, droppable = true] of HELD) {
  test(`${name}: replaced scenes go with the part`, () => {
    assert.eq(replacedSceneRefs(add, 20, (scene) => {
      if (fire) fire();
      if (kinds) assert.ok(scene.heard.length > 0, "the callback ran while the scene did");
    }), 0, "live references left by three scenes");
  });

  if (droppable) test(`${name}: a scene dropped before it ran goes with the part`, () => {
    const before = settledRefs();
    (function () {
      const scene = new cc.Scene();
      scene.heard = [];
      add(scene);
    })();
    collect();
    assert.eq(harness.liveRefs() - before, 0);
  });

  if (kinds) test(`${name}: a scene that only script keeps keeps the callback`, () => {
    const scene = new cc.Scene();
    scene.heard = [];
    add(scene);
    collect();
    director.replaceScene(scene);
    harness.step(20);
    if (fire) fire();
    for (const kind of kinds) assert.ok(scene.heard.includes(kind), kind);
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });
}

// The audio engine lets go of a preload's callback once it has called it;
// the callback goes with it, and so does a scene it reaches. Each round is a
// case of its own: the jobs of an awaited preload run when the case returns.
const TONE = "audio/tone.wav";
let loads = 0;
const loaded = (scene) => {
  scene.heard.push("loaded");
  loads++;
};
const PreloadingScene = cc.Scene.extend({
  onEnter() {
    this._super();
    const scene = this;
    (async () => {
      await new Promise((resolve) => jsb.AudioEngine.preload(TONE, resolve));
      loaded(scene);
    })();
  },
});
for (const [name, make] of [
  ["a preload's callback", () => {
    const scene = new cc.Scene();
    jsb.AudioEngine.preload(TONE, () => loaded(scene));
    return scene;
  }],
  ["a preload awaited in a scene's start", () => new PreloadingScene()],
]) {
  const rounds = 4;
  let before = 0;
  for (let round = 0; round < rounds; round++) test(`${name}: round ${round} of scenes replaced once it ran`, () => {
    if (round === 0) loads = 0;
    if (round === 1) before = settledRefs();
    (function () {
      const scene = make();
      scene.heard = [];
      scene.addChild(new cc.Node());
      director.replaceScene(scene);
    })();
    harness.step(3);
    director.replaceScene(new cc.Scene());
    harness.step(2);
  });
  test(`${name}: replaced scenes go once it has run`, () => {
    assert.eq(loads, rounds, "every scene heard its sound loaded");
    assert.eq(settledRefs() - before, 0, "live references left by three scenes");
  });
}
