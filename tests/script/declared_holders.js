// Parts that engine objects keep through their own members (a followed
// node, a parallax child, a targeted action's target, a progress timer's
// sprite, a scene's default camera, a render texture's sprite, a control
// button's per-state parts, a button's title renderer, a 3D physics debug
// camera, a stencil, a grid target, an item model, rich text elements):
// each declares its holder, so a replaced scene goes with the callbacks of
// such parts; a part that several holders keep stays while any of them is
// kept; and a part a holder let go of goes.

const director = cc.Director.getInstance();
const dispatcher = () => director.getEventDispatcher();

// A button whose click listener reaches `scene`.
const clickable = (scene) => {
  const button = ccui.Button.create("images/quad.png");
  button.addClickEventListener(() => scene.heard.push("click"));
  return button;
};
const heardBy = (scene, kind) => () => scene.heard.push(kind);

// Each: name, what adds the part to `scene`.
const KEPT = [
  ["a follow kept in a property, following a button", (scene) => {
    const layer = new cc.Layer(), hero = clickable(scene);
    layer.addChild(hero);
    layer.follow = cc.Follow.create(hero);
    layer.runAction(layer.follow);
    scene.addChild(layer);
  }],
  ["a parallax node's button", (scene) => {
    const parallax = cc.ParallaxNode.create();
    parallax.addChild(clickable(scene), 0, { x: 0.5, y: 0.5 }, { x: 0, y: 0 });
    scene.addChild(parallax);
  }],
  ["a parallax node's menu", (scene) => {
    const parallax = cc.ParallaxNode.create(), item = new cc.MenuItemFont();
    item.initWithString("go", heardBy(scene, "item"));
    parallax.addChild(cc.Menu._create(item), 0, { x: 0.5, y: 0.5 }, { x: 0, y: 0 });
    scene.addChild(parallax);
  }],
  ["a targeted action's target, the action kept in a property", (scene) => {
    const node = new cc.Node();
    node.targeted = cc.TargetedAction.create(clickable(scene), cc.DelayTime.create(1));
    scene.addChild(node);
  }],
  ["a progress timer's sprite with a scheduled function", (scene) => {
    const sprite = new cc.Sprite("images/quad.png");
    sprite.schedule(heardBy(scene, "tick"), 0.1);
    scene.addChild(cc.ProgressTimer.create(sprite));
  }],
  ["a button on the scene's default camera", (scene) => scene.getDefaultCamera().addChild(clickable(scene))],
  ["a custom listener on the scene's default camera", (scene) => {
    dispatcher().addEventListenerWithSceneGraphPriority(
      cc.EventListenerCustom.create("declared_camera", heardBy(scene, "custom")), scene.getDefaultCamera());
  }],
  ["a call-function user object of the scene's default camera", (scene) => {
    scene.getDefaultCamera().setUserObject(cc.CallFunc.create(heardBy(scene, "user")));
  }],
  ["a button under a render texture's sprite", (scene) => {
    const texture = cc.RenderTexture.create(8, 8);
    texture.getSprite().addChild(clickable(scene));
    scene.addChild(texture);
  }],
  ["a button under a control button's label for a state", (scene) => {
    const control = cc.ControlButton.create("go", "Arial", 12), label = new cc.Node();
    label.addChild(clickable(scene));
    control.setTitleLabelForState(label, 2);  // highlighted
    scene.addChild(control);
  }],
  ["a button under a ccui.Button's title renderer", (scene) => {
    const button = ccui.Button.create("images/quad.png");
    button.setTitleText("go");
    button.getTitleRenderer().addChild(clickable(scene));
    scene.addChild(button);
  }],
  ["a call-function user object of a ccui.Button's title renderer", (scene) => {
    const button = ccui.Button.create("images/quad.png");
    button.setTitleText("go");
    button.getTitleRenderer().setUserObject(cc.CallFunc.create(heardBy(scene, "user")));
    scene.addChild(button);
  }],
  ["a button on a 3D physics debug camera", (scene) => {
    const camera = cc.Camera.createOrthographic(100, 100, 1, 100);
    camera.addChild(clickable(scene));
    scene.setPhysics3DDebugCamera(camera);
  }],
];

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

for (const [name, add] of KEPT) {
  test(`${name}: replaced scenes go with it`, () => {
    assert.eq(replacedSceneRefs(add, 5, () => {}), 0, "live references left by three scenes");
  });
}

// Taps the middle of `node` (on the running scene), giving what `heard` got.
function tapMiddle(node, heard) {
  const size = node.getContentSize();
  const at = node.convertToWorldSpace({ x: size.width / 2, y: size.height / 2 });
  heard.length = 0;
  widgetStage.drag(at.x, at.y);
  return heard.slice();
}

