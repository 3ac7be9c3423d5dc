// Every node that a holder keeps outside its child list (a menu item's label
// and images, a control button's titles and backgrounds, a scale-9 sprite's
// sprite, the renderers and containers of widgets and controls): moved out of
// its holder onto the stage, then given its holder (or a node that holds it)
// as a child, and dropped. Each row closes such a loop, drops everything,
// settles, and finds the live references back where they were: the loop is
// refused with one line, or freed. Also null sub-items of a toggle, which
// the toggle ignores.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

const NORMAL = 1, HIGHLIGHTED = 2;  // control states
const REFUSED = /^Node::addChild: a node cannot be added into a layer, sub-item, item model, custom node, label, image or sprite that it holds$/;
const ABOVE = /^Node::addChild: a node cannot be added to itself or to one of its descendants$/;
const ZERO_RECT = { x: 0, y: 0, width: 0, height: 0 };
const image = () => new cc.Sprite("images/quad.png");
const fontItem = () => new cc.MenuItemFont("go");
const spriteItem = () => {
  const item = new cc.MenuItemSprite();
  item.initWithNormalSprite(image(), image(), image(), null);
  return item;
};
const controlButton = () => cc.ControlButton.create("go", "Arial", 12);
const slider = () => cc.ControlSlider.create("images/quad.png", "images/quad.png", "images/quad.png");

// Puts `part` (taken from its holder) on the stage and `holder` under it;
// then takes the part off the stage, so nothing script made stays there.
const underPart = (scene, part, holder) => {
  const parent = part.getParent();
  if (parent !== null && parent instanceof cc.ProtectedNode) parent.removeProtectedChild(part);
  if (part.getParent() !== null) part.removeFromParent();
  scene.addChild(part);
  part.addChild(holder);
  part.removeFromParent();
};

