// Members that keep a node: whenever one is set to a node (a setter, an
// init, a bone's display, a render component's node, a transition's scenes),
// a node that already holds the member's node (the owner, or the node up the
// owner's holders: a bone for its display entries, a node for its
// components) is refused with one line naming the class and the member; and
// the holder, or a node that holds it, put under such a kept node or under a
// node below it is refused as any loop of children is. So none of these
// loops keeps what script dropped. The review of the engine's members is the
// table at the end (tools/member_review_check.py keeps it complete).

const director = cc.Director.getInstance();
if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

harness.writeFile("member_hero.json", JSON.stringify({
  version: 1.5, spriteSheets: ["images/sheet.plist"],
  armatures: [
    { name: "member_hero", bones: [{ name: "body", displays: [{ name: "a.png" }] }] },
    { name: "member_rider", bones: [{ name: "seat", displays: [{ type: "armature", name: "member_hero" }] }] }],
  animations: [],
}));
ccs.ArmatureDataManager.getInstance().addArmatureFileInfo("member_hero.json");

const MEMBER = (owner, member) =>
  new RegExp(`^${owner}::${member}: .* holds .*; a member cannot keep the node it belongs to or a node that holds it$`);
const UNDER = /^Node::addChild: a node cannot be added into a layer, sub-item, item model, custom node, label, image or sprite that it holds$/;
const EXT = "cocos2d::extension::";
const image = () => new cc.Sprite("images/quad.png");
const label = () => cc.Label.createWithSystemFont("x", "Arial", 12);
const hero = () => ccs.Armature.create("member_hero");
const slider = () => cc.ControlSlider.create("images/quad.png", "images/quad.png", "images/quad.png");
const stepper = () => cc.ControlStepper.create(image(), image());
const knob = () => cc.ControlPotentiometer.create("images/quad.png", "images/quad.png", "images/quad.png");

// `control` under a fresh node `above` (made by `make`), then `set(control,
// above)`: the control would keep the node above it.
const setAbove = (control, set, make = image) => {
  const above = make();
  above.addChild(control);
  set(control, above);
};

