// What engine objects keep besides their child lists: a scene goes with the
// parts its nodes keep (followed nodes, parallax children, targets of kept
// actions, a progress timer's sprite, what hangs on the default camera, a
// render texture's sprite, a control button's per-state nodes, a button's
// title renderer, a 3D physics world's debug camera); a part two holders
// share keeps its callbacks while the one left is kept by script; and a part
// a holder let go of goes while the holder stays.

const director = cc.Director.getInstance();
const dispatcher = () => director.getEventDispatcher();

// A button whose click listener closes over `scene` (or any holder with `heard`).
const clickable = (scene) => {
  const button = ccui.Button.create("images/quad.png");
  button.addClickEventListener(() => scene.heard.push("click"));
  return button;
};
// `node`, given a clickable button as a child.
const carrying = (node, scene) => {
  node.addChild(clickable(scene));
  return node;
};
const fontMenu = (scene) => {
  const item = new cc.MenuItemFont();
  item.initWithString("go", () => scene.heard.push("item"));
  return cc.Menu._create(item);
};

const HIGHLIGHTED = 2;  // a control's state

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

// ---------------------------------------------------------------------------
// Parts kept by engine objects: each row gives `scene` its parts, whose
// callbacks close over the scene.

const KEPT = [
  ["a follow action kept in a property, following a clickable hero", (scene) => {
    const layer = new cc.Layer(), hero = clickable(scene);
    layer.addChild(hero);
    layer.follow = cc.Follow.create(hero);
    layer.runAction(layer.follow);
    scene.addChild(layer);
  }],
  ["a follow action run without being kept", (scene) => {
    const layer = new cc.Layer(), hero = clickable(scene);
    layer.addChild(hero);
    layer.runAction(cc.Follow.create(hero));
    scene.addChild(layer);
  }],
  ["a parallax node's child: a button", (scene) => {
    const parallax = new cc.ParallaxNode();
    parallax.addChild(clickable(scene), 1, { x: 0.5, y: 0.5 }, { x: 0, y: 0 });
    scene.addChild(parallax);
  }],
  ["a parallax node's child: a menu", (scene) => {
    const parallax = new cc.ParallaxNode();
    parallax.addChild(fontMenu(scene), 1, { x: 0.5, y: 0.5 }, { x: 0, y: 0 });
    scene.addChild(parallax);
  }],
  ["a targeted action's target, the action kept in a property", (scene) => {
    const node = new cc.Node();
    node.targeted = cc.TargetedAction.create(clickable(scene), cc.DelayTime.create(5));
    node.runAction(node.targeted);
    scene.addChild(node);
  }],
  ["a progress timer's sprite with a scheduled function", (scene) => {
    const sprite = new cc.Sprite("images/quad.png");
    sprite.schedule(() => scene.heard.push("tick"), 0.1);
    scene.addChild(cc.ProgressTimer.create(sprite));
  }],
  ["the default camera's child: a HUD button", (scene) => {
    scene.getDefaultCamera().addChild(clickable(scene));
  }],
  ["the default camera's custom listener", (scene) => {
    dispatcher().addEventListenerWithSceneGraphPriority(
      cc.EventListenerCustom.create("held_camera", () => scene.heard.push("custom")), scene.getDefaultCamera());
  }],
  ["the default camera's user object: a call-function action", (scene) => {
    scene.getDefaultCamera().setUserObject(cc.CallFunc.create(() => scene.heard.push("call")));
  }],
  ["a render texture's sprite carrying a button", (scene) => {
    const texture = new cc.RenderTexture(16, 16);
    carrying(texture.getSprite(), scene);
    scene.addChild(texture);
  }],
  ["a control button's background sprite for a state, carrying a button", (scene) => {
    const control = cc.ControlButton.create("go", "Arial", 12);
    control.setBackgroundSpriteForState(carrying(new ccui.Scale9Sprite(), scene), HIGHLIGHTED);
    scene.addChild(control);
  }],
  ["a control button's title label for a state, carrying a button", (scene) => {
    const control = cc.ControlButton.create("go", "Arial", 12);
    control.setTitleLabelForState(carrying(new cc.Node(), scene), HIGHLIGHTED);
    scene.addChild(control);
  }],
  ["a button's title renderer carrying a button", (scene) => {
    const button = ccui.Button.create("images/quad.png");
    button.setTitleText("go");
    carrying(button.getTitleRenderer(), scene);
    scene.addChild(button);
  }],
  ["a button's title renderer's user object: a button", (scene) => {
    const button = ccui.Button.create("images/quad.png");
    button.setTitleText("go");
    button.getTitleRenderer().setUserObject(clickable(scene));
    scene.addChild(button);
  }],
  ["a 3D physics world's debug camera carrying a button", (scene) => {
    scene.initWithPhysics();
    scene.setPhysics3DDebugCamera(carrying(new cc.Camera(), scene));
  }],
];