// A part held by `count` holders made by `hold(part)`: all but the last are
// dropped, a collection runs while only script keeps the last, and then
// the last is shown and its part tapped (`tapped(holder)` gives the node
// to tap).
const SHARED = [
  ["a stencil", (part) => {
    const clip = cc.ClippingNode.create(part);
    clip.setPosition(100, 100);
    return clip;
  }, (clip) => clip.getStencil()],
  ["a list view's item model, an item cloned before the collection", (part) => {
    const list = ccui.ListView.create();
    list.setContentSize(100, 100);
    list.setPosition(100, 100);
    list.setItemModel(part);
    list.pushBackDefaultItem();
    return list;
  }, (list) => list.getItem(0)],
  ["a list view's item model, an item cloned after it", (part) => {
    const list = ccui.ListView.create();
    list.setContentSize(100, 100);
    list.setPosition(100, 100);
    list.setItemModel(part);
    return list;
  }, (list) => {
    list.pushBackDefaultItem();
    harness.step(2);
    return list.getItem(0);
  }],
];

for (const [name, hold, tapped] of SHARED) {
  for (const count of [2, 5, 40]) test(`${name} of ${count} holders is heard once the first are dropped`, () => {
    widgetStage.run((stage) => {
      const heard = [];
      let last = null;
      (function () {
        const button = ccui.Button.create("images/quad.png");
        button.setAnchorPoint(0, 0);
        button.addClickEventListener(() => heard.push("click"));
        for (let i = 0; i < count; i++) last = hold(button);
      })();
      collectScenes();
      stage.addChild(last);
      harness.step(2);
      assert.eq(tapMiddle(tapped(last), heard), ["click"]);
    });
  });
}

// A holder on the stage given one part after another: each part it let go
// of goes.
const REPLACED = [
  ["a clipping node's stencil", () => cc.ClippingNode.create(), (clip, part) => clip.setStencil(part)],
  ["a node grid's target", () => cc.NodeGrid.create(), (grid, part) => grid.setTarget(part)],
  ["a list view's item model", () => ccui.ListView.create(), (list, part) => list.setItemModel(part)],
  ["a rich text's text elements, the oldest removed", () => ccui.RichText.create(), (text, part) => {
    text.pushBackElement(ccui.RichElementText.create(1, { r: 255, g: 255, b: 255 }, 255, "line", "Arial", 12));
    if (part.later) text.removeElement(0);
  }],
  ["a rich text's custom elements, the oldest removed", () => ccui.RichText.create(), (text, part) => {
    text.pushBackElement(ccui.RichElementCustomNode.create(1, { r: 255, g: 255, b: 255 }, 255, part));
    if (part.later) text.removeElement(0);
  }],
];

for (const [name, make, give] of REPLACED) {
  test(`${name}: parts let go of go`, () => {
    widgetStage.run((stage) => {
      const holder = make();
      stage.addChild(holder);
      const scene = { heard: [] };
      let first = true;
      const round = () => {
        const part = clickable(scene);
        part.later = !first;
        first = false;
        give(holder, part);
        harness.step();
      };
      round();
      const before = settledRefs();
      for (let i = 0; i < 20; i++) round();
      assert.eq(settledRefs() - before, 0, "live references left by 20 parts");
    });
  });
}

// ---------------------------------------------------------------------------
// One holder keeping one part two ways (two of its members, or a member and
// its list): the part's script object stays kept, with what script gave it,
// until the holder lets go of it both ways, in either order.

const TWO_WAYS = [
  ["a clipping node's stencil and user object", () => cc.ClippingNode.create(), () => new cc.Node(),
    (clip, part) => clip.setStencil(part), (clip) => clip.setStencil(null),
    (clip, part) => clip.setUserObject(part), (clip) => clip.setUserObject(null)],
  ["a sprite's frame and user object", () => new cc.Sprite("images/quad.png"),
    () => new cc.SpriteFrame("images/quad.png", { x: 0, y: 0, width: 4, height: 4 }),
    (sprite, frame) => sprite.setSpriteFrame(frame),
    (sprite) => sprite.setSpriteFrame(new cc.SpriteFrame("images/quad.png", { x: 0, y: 0, width: 2, height: 2 })),
    (sprite, frame) => sprite.setUserObject(frame), (sprite) => sprite.setUserObject(null)],
  ["a list view's item and user object", () => ccui.ListView.create(), () => ccui.Button.create("images/quad.png"),
    (list, item) => list.pushBackCustomItem(item), (list) => list.removeAllItems(),
    (list, item) => list.setUserObject(item), (list) => list.setUserObject(null)],
];

const keptIn = (holder, mark) => {
  let found = false;
  jsb.heldPartsOf(holder).forEach((part) => { if (part.mark === mark) found = true; });
  return found;
};

for (const [name, make, makePart, takeA, dropA, takeB, dropB] of TWO_WAYS) {
  for (const aFirst of [true, false]) {
    test(`${name}: kept until both let go (${aFirst ? "first" : "second"} way dropped first)`, () => {
      const holder = make();
      const mark = `${name} ${aFirst}`;
      (() => {
        const part = makePart();
        part.mark = mark;
        takeA(holder, part);
        takeB(holder, part);
      })();
      assert.ok(keptIn(holder, mark), "kept while held both ways");
      (aFirst ? dropA : dropB)(holder);
      collectScenes();
      assert.ok(keptIn(holder, mark), "kept while held one way");
      (aFirst ? dropB : dropA)(holder);
      assert.ok(!keptIn(holder, mark), "let go once held no way");
    });
  }
}