// [what the game does, make(scene) -> closes the loop and drops it, the line]
const LOOPS = [
  // A bone's displays.
  ["an armature under a sprite its bone keeps as a hidden display", (scene) => {
    const a = hero(), d = image();
    a.getBone("body").addDisplay(d, 1);
    scene.addChild(d);
    d.addChild(a);
    d.removeFromParent();
  }, UNDER],
  ["an armature under a sprite its bone shows", (scene) => {
    const a = hero(), d = image();
    a.getBone("body").addDisplay(d, 1);
    a.getBone("body").changeDisplayWithIndex(1, true);
    if (d.getParent()) d.removeFromParent();
    scene.addChild(d);
    d.addChild(a);
    d.removeFromParent();
  }, UNDER],
  ["an armature under a child of its bone's display", (scene) => {
    const a = hero(), d = image(), child = new cc.Node();
    a.getBone("body").addDisplay(d, 1);
    d.addChild(child);
    scene.addChild(d);
    child.addChild(a);
    d.removeFromParent();
  }, UNDER],
  ["an armature under a child the display had before it was given", (scene) => {
    const a = hero(), d = image(), child = new cc.Node();
    d.addChild(child);
    a.getBone("body").addDisplay(d, 1);
    scene.addChild(d);
    child.addChild(a);
    d.removeFromParent();
  }, UNDER],
  ["a bone given a node above its armature as a display", (scene) => {
    const a = hero(), above = new cc.Node();
    above.addChild(a);
    a.getBone("body").addDisplay(above, 1);
  }, MEMBER("cocostudio::DecorativeDisplay", "display")],
  ["a rider armature under the child armature its bone shows", (scene) => {
    const rider = ccs.Armature.create("member_rider");
    const child = rider.getBone("seat").getChildArmature();
    if (child.getParent()) child.removeFromParent();
    scene.addChild(child);
    child.addChild(rider);
    child.removeFromParent();
  }, UNDER],
  // The controls' setters.
  ...[
    ["ControlSlider", "backgroundSprite", slider, (c, n) => c.setBackgroundSprite(n)],
    ["ControlSlider", "progressSprite", slider, (c, n) => c.setProgressSprite(n)],
    ["ControlSlider", "thumbSprite", slider, (c, n) => c.setThumbSprite(n)],
    ["ControlSlider", "selectedThumbSprite", slider, (c, n) => c.setSelectedThumbSprite(n)],
    ["ControlStepper", "minusSprite", stepper, (c, n) => c.setMinusSprite(n)],
    ["ControlStepper", "plusSprite", stepper, (c, n) => c.setPlusSprite(n)],
    ["ControlStepper", "minusLabel", stepper, (c, n) => c.setMinusLabel(n), label],
    ["ControlStepper", "plusLabel", stepper, (c, n) => c.setPlusLabel(n), label],
    ["ControlPotentiometer", "thumbSprite", knob, (c, n) => c.setThumbSprite(n)],
    ["ControlPotentiometer", "progressTimer", knob, (c, n) => c.setProgressTimer(n),
      () => new cc.ProgressTimer(image())],
    ["ControlHuePicker", "background", () => cc.ControlColourPicker.create(),
      (c, n) => c.getHuePicker().setBackground(n)],
    ["ControlHuePicker", "slider", () => cc.ControlColourPicker.create(), (c, n) => c.getHuePicker().setSlider(n)],
    ["ControlColourPicker", "background", () => cc.ControlColourPicker.create(), (c, n) => c.setBackground(n)],
  ].map(([cls, member, make, set, above]) => [`${cls}: ${member} set to a node above it`, () => {
    setAbove(make(), set, above);
  }, MEMBER(EXT + cls, member)]),
  // The controls' inits.
  ["ControlSlider.initWithSprites given a thumb above the slider", () => {
    setAbove(new cc.ControlSlider(), (c, n) => c.initWithSprites(image(), image(), n));
  }, MEMBER(EXT + "ControlSlider", "thumbSprite")],
  ["ControlStepper.initWithMinusSpriteAndPlusSprite given a plus sprite above the stepper", () => {
    setAbove(new cc.ControlStepper(), (c, n) => c.initWithMinusSpriteAndPlusSprite(image(), n));
  }, MEMBER(EXT + "ControlStepper", "plusSprite")],
  ["ControlSwitch.initWithMaskSprite given a thumb above the switch", () => {
    setAbove(new cc.ControlSwitch(), (c, n) => c.initWithMaskSprite(image(), image(), image(), n));
  }, MEMBER(EXT + "ControlSwitch", "thumbSprite")],
  ["ControlPotentiometer init given a track above it", () => {
    setAbove(new cc.ControlPotentiometer(),
      (c, n) => c.initWithTrackSprite_ProgressTimer_ThumbSprite(n, new cc.ProgressTimer(image()), image()));
  }, MEMBER(EXT + "ControlPotentiometer", "trackSprite")],
  ["ControlPotentiometer init given a progress timer above it", () => {
    setAbove(new cc.ControlPotentiometer(),
      (c, n) => c.initWithTrackSprite_ProgressTimer_ThumbSprite(image(), n, image()), () => new cc.ProgressTimer(image()));
  }, MEMBER(EXT + "ControlPotentiometer", "progressTimer")],
  // A render component's node.
  ["a node under its render component's node, taken out of it", (scene) => {
    const node = new cc.Node(), render = new cc.Node();
    node.addComponent(ccs.ComRender.create(render, "r"));
    render.removeFromParent();
    scene.addChild(render);
    render.addChild(node);
    render.removeFromParent();
  }, UNDER],
  ["a node under its render component's node, which has a parent elsewhere", (scene) => {
    const node = new cc.Node(), render = new cc.Node();
    scene.addChild(render);
    node.addComponent(ccs.ComRender.create(render, "r"));
    render.addChild(node);
    render.removeFromParent();
  }, UNDER],
  ["a node under a child of its render component's node", (scene) => {
    const node = new cc.Node(), render = new cc.Node(), child = new cc.Node();
    const component = ccs.ComRender.create(render, "r");
    render.addChild(child);
    node.addComponent(component);
    render.removeFromParent();
    scene.addChild(render);
    child.addChild(node);
    render.removeFromParent();
  }, UNDER],
  // A render component given its node before it had this owner (made
  // first, or added to another node before): the node is taken again as
  // the component is added, as a take of it then would be.
  ...[
    ["its node had a child and a parent elsewhere as it was added", (scene, node, render, child) => {
      scene.addChild(render);
      render.addChild(child);
      node.addComponent(ccs.ComRender.create(render, "r"));
      child.addChild(node);
    }],
    ["the component made before its node took the child", (scene, node, render, child) => {
      const component = ccs.ComRender.create(render, "r");
      scene.addChild(render);
      render.addChild(child);
      node.addComponent(component);
      child.addChild(node);
    }],
    ["a grandchild of its node, and the owner's parent put under it", (scene, node, render, child) => {
      const below = new cc.Node(), parent = new cc.Node();
      scene.addChild(render);
      render.addChild(child);
      child.addChild(below);
      parent.addChild(node);
      node.addComponent(ccs.ComRender.create(render, "r"));
      below.addChild(parent);
    }],
    ["the component taken off another node, whose node had the child then", (scene, node, render, child) => {
      const first = new cc.Node(), component = ccs.ComRender.create(render, "r");
      scene.addChild(render);
      render.addChild(child);
      first.addComponent(component);
      first.removeComponent(component);
      node.addComponent(component);
      child.addChild(node);
    }],
    ["the component taken off another node, its node taking the child while with that one",
      (scene, node, render, child) => {
        const first = new cc.Node(), component = ccs.ComRender.create(render, "r");
        scene.addChild(render);
        first.addComponent(component);
        render.addChild(child);
        first.removeComponent(component);
        node.addComponent(component);
        child.addChild(node);
      }],
    // What a component no longer keeps for a node holds nothing for it.
    ["the component gone to another node", (scene, node, render, child) => {
      const component = ccs.ComRender.create(render, "r");
      scene.addChild(render);
      render.addChild(child);
      node.addComponent(component);
      node.removeComponent(component);
      new cc.Node().addComponent(component);
      child.addChild(node);
    }, null],
    ["the component taken off, whose node took the child meanwhile", (scene, node, render, child) => {
      const component = ccs.ComRender.create(render, "r");
      scene.addChild(render);
      node.addComponent(component);
      render.addChild(child);
      node.removeComponent(component);
      child.addChild(node);
    }, null],
  ].map(([what, close, line = UNDER]) => [`a node under a child of its render component's node: ${what}`, (scene) => {
    const node = new cc.Node(), render = new cc.Node(), child = new cc.Node();
    close(scene, node, render, child);
    render.removeFromParent();
  }, line]),
  ["a render component added to a node that its node holds through a part held aside", () => {
    const node = new cc.Node(), sprite = image(), timer = new cc.ProgressTimer(sprite), child = new cc.Node();
    sprite.addChild(child);
    child.addChild(node);
    node.addComponent(ccs.ComRender.create(timer, "r"));
  }, MEMBER("cocostudio::ComRender", "render")],
  // A bone's display entry made by script, shown by the bone.
  ["a bone shown an entry made by script whose display holds the armature", () => {
    const a = hero(), d = new cc.Node(), child = new cc.Node(), entry = ccs.DecorativeDisplay.create();
    d.addChild(child);
    child.addChild(a);
    entry.setDisplay(d);
    a.getBone("body").getDisplayManager().setCurrentDecorativeDisplay(entry);
  }, MEMBER("cocostudio::DisplayManager", "displayRenderNode")],
  // A transition's scenes.
  ["a transition under the scene it is given", () => {
    const t = new cc.TransitionFade(), scene = new cc.Scene();
    scene.addChild(t);
    t.initWithDuration(1, scene);
  }, MEMBER("cocos2d::TransitionFade", "inScene")],
  ["a transition that the running scene holds, which it would keep as its out-scene", (scene) => {
    // (held through a progress timer's sprite, which the scene does not enter)
    const t = new cc.TransitionFade(), sprite = image(), timer = new cc.ProgressTimer(sprite);
    scene.addChild(timer);
    sprite.addChild(t);
    t.initWithDuration(1, new cc.Scene());
    timer.removeFromParent();
  }, MEMBER("cocos2d::TransitionFade", "outScene")],
  // Loops through a user object stay the collector's: freed, no line.
  ["a control slider whose user object is a node above it", () => {
    setAbove(slider(), (c, n) => c.setUserObject(n));
  }, null],
];