for (const [name, add] of KEPT) {
  test(`${name}: replaced scenes go with it`, () => {
    assert.eq(replacedSceneRefs(add, 20, () => {}), 0, "live references left by three scenes");
  });
}

// ---------------------------------------------------------------------------
// A part two (or more) holders share: the first ones are dropped, the last is
// kept only by script through a collection, then shown; a tap on its button
// is heard once. Each row: [name, make(button) -> the last holder,
// show(holder, stage), the button to tap in the holder shown].

const placed = (button) => {
  button.setAnchorPoint(0, 0);
  button.setPosition(100, 100);
  return button;
};
// A list view whose items are clones of `model`, `before` of them pushed now.
const listOf = (model, before) => {
  const list = ccui.ListView.create();
  list.setContentSize(50, 50);
  list.setItemModel(model);
  for (let i = 0; i < before; i++) list.pushBackDefaultItem();
  return list;
};
const showList = (list, stage) => widgetStage.place(stage, list, 100, 100);
const SHARED = [
  ...[2, 5, 10, 40].map((count) => [`a stencil shared by ${count} clipping nodes`, (button) => {
    let last;
    for (let i = 0; i < count; i++) last = cc.ClippingNode.create(placed(button));
    return last;
  }, (clip, stage) => stage.addChild(clip), (clip) => clip.getStencil()]),
  ["an item model shared by two list views, an item pushed once shown", (button) => {
    listOf(button, 1);
    return listOf(button, 0);
  }, (list, stage) => {
    list.pushBackDefaultItem();
    showList(list, stage);
  }, (list) => list.getItem(0)],
  ["an item cloned from a model two list views share, before the collection", (button) => {
    listOf(button, 1);
    return listOf(button, 1);
  }, showList, (list) => list.getItem(0)],
];

for (const [name, make, show, target] of SHARED) {
  for (const collected of [false, true]) {
    test(`${name}: a tap is heard once${collected ? " after a collection" : ""}`, () => {
      const heard = [];
      let holder = (() => {
        const button = ccui.Button.create("images/quad.png");
        button.addClickEventListener(() => heard.push("click"));
        return make(button);
      })();
      if (collected) collectScenes();
      widgetStage.run((stage) => {
        show(holder, stage);
        harness.step();
        const at = target(holder).convertToWorldSpace({ x: 2, y: 2 });
        widgetStage.drag(at.x, at.y);
      });
      holder = null;
      assert.eq(heard, ["click"]);
    });
  }
}

// ---------------------------------------------------------------------------
// A holder on the stage whose part is replaced 200 times: after forced
// collections no part it let go of is left. Each row: [name, make the holder,
// replace(holder, part maker)], parts whose callbacks close over the holder.

const white = { r: 255, g: 255, b: 255 };
// A line pushed to a rich text that keeps its last five.
const logLine = (text, element) => {
  text.pushBackElement(element);
  text.lines = (text.lines || 0) + 1;
  if (text.lines > 5) text.removeElement(0);
  text.formatText();
};
const REPLACED = [
  ["a clipping node's stencil", () => cc.ClippingNode.create(), (clip) => clip.setStencil(clickable(clip))],
  ["a clipping node's stencil, a new draw node a frame", () => cc.ClippingNode.create(), (clip) => {
    const mask = new cc.DrawNode();
    mask.drawDot({ x: 0, y: 0 }, 10, { r: 1, g: 1, b: 1, a: 1 });
    clip.setStencil(mask);
  }],
  ["a node grid's target", () => cc.NodeGrid.create(), (grid) => grid.setTarget(clickable(grid))],
  ["a list view's item model", () => ccui.ListView.create(), (list) => list.setItemModel(clickable(list))],
  ["a rich text's text element: a chat log", () => ccui.RichText.create(),
    (text) => logLine(text, ccui.RichElementText.create(1, white, 255, "a line", "Arial", 12))],
  ["a rich text's custom element", () => ccui.RichText.create(),
    (text) => logLine(text, ccui.RichElementCustomNode.create(1, white, 255, clickable(text)))],
];

for (const [name, make, replace] of REPLACED) {
  test(`${name} replaced 200 times on the stage: none is left`, () => {
    widgetStage.run((stage) => {
      const holder = make();
      holder.heard = [];
      stage.addChild(holder);
      for (let i = 0; i < 10; i++) {
        replace(holder);
        harness.step();
      }
      const before = settledRefs();
      for (let i = 0; i < 200; i++) {
        replace(holder);
        harness.step();
      }
      assert.eq(settledRefs() - before, 0, "live references left");
    });
  });
}
