// Objects that nothing would ever give back: an atlas node's texture atlas
// made for it, a control button never shown (its zoom action), Chipmunk user
// data and queued functions that reach the scene keeping their space, and
// loops of user objects. Each row asks both ways: what script (or a kept
// scene) keeps is still whole after collections, and what it dropped is
// gone.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

const NORMAL = 1;  // a control's state
const VALUE_CHANGED = 256;  // a control event

// Frames and collections, plain and compacting, while the caller keeps what it keeps.
const collectAll = () => {
  settledRefs(2);
  harness.gc(true);
};

// ---------------------------------------------------------------------------
// Made and dropped by script. Each row: [name, make() -> the object script
// keeps, check(object, live) that it is whole, `live` the references made
// that are still there]. (Scripts set user objects but cannot read them:
// what a user object keeps is counted.)

const atlasItem = () => {
  const item = new cc.MenuItemAtlasFont();
  item.initWithString("12", "fonts/digits.png", 16, 24, 48, null);
  return item;
};
const DROPPED = [
  ["a label atlas from a character map file", () => cc.LabelAtlas._create("42", "fonts/digits.plist"),
   (label) => assert.eq([label.getString(), label.getTexture() !== null], ["42", true])],
  ["a label atlas from an image", () => cc.LabelAtlas._create("123", "fonts/digits.png", 16, 24, 48),
   (label) => assert.eq([label.getString(), label.getTexture() !== null], ["123", true])],
  ["a label atlas given a texture later", () => {
    const label = cc.LabelAtlas._create("7", "fonts/digits.png", 16, 24, 48);
    label.setTexture(director.getTextureCache().addImage("fonts/tiny.png"));
    return label;
  }, (label) => assert.eq(label.getTexture().getContentSize().width > 0, true)],
  ["an atlas font menu item", atlasItem, (item) => assert.eq(item.getString(), "12")],
  ["a control button never shown", () => cc.ControlButton.create("go", "Arial", 12),
   (button) => assert.eq([button.getTitleForState(NORMAL), button.getScale()], ["go", 1])],
  ["a control button never shown, highlighted", () => {
    const button = cc.ControlButton.create("go", "Arial", 12);
    button.setHighlighted(true);
    return button;
  }, (button) => assert.near(button.getScale(), 1.1, 1e-6)],
  ["a node that is its own user object", () => {
    const node = new cc.Node();
    node.setUserObject(node);
    return node;
  }, (node, live) => assert.eq(live, 1)],
  ["a child whose user object is its parent, the child kept", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    child.setUserObject(parent);
    return child;
  }, (child, live) => assert.ok(child.getParent() !== null && live === 2, `${live} references`)],
  ["a child whose user object is its parent, the parent kept", () => {
    const parent = new cc.Node(), child = new cc.Node();
    parent.addChild(child);
    child.setUserObject(parent);
    return parent;
  }, (parent, live) => assert.ok(parent.getChildrenCount() === 1 && live === 2, `${live} references`)],
  ["two nodes each other's user object", () => {
    const a = new cc.Node(), b = new cc.Node();
    a.setUserObject(b);
    b.setUserObject(a);
    return a;
  }, (a, live) => assert.eq(live, 2)],
  ["a grandchild whose user object is its grandparent, whose user object it is", () => {
    const top = new cc.Node(), middle = new cc.Node(), leaf = new cc.Node();
    top.addChild(middle);
    middle.addChild(leaf);
    leaf.setUserObject(top);
    top.setUserObject(leaf);
    return middle;
  }, (middle, live) => assert.ok(middle.getParent() !== null && middle.getChildrenCount() === 1 && live === 3,
                                 `${live} references`)],
  // A menu item's label and images are its children: one it cannot take as
  // a child (itself, its menu) is refused and the item keeps what it had.
  ["a label item given itself as its label", () => {
    const item = new cc.MenuItemLabel(new cc.LabelTTF("a", "Arial", 12), null);
    item.setLabel(item);
    return item;
  }, (item) => assert.eq([item.getLabel() !== item, item.getString(), item.getChildrenCount()], [true, "a", 1])],
  ["a label item made again by its ctor with itself as the label", () => {
    const item = new cc.MenuItemLabel();
    item.ctor(item, null);
    return item;
  }, (item) => assert.eq([item.getLabel(), item.getChildrenCount()], [null, 0])],
  ["a label item given its own menu as its label", () => {
    const item = new cc.MenuItemLabel(new cc.LabelTTF("b", "Arial", 12), null);
    const menu = new cc.Menu(item);
    item.setLabel(menu);
    return menu;
  }, (menu) => {
    const item = menu.getChildren()[0];
    assert.eq([item.getLabel() !== menu, item.getString()], [true, "b"]);
  }],
  ["a sprite item given its own menu as its selected image", () => {
    const normal = new cc.Sprite("res/crate.png"), selected = new cc.Sprite("res/crate.png");
    const item = new cc.MenuItemSprite(normal, selected);
    const menu = new cc.Menu(item);
    item.setSelectedImage(menu);
    return menu;
  }, (menu) => {
    const item = menu.getChildren()[0];
    assert.eq([item.getSelectedImage() !== menu, item.getChildrenCount()], [true, 2]);
  }],
  ["a toggle given itself as a sub-item", () => {
    const toggle = new cc.MenuItemToggle(new cc.MenuItemFont("on"));
    toggle.addSubItem(toggle);
    toggle.setSubItems([new cc.MenuItemFont("off"), toggle]);
    return toggle;
  }, (toggle) => {
    toggle.setSelectedIndex(1);  // past the one sub-item it took
    assert.eq([toggle.getSelectedIndex(), toggle.getSelectedItem().getString()], [0, "off"]);
  }],
  ["a render component given its owner as its node", () => {
    const node = new cc.Node();
    node.addComponent(ccs.ComRender.create(node, "render"));
    return node;
  }, (node) => assert.eq([node.getComponent("render") !== null, node.getComponent("render").getNode()], [true, null])],
  ["a render component given its owner's parent as its node", () => {
    const parent = new cc.Node(), node = new cc.Node();
    parent.addChild(node);
    node.addComponent(ccs.ComRender.create(parent, "render"));
    return parent;
  }, (parent) => assert.eq(parent.getChildren()[0].getComponent("render").getNode(), null)],
  ["a rich text given a custom element showing itself", () => {
    const text = new ccui.RichText();
    text.pushBackElement(ccui.RichElementCustomNode.create(1, { r: 255, g: 255, b: 255 }, 255, text));
    text.pushBackElement(ccui.RichElementText.create(2, { r: 255, g: 255, b: 255 }, 255, "x", "Arial", 12));
    text.formatText();
    return text;
  }, (text) => assert.eq(text.getContentSize().width > 0, true)],
];