loopCases(LOOPS);

// What a refusal leaves: the member keeps what it held, the control works.
test("a refused setter leaves the member as it was", () => {
  const control = slider(), thumb = control.getThumbSprite(), above = image();
  above.addChild(control);
  const r = harness.call(() => control.setThumbSprite(above));
  assert.eq(r.logs.length, 1, r.logs.join("\n"));
  assert.ok(control.getThumbSprite() === thumb);
  control.setValue(0.5);
  assert.eq(control.getValue(), 0.5);
});

test("a render component refused its node as it is added is added without it", () => {
  const node = new cc.Node(), sprite = image(), timer = new cc.ProgressTimer(sprite), child = new cc.Node();
  sprite.addChild(child);
  child.addChild(node);
  const r = harness.call(() => node.addComponent(ccs.ComRender.create(timer, "r")));
  assert.eq(r.logs.length, 1, r.logs.join("\n"));
  assert.eq([r.value, node.getComponent("r").getNode(), timer.getParent()], [true, null, null]);
});

test("a bone refused an entry to show keeps the one it showed", () => {
  const a = hero(), d = new cc.Node(), child = new cc.Node(), entry = ccs.DecorativeDisplay.create();
  const manager = a.getBone("body").getDisplayManager(), shown = manager.getDisplayRenderNode();
  d.addChild(child);
  child.addChild(a);
  entry.setDisplay(d);
  const r = harness.call(() => manager.setCurrentDecorativeDisplay(entry));
  assert.eq(r.logs.length, 1, r.logs.join("\n"));
  assert.ok(manager.getDisplayRenderNode() === shown);
  assert.ok(manager.getCurrentDecorativeDisplay() !== entry);
});