// [what the game does, make(scene) -> closes the loop and drops it, the line
// it logs (null: none, the loop is freed)]
const LOOPS = [
  ["a font item under its own label", (scene) => {
    const item = fontItem();
    underPart(scene, item.getLabel(), item);
  }, REFUSED],
  ["a toggle whose selected sub-item is a font item, under that item's label", (scene) => {
    const item = fontItem(), toggle = new cc.MenuItemToggle(item, fontItem());
    underPart(scene, item.getLabel(), toggle);
  }, REFUSED],
  ["a menu under the label of an item in it", (scene) => {
    const item = fontItem(), menu = cc.Menu._create(item);
    underPart(scene, item.getLabel(), menu);
  }, REFUSED],
  ["a label item under its label", (scene) => {
    const item = new cc.MenuItemLabel(new cc.LabelTTF("go", "Arial", 12));
    underPart(scene, item.getLabel(), item);
  }, REFUSED],
  ["a label item under a label it let go of", (scene) => {
    const item = new cc.MenuItemLabel(new cc.LabelTTF("go", "Arial", 12)), old = item.getLabel();
    item.setLabel(new cc.LabelTTF("again", "Arial", 12));
    underPart(scene, old, item);
  }, null],
  ["an atlas font item under its label", (scene) => {
    const item = new cc.MenuItemAtlasFont();
    item.initWithString("12", "fonts/digits.png", 16, 24, 48, null);
    underPart(scene, item.getLabel(), item);
  }, REFUSED],
  ["a sprite item under its normal image", (scene) => {
    const item = spriteItem();
    underPart(scene, item.getNormalImage(), item);
  }, REFUSED],
  ["a sprite item under its selected image", (scene) => {
    const item = spriteItem();
    underPart(scene, item.getSelectedImage(), item);
  }, REFUSED],
  ["a sprite item under its disabled image", (scene) => {
    const item = spriteItem();
    underPart(scene, item.getDisabledImage(), item);
  }, REFUSED],
  ["an image item under its normal image", (scene) => {
    const item = new cc.MenuItemImage("images/quad.png", "images/quad.png");
    underPart(scene, item.getNormalImage(), item);
  }, REFUSED],
  ["a sprite item under an image it let go of", (scene) => {
    const item = spriteItem(), old = item.getNormalImage();
    item.setNormalImage(image());
    underPart(scene, old, item);
  }, null],
  ["a control button under its title label", (scene) => {
    const button = controlButton();
    underPart(scene, button.getTitleLabel(), button);
  }, REFUSED],
  ["a control button under the title of a state it does not show", (scene) => {
    const button = controlButton(), title = new cc.LabelTTF("hi", "Arial", 12);
    button.setTitleLabelForState(title, HIGHLIGHTED);
    underPart(scene, title, button);
  }, REFUSED],
  ["a control button under its background", (scene) => {
    const button = controlButton();
    underPart(scene, button.getBackgroundSprite(), button);
  }, REFUSED],
  ["a control button under the background of a state it does not show", (scene) => {
    const button = controlButton(), background = new ccui.Scale9Sprite("images/quad.png");
    button.setBackgroundSpriteForState(background, HIGHLIGHTED);
    underPart(scene, background, button);
  }, REFUSED],
  ["a control button under its background's sprite", (scene) => {
    const background = new ccui.Scale9Sprite("images/quad.png"), button = controlButton();
    button.setBackgroundSpriteForState(background, NORMAL);
    underPart(scene, background.getSprite(), button);
  }, REFUSED],
  ["a control button under a title it let go of", (scene) => {
    const button = controlButton(), old = button.getTitleLabelForState(NORMAL);
    button.setTitleLabelForState(new cc.LabelTTF("new", "Arial", 12), NORMAL);
    underPart(scene, old, button);
  }, null],
  ["a scale-9 sprite under its own sprite", (scene) => {
    const s9 = new ccui.Scale9Sprite("images/quad.png");
    underPart(scene, s9.getSprite(), s9);
  }, REFUSED],
  ["a scale-9 sprite under the sprite it was given", (scene) => {
    const sprite = image(), s9 = new ccui.Scale9Sprite();
    s9.updateWithSprite(sprite, ZERO_RECT, false, ZERO_RECT);
    underPart(scene, sprite, s9);
  }, REFUSED],
  ["a scale-9 sprite under a child of its own sprite", (scene) => {
    const s9 = new ccui.Scale9Sprite("images/quad.png"), child = new cc.Node();
    s9.getSprite().addChild(child);
    child.addChild(s9);
  }, REFUSED],
  ["a scale-9 sprite under a child the sprite it was given had already", (scene) => {
    const sprite = image(), child = new cc.Node(), s9 = new ccui.Scale9Sprite();
    sprite.addChild(child);
    s9.updateWithSprite(sprite, ZERO_RECT, false, ZERO_RECT);
    child.addChild(s9);
  }, REFUSED],
  ["a node under its own user object, which has a child (freed)", (scene) => {
    const node = new cc.Node(), kept = new cc.Node();
    kept.addChild(new cc.Node());
    node.setUserObject(kept);
    underPart(scene, kept, node);
  }, null],
  ["a scale-9 sprite under a sprite it let go of", (scene) => {
    const s9 = new ccui.Scale9Sprite("images/quad.png"), old = s9.getSprite();
    s9.updateWithSprite(image(), ZERO_RECT, false, ZERO_RECT);
    underPart(scene, old, s9);
  }, null],
  ["a button under its normal renderer", (scene) => {
    const button = new ccui.Button("images/quad.png");
    underPart(scene, button.getRendererNormal(), button);
  }, REFUSED],
  ["a button under its normal renderer's sprite", (scene) => {
    const button = new ccui.Button("images/quad.png");
    underPart(scene, button.getRendererNormal().getSprite(), button);
  }, REFUSED],
  ["a button under its title renderer", (scene) => {
    const button = new ccui.Button("images/quad.png");
    button.setTitleText("go");
    underPart(scene, button.getTitleRenderer(), button);
  }, REFUSED],
  ["an image view under its renderer", (scene) => {
    const view = new ccui.ImageView("images/quad.png");
    underPart(scene, view.getVirtualRenderer(), view);
  }, REFUSED],
  ["a text under its renderer", (scene) => {
    const text = new ccui.Text("go", "Arial", 12);
    underPart(scene, text.getVirtualRenderer(), text);
  }, REFUSED],
  ["a list view under its inner container", (scene) => {
    const list = new ccui.ListView();
    underPart(scene, list.getInnerContainer(), list);
  }, REFUSED],
  ["a list view under an item taken out of its container", (scene) => {
    const list = new ccui.ListView(), item = new ccui.Layout();
    list.pushBackCustomItem(item);
    underPart(scene, item, list);
  }, REFUSED],
  ["a list view under an item it removed", (scene) => {
    const list = new ccui.ListView(), item = new ccui.Layout();
    list.pushBackCustomItem(item);
    list.removeItem(0);
    underPart(scene, item, list);
  }, null],
  ["a radio button group under one of its buttons", (scene) => {
    const group = new ccui.RadioButtonGroup(), button = new ccui.RadioButton("images/quad.png", "images/quad.png");
    group.addRadioButton(button);
    underPart(scene, button, group);
  }, REFUSED],
  ["a check box under its background renderer", (scene) => {
    const box = new ccui.CheckBox("images/quad.png", "images/quad.png");
    underPart(scene, box.getRendererBackground(), box);
  }, REFUSED],
  ["a check box under its cross renderer", (scene) => {
    const box = new ccui.CheckBox("images/quad.png", "images/quad.png");
    underPart(scene, box.getRendererFrontCross(), box);
  }, REFUSED],
  ["a slider under its renderer", (scene) => {
    const bar = new ccui.Slider();
    bar.loadBarTexture("images/quad.png");
    underPart(scene, bar.getVirtualRenderer(), bar);
  }, REFUSED],
  ["a loading bar under its renderer", (scene) => {
    const bar = new ccui.LoadingBar("images/quad.png", 50);
    underPart(scene, bar.getVirtualRenderer(), bar);
  }, REFUSED],
  ["a text field under its renderer", (scene) => {
    const field = new ccui.TextField("name", "Arial", 12);
    underPart(scene, field.getVirtualRenderer(), field);
  }, REFUSED],
  ["an extension scroll view under its container", (scene) => {
    const view = cc.ScrollView.create({ width: 50, height: 50 });
    underPart(scene, view.getContainer(), view);
  }, REFUSED],
  ["a control slider under its thumb", (scene) => {
    const control = slider();
    underPart(scene, control.getThumbSprite(), control);
  }, REFUSED],
  ["a control slider under its progress sprite", (scene) => {
    const control = slider();
    underPart(scene, control.getProgressSprite(), control);
  }, REFUSED],
  ["a control slider under its background", (scene) => {
    const control = slider();
    underPart(scene, control.getBackgroundSprite(), control);
  }, REFUSED],
  ["a stepper under its minus sprite", (scene) => {
    const stepper = cc.ControlStepper.create(image(), image());
    underPart(scene, stepper.getMinusSprite(), stepper);
  }, REFUSED],
  ["a stepper under its plus label", (scene) => {
    const stepper = cc.ControlStepper.create(image(), image());
    underPart(scene, stepper.getPlusLabel(), stepper);
  }, REFUSED],
  ["a switch under its mask", (scene) => {
    const mask = image(), control = cc.ControlSwitch.create(mask, image(), image(), image());
    underPart(scene, mask, control);
  }, REFUSED],
  ["a switch under its thumb", (scene) => {
    const thumb = image(), control = cc.ControlSwitch.create(image(), image(), image(), thumb);
    underPart(scene, thumb, control);
  }, REFUSED],
  ["a potentiometer under its progress timer", (scene) => {
    const knob = cc.ControlPotentiometer.create("images/quad.png", "images/quad.png", "images/quad.png");
    underPart(scene, knob.getProgressTimer(), knob);
  }, REFUSED],
  ["a colour picker under its background", (scene) => {
    const picker = cc.ControlColourPicker.create();
    underPart(scene, picker.getBackground(), picker);
  }, REFUSED],
  ["a colour picker under its hue picker's slider", (scene) => {
    const picker = cc.ControlColourPicker.create();
    underPart(scene, picker.getHuePicker().getSlider(), picker);
  }, REFUSED],
];