for (const [name, make, check] of DROPPED) {
  test(`${name}: kept by script, whole after collections`, () => {
    make();  // what caches keep
    const before = settledRefs();
    let kept = make();
    collectAll();
    check(kept, settledRefs() - before);
    kept = null;
  });
  test(`${name}: 50 made and dropped leave no reference`, () => {
    make();  // what caches keep
    const before = settledRefs();
    for (let i = 0; i < 50; i++) make();
    assert.eq(settledRefs() - before, 0);
  });
}

test("a loop of user objects that an engine holder keeps stays", () => {
  const holder = new cc.Node();
  (() => {
    const node = new cc.Node();
    node.setUserObject(node);
    node.setName("loop");
    holder.addChild(node);
  })();
  const before = settledRefs();
  let node = holder.getChildByName("loop");
  assert.ok(node !== null);
  node.removeFromParent();
  assert.eq(settledRefs(), before, "script keeps it now");
  node = null;
  assert.eq(before - settledRefs(), 1, "dropped");
});

test("a loop of user objects that an action keeps stays while the action runs", () => {
  const heard = [];
  (() => {
    const node = new cc.Node();
    node.setUserObject(node);
    node.heard = heard;
    director.getRunningScene().addChild(node);
    node.runAction(cc.Sequence.create(cc.DelayTime.create(0.1), cc.CallFunc.create(() => {
      node.heard.push("ran");
      node.removeFromParent();
    })));
  })();
  for (let i = 0; i < 12; i++) {
    harness.step(1, 1 / 60);
    harness.gc();
  }
  assert.eq(heard, ["ran"]);
});

// ---------------------------------------------------------------------------
// Kept in a scene that is replaced. Each row: [name, add(scene),
// whole(scene) after collections while the scene runs].

const SCENES = [
  ["a control button in a property with a target registration", (scene) => {
    scene.button = cc.ControlButton.create("go", "Arial", 12);
    scene.button.addTargetWithActionForControlEvents(scene, () => scene.heard.push("changed"), VALUE_CHANGED);
  }, (scene) => {
    scene.button.sendActionsForControlEvents(VALUE_CHANGED);
    assert.eq(scene.heard, ["changed"]);
  }],
  ["a body's user data: a sprite in the scene that keeps the space", (scene) => {
    scene.space = new cp.Space();
    const body = new cp.Body(1, 1), sprite = new cc.Sprite("images/quad.png");
    scene.space.addBody(body);
    sprite.scene = scene;
    sprite.setName("tagged");
    scene.addChild(sprite);
    cp.bodySetUserData(body.getHandle(), sprite);
  }, (scene) => {
    const found = [];
    scene.space.eachBody((body) => found.push(cp.bodyGetUserData(body.getHandle())));
    assert.ok(found.length === 1 && found[0] === scene.getChildByName("tagged") && found[0].scene === scene);
  }],
  ["the user data of a space's static body: the scene", (scene) => {
    scene.space = new cp.Space();
    cp.bodySetUserData(scene.space.getStaticBody().getHandle(), scene);
  }, (scene) => assert.ok(cp.bodyGetUserData(scene.space.getStaticBody().getHandle()) === scene)],
  ["a queued function on a space stepped once more, another on one stepped no more", (scene) => {
    scene.space = new cp.Space();
    scene.space.addPostStepCallback(() => scene.heard.push("after the step"));
  }, (scene) => {
    scene.space.step(1 / 60);
    assert.eq(scene.heard, ["after the step"]);
    scene.space.addPostStepCallback(() => scene.heard.push("never"));
  }],
  ["a child whose user object is the scene", (scene) => {
    const child = new cc.Node();
    child.setName("child");
    scene.addChild(child);
    child.setUserObject(scene);
  }, (scene) => assert.ok(scene.getChildByName("child") !== null)],
  ["a node that is its own user object, in the scene", (scene) => {
    const node = new cc.Node();
    node.setUserObject(node);
    node.scene = scene;
    node.setName("self");
    scene.addChild(node);
  }, (scene) => assert.ok(scene.getChildByName("self").scene === scene)],
];

for (const [name, add, whole] of SCENES) {
  test(`${name}: whole while the scene runs, gone with it`, () => {
    const left = replacedSceneRefs(add, 3, (scene) => {
      collectAll();
      whole(scene);
    });
    assert.eq(left, 0, "live references left by three scenes");
  });
}