test("a transition refused its scene is not initialised", () => {
  const t = new cc.TransitionFade(), scene = new cc.Scene();
  scene.addChild(t);
  const r = harness.call(() => t.initWithDuration(1, scene));
  assert.eq(r.value, false);
  assert.eq(t.getInScene(), null);
});

// A control button's refusals, each with its line; the button keeps its parts.
const buttonUnder = (make) => {
  const above = make(), button = cc.ControlButton.create("go", "Arial", 12);
  above.addChild(button);
  return [button, above];
};
const ABOVE = (what) => new RegExp(`^ControlButton::${what}: a control button cannot show itself or a node above it$`);
loggedCases([
  ["ControlButton setTitleLabelForState: a node above the button", () => {
    const [button, above] = buttonUnder(() => new cc.Node());
    button.setTitleLabelForState(above, 2);
    return button.getTitleLabelForState(2) !== above;
  }, (kept) => kept, ABOVE("setTitleLabelForState")],
  ["ControlButton setBackgroundSpriteForState: a scale-9 sprite above the button", () => {
    const [button, above] = buttonUnder(() => new ccui.Scale9Sprite("images/quad.png"));
    button.setBackgroundSpriteForState(above, 2);
    return button.getBackgroundSpriteForState(2) !== above;
  }, (kept) => kept, ABOVE("setBackgroundSpriteForState")],
  ["ControlButton setTitleLabel: a node above the button", () => {
    const [button, above] = buttonUnder(() => new cc.Node());
    const title = button.getTitleLabel();
    button.setTitleLabel(above);
    return button.getTitleLabel() === title;
  }, (kept) => kept, ABOVE("setTitleLabel")],
  ["ControlButton setBackgroundSprite: a scale-9 sprite above the button", () => {
    const [button, above] = buttonUnder(() => new ccui.Scale9Sprite("images/quad.png"));
    const background = button.getBackgroundSprite();
    button.setBackgroundSprite(above);
    return button.getBackgroundSprite() === background;
  }, (kept) => kept, ABOVE("setBackgroundSprite")],
  ["ControlButton setBackgroundSpriteFrameForState(null)", () => {
    const button = cc.ControlButton.create("go", "Arial", 12), background = button.getBackgroundSpriteForState(1);
    button.setBackgroundSpriteFrameForState(null, 1);
    return button.getBackgroundSpriteForState(1) === background;
  }, (kept) => kept, /^ControlButton::setBackgroundSpriteFrameForState: no sprite frame; the state keeps its background$/],
]);