loopCases(LOOPS);

// The holder taking, as such a part, a node that holds it: refused with
// one line, nothing changed.
const holding = (holder) => {
  const node = image();
  node.addChild(holder);
  return node;
};
loggedCases([
  ["ControlButton setTitleLabel: a progress timer whose sprite holds the button", () => {
    const button = controlButton(), title = button.getTitleLabel();
    button.setTitleLabel(new cc.ProgressTimer(holding(button)));
    return button.getTitleLabel() === title;
  }, (same) => same, /^ControlButton::setTitleLabel: a control button cannot show a title that holds it$/],
  ["ControlButton setBackgroundSprite: a scale-9 sprite whose sprite holds the button", () => {
    const button = controlButton(), background = button.getBackgroundSprite(), s9 = new ccui.Scale9Sprite("images/quad.png");
    s9.getSprite().addChild(button);
    button.setBackgroundSprite(s9);
    return button.getBackgroundSprite() === background;
  }, (same) => same, /^ControlButton::setBackgroundSprite: a control button cannot show a background that holds it$/],
  ["Scale9Sprite updateWithSprite: a sprite that holds the scale-9 sprite", () => {
    const s9 = new ccui.Scale9Sprite("images/quad.png"), sprite = s9.getSprite();
    const updated = s9.updateWithSprite(holding(s9), ZERO_RECT, false, ZERO_RECT);
    return !updated && s9.getSprite() === sprite;
  }, (same) => same, /^Scale9Sprite: a scale-9 sprite cannot show a sprite that holds it$/],
  ["RadioButtonGroup addRadioButton: a button that holds the group", () => {
    const group = new ccui.RadioButtonGroup(), button = new ccui.RadioButton("images/quad.png", "images/quad.png");
    button.addChild(group);
    group.addRadioButton(button);
    return group.getNumberOfRadioButtons() === 0;
  }, (none) => none, /^RadioButtonGroup::addRadioButton: a radio button group cannot keep a button that holds it$/],
]);