// The review of the engine's members that keep nodes: [holder, member, how
// it is set]. Each is refused a node that holds the holder's node, by the
// member itself.
const REVIEW = [
  ["Follow", "followedNode", "cc.Follow.create(node) / initWithTarget (an action: its node is its holder's, if any)"],
  ["TargetedAction", "forcedTarget", "cc.TargetedAction.create(target, action) / initWithTarget"],
  ["ClippingNode", "stencil", "setStencil, cc.ClippingNode.create(stencil) (a walked hold too)"],
  ["GridBase", "grabber", "made by the grid"],
  ["NodeGrid", "gridTarget", "setTarget (a walked hold too)"],
  ["LabelBMFont", "label", "made by the label"],
  ["LabelTTF", "label", "made by the label"],
  ["MenuItemLabel", "label", "setLabel, the item's init"],
  ["MenuItemSprite", "normalImage", "setNormalImage, the item's init"],
  ["MenuItemSprite", "selectedImage", "setSelectedImage, the item's init"],
  ["MenuItemSprite", "disabledImage", "setDisabledImage, the item's init"],
  ["ProgressTimer", "sprite", "setSprite, cc.ProgressTimer.create(sprite)"],
  ["RenderTexture", "sprite", "setSprite, made by the render texture"],
  ["Scene", "defaultCamera", "made by the scene"],
  ["Scene", "physics3dDebugCamera", "made by the scene"],
  ["Scene", "navMeshDebugCamera", "made by the scene"],
  ["TransitionScene", "inScene", "initWithDuration(t, scene), create(t, scene)"],
  ["TransitionScene", "outScene", "initWithDuration: the running scene, else a new one"],
  ["TransitionScene", "gridProxy", "made by the transition"],
  ["TransitionCrossFade", "outTexture", "made by the transition"],
  ["TransitionProgress", "progressTexture", "made by the transition"],
  ["TransitionProgress", "progressTimer", "made by the transition"],
  ["Sprite3D", "attachments", "getAttachNode(bone name): made by the sprite"],
  ["EventFocus", "widgetGetFocus", "the focus event's widgets (an event: no node of its own)"],
  ["EventFocus", "widgetLoseFocus", "the focus event's widgets (an event: no node of its own)"],
  ["CCBSequenceProperty", "heldNode", "a builder document's animated node"],
  ["ActionNode", "node", "a studio action's node (setObject)"],
  ["Bone", "childrenBones", "addChildBone, Armature.addBone"],
  ["ComRender", "render", "ccs.ComRender.create(node, name), setNode; taken again as the component is added"],
  ["DecorativeDisplay", "display",
    "Bone.addDisplay(node, index), a file's displays, setDisplay (an entry made by script: its display is taken by displayRenderNode as a bone shows it)"],
  ["DisplayManager", "displayRenderNode", "Bone.changeDisplayWithIndex / WithName: the shown display"],
  ["BoneNode", "skins", "addSkin, setSkins"],
  ["BoneNode", "childBones", "addChild of a bone node"],
  ["BoneNode", "debugDraw", "made by the bone node"],
  ["Frame", "node", "a timeline frame's node (setNode)"],
  ["Timeline", "node", "a timeline's node (setNode)"],
  ["ControlButton", "titleLabel", "setTitleLabel, the state's title shown"],
  ["ControlButton", "backgroundSprite", "setBackgroundSprite, the state's background shown"],
  ["ControlButton", "titleLabelDispatchTable", "setTitleLabelForState, setTitleTTFForState, setTitleBMFontForState, the inits"],
  ["ControlButton", "backgroundSpriteDispatchTable", "setBackgroundSpriteForState, setBackgroundSpriteFrameForState, the inits"],
  ["ControlSlider", "backgroundSprite", "setBackgroundSprite, initWithSprites, create"],
  ["ControlSlider", "progressSprite", "setProgressSprite, initWithSprites, create"],
  ["ControlSlider", "thumbSprite", "setThumbSprite, initWithSprites, create"],
  ["ControlSlider", "selectedThumbSprite", "setSelectedThumbSprite, initWithSprites, create"],
  ["ControlStepper", "minusSprite", "setMinusSprite, initWithMinusSpriteAndPlusSprite, create"],
  ["ControlStepper", "plusSprite", "setPlusSprite, initWithMinusSpriteAndPlusSprite, create"],
  ["ControlStepper", "minusLabel", "setMinusLabel, made by the init"],
  ["ControlStepper", "plusLabel", "setPlusLabel, made by the init"],
  ["ControlSwitch", "maskSprite", "initWithMaskSprite, create"],
  ["ControlSwitch", "onSprite", "initWithMaskSprite, create"],
  ["ControlSwitch", "offSprite", "initWithMaskSprite, create"],
  ["ControlSwitch", "thumbSprite", "initWithMaskSprite, create"],
  ["ControlSwitch", "onLabel", "initWithMaskSprite (six arguments), create"],
  ["ControlSwitch", "offLabel", "initWithMaskSprite (six arguments), create"],
  ["ControlPotentiometer", "trackSprite", "initWithTrackSprite_ProgressTimer_ThumbSprite, create"],
  ["ControlPotentiometer", "thumbSprite", "setThumbSprite, the init, create"],
  ["ControlPotentiometer", "progressTimer", "setProgressTimer, the init, create"],
  ["ControlHuePicker", "background", "setBackground, initWithTargetAndPos"],
  ["ControlHuePicker", "slider", "setSlider, initWithTargetAndPos"],
  ["ControlSaturationBrightnessPicker", "background", "made by initWithTargetAndPos"],
  ["ControlSaturationBrightnessPicker", "overlay", "made by initWithTargetAndPos"],
  ["ControlSaturationBrightnessPicker", "shadow", "made by initWithTargetAndPos"],
  ["ControlSaturationBrightnessPicker", "slider", "made by initWithTargetAndPos"],
  ["ControlColourPicker", "huePicker", "setHuePicker, made by the init"],
  ["ControlColourPicker", "colourPicker", "setcolourPicker, made by the init"],
  ["ControlColourPicker", "background", "setBackground, made by the init"],
  ["ScrollView", "container", "setContainer, initWithViewSize, create"],
  ["TableView", "touchedCell", "the cell touched (a cell of the view's container)"],
  ["TableView", "cellsUsed", "the data source's cells (children of the container)"],
  ["TableView", "cellsFreed", "cells put aside for dequeueCell"],
  ["SkeletonRenderer", "debugDraw", "made by the skeleton"],
  ["Button", "buttonNormalRenderer", "made by the button"],
  ["Button", "buttonClickedRenderer", "made by the button"],
  ["Button", "buttonDisabledRenderer", "made by the button"],
  ["Button", "titleRenderer", "made by the button (setTitleText)"],
  ["AbstractCheckButton", "renderers", "made by the check box / radio button"],
  ["RadioButtonGroup", "radioButtons", "addRadioButton"],
  ["TabHeader", "title", "made by the tab header"],
  ["EditBox", "background", "made by the edit box (loadTexture...)"],
  ["EditBox", "label", "made by the edit box"],
  ["ImageWidget", "renderer", "made by the widget"],
  ["Layout", "colorRenderer", "made by setBackGroundColorType"],
  ["Layout", "gradientRenderer", "made by setBackGroundColorType"],
  ["Layout", "imageRenderer", "made by setBackGroundImage"],
  ["RichElementCustomNode", "customNode", "ccui.RichElementCustomNode.create(tag, colour, opacity, node) / init"],
  ["RichText", "container", "made by the rich text"],
  ["Scale9Sprite", "scale9Image", "updateWithSprite, setSpriteFrame, the inits"],
  ["ScrollView", "innerContainer", "made by the view"],
  ["ScrollView", "verticalBar", "made by setScrollBarEnabled / setDirection"],
  ["ScrollView", "horizontalBar", "made by setScrollBarEnabled / setDirection"],
  ["ScrollViewBar", "parentHold", "a bar made on its own (given back when the view makes it)"],
  ["ListView", "model", "setItemModel"],
  ["ListView", "items", "pushBackCustomItem, insertCustomItem, pushBackDefaultItem"],
  ["PageView", "indicator", "made by setIndicatorEnabled"],
  ["Slider", "bar", "made by the slider"],
  ["Slider", "progress", "made by the slider"],
  ["Slider", "ball", "made by the slider"],
  ["TextBase", "labelRenderer", "made by the text"],
  ["TextField", "renderer", "made by the text field"],
];

test("the review names each member once", () => {
  const seen = new Set();
  for (const [holder, member, how] of REVIEW) {
    const key = `${holder}::${member}`;
    assert.ok(!seen.has(key), key);
    seen.add(key);
    assert.ok(how.length > 0, key);
  }
  assert.ok(REVIEW.length >= 90);
});