// A null sub-item is ignored: the toggle keeps its other items and goes on
// showing the next at each activation.
const shown = (toggle) => toggle.getSelectedItem() && toggle.getSelectedItem().getString();
loggedCases([
  ["new cc.MenuItemToggle(null, null)", () => {
    const toggle = new cc.MenuItemToggle(null, null);
    toggle.addSubItem(new cc.MenuItemFont("a"));
    toggle.activate();
    return [toggle.getSelectedIndex(), shown(toggle)];
  }, (v) => v.join() === "0,a", null],
  ["addSubItem(null) between items", () => {
    const toggle = new cc.MenuItemToggle(new cc.MenuItemFont("a"));
    toggle.addSubItem(null);
    toggle.addSubItem(new cc.MenuItemFont("b"));
    toggle.activate();
    const second = shown(toggle);
    toggle.activate();
    return [second, shown(toggle)];
  }, (v) => v.join() === "b,a", null],
  ["setSubItems with nulls", () => {
    const toggle = new cc.MenuItemToggle(new cc.MenuItemFont("a"));
    toggle.setSubItems([null, new cc.MenuItemFont("b"), null, new cc.MenuItemFont("c")]);
    toggle.activate();
    const second = [toggle.getSelectedIndex(), shown(toggle)];
    toggle.activate();
    return second.concat([toggle.getSelectedIndex(), shown(toggle)]);
  }, (v) => v.join() === "1,c,0,b", null],
  ["new cc.MenuItemToggle with an array holding null", () => {
    const toggle = new cc.MenuItemToggle([null, new cc.MenuItemFont("a")]);
    const first = shown(toggle);
    toggle.activate();
    return [first, toggle.getSelectedIndex(), shown(toggle)];
  }, (v) => v.join() === "a,0,a", null],
]);

test("a toggle given null sub-items and dropped is freed", () => {
  const before = settledRefs();
  (() => {
    const toggle = new cc.MenuItemToggle(null, new cc.MenuItemFont("a"), null);
    toggle.addSubItem(null);
    toggle.setSubItems([null]);
    director.getRunningScene().addChild(cc.Menu._create(toggle));
    harness.step();
    director.getRunningScene().removeAllChildren();
  })();
  assert.eq(settledRefs() - before, 0);
});
