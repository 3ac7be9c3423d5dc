// Check boxes, radio buttons and radio button groups: their natives, their
// images, and selection by touches through the engine's input road.

const { run, drag, place } = widgetStage;
const SELECTED = 0, UNSELECTED = 1;
const file = (name, type = 0) => ({ type, file: name, plist: "" });

// --- factories and loaders --------------------------------------------------------------

for (const cls of ["CheckBox", "RadioButton"]) {
  test(`${cls}.create forms`, () => {
    const two = ccui[cls].create("images/quad.png", "images/rgb.png");
    assert.ok(two instanceof ccui[cls]);
    assert.eq([two.getBackNormalFile(), two.getCrossNormalFile(), two.getBackPressedFile()],
              [file("images/quad.png"), file("images/rgb.png"), file("")]);
    const five = ccui[cls].create("a", "b", "c", "d", "e");
    assert.eq([five.getBackPressedFile(), five.getBackDisabledFile(), five.getCrossDisabledFile()],
              [file("b"), file("d"), file("e")]);
    assert.eq(ccui[cls].create("a", "b", "c", "d", "e", 1).getCrossNormalFile(), file("c", 1));
    assert.eq(ccui[cls].create("a", "b", 1).getBackNormalFile(), file("a", 1));
    assert.eq(ccui[cls].create().isSelected(), false);
    for (const args of [["a"], ["a", "b", "c", "d"], ["a", "b", "c", "d", "e", 1, 2], ["a", "b", "x"], ["a", {}]])
      assert.throws(() => ccui[cls].create(...args), `js_cocos2dx_ui_${cls}_create : wrong number of arguments`);
  });
}

test("loaders take an optional texture type and name the base class in messages", () => {
  const box = ccui.CheckBox.create();
  const base = "js_cocos2dx_ui_AbstractCheckButton_";
  assert.throws(() => box.loadTextures("a", "b", "c", "d"),
                `${base}loadTextures : wrong number of arguments: 4, was expecting 5`);
  assert.throws(() => box.loadTextureBackGround(), `${base}loadTextureBackGround : wrong number of arguments: 0, was expecting 1`);
  assert.throws(() => box.loadTextureFrontCross("a", "x"), `${base}loadTextureFrontCross : Error processing arguments`);
  assert.throws(() => box.init("a", "b", "c", "d"), `${base}init : wrong number of arguments: 4, was expecting 5`);
  assert.eq(box.init("images/quad.png", "", "images/rgb.png", "", ""), true);
  box.loadTextureBackGroundDisabled("a.png", 1);  // a sprite frame name
  assert.eq(box.getBackDisabledFile(), file("a.png", 1));
  assert.throws(() => ccui.AbstractCheckButton.prototype.isSelected.call({}),
                `${base}isSelected : Invalid Native Object`);
  assert.stops(() => new ccui.AbstractCheckButton());
});

test("renderers: one sprite each, sized by its image, shown by state", () => {
  cc.SpriteFrameCache.getInstance().addSpriteFrames("images/sheet.plist");
  const box = ccui.CheckBox.create("images/quad.png", "images/rgb.png");
  const bg = box.getRendererBackground();
  assert.ok(bg instanceof cc.Sprite && bg === box.getRendererBackground());
  assert.eq(bg.getContentSize(), { width: 4, height: 4 });
  assert.eq(box.getContentSize(), { width: 4, height: 4 }, "the background's size from the start");
  box.ignoreContentAdaptWithSize(true);
  assert.eq(box.getContentSize(), { width: 4, height: 4 });
  box.loadTextureBackGround("a.png", 1);
  assert.eq(box.getRendererBackground().getContentSize().width > 0, true);
  const cross = box.getRendererFrontCross(), crossOff = box.getRendererFrontCrossDisabled();
  box.loadTextureFrontCrossDisabled("images/gray.png");
  box.loadTextureBackGroundDisabled("images/gray.png");
  const shown = () => [bg.isVisible(), cross.isVisible(), crossOff.isVisible(), box.getRendererBackgroundDisabled().isVisible()];
  assert.eq(shown(), [true, false, false, false]);
  box.setSelected(true);
  assert.eq(shown(), [true, true, false, false]);
  box.setEnabled(false);
  assert.eq(shown(), [false, false, true, true]);
  box.setZoomScale(0.5);
  assert.eq(box.getZoomScale(), 0.5);
  const copy = box.clone();
  assert.eq([copy.isSelected(), copy.getZoomScale(), copy.getCrossDisabledFile()], [true, 0.5, file("images/gray.png")]);
});

// --- groups -----------------------------------------------------------------------------

// Three radio buttons 40 x 40 at x = 0, 50, 100 in a group, every event logged.
function groupOnStage(scene, log) {
  const group = place(scene, ccui.RadioButtonGroup.create(), 0, 0);
  const buttons = [0, 1, 2].map((i) => {
    const r = place(scene, ccui.RadioButton.create(), i * 50, 0);
    r.setContentSize(40, 40);
    r.addEventListener((sender, type) => log.push(["r" + buttons.indexOf(sender), type]));
    return r;
  });
  group.addEventListener((button, index, type) => log.push(["group", buttons.indexOf(button), index, type]));
  buttons.forEach((r) => group.addRadioButton(r));
  return [group, buttons];
}

test("touches select in a group; no selection only when allowed", () => {
  run((scene) => {
    const log = [];
    const [group, [r0, r1]] = groupOnStage(scene, log);
    assert.eq([group.getSelectedButtonIndex(), r0.isSelected()], [0, true]);  // the first one added
    log.length = 0;
    drag(60, 20);
    assert.eq(log, [["r0", UNSELECTED], ["r1", SELECTED], ["group", 1, 1, 0]]);
    drag(60, 20);  // the selected one again: it stays
    assert.eq([log.length, r1.isSelected()], [3, true]);
    group.setAllowedNoSelection(true);
    assert.eq(group.isAllowedNoSelection(), true);
    drag(60, 20);
    assert.eq(log.slice(3), [["r1", UNSELECTED], ["group", -1, -1, 0]]);
    assert.eq(group.getSelectedButtonIndex(), -1);
  });
});

test("selection natives: a button or an index, with and without events", () => {
  const log = [];
  run((scene) => {
    const [group, buttons] = groupOnStage(scene, log);
    log.length = 0;
    group.setSelectedButton(2);
    group.setSelectedButton("1");
    group.setSelectedButton(buttons[0]);
    assert.eq(log.filter((e) => e[0] === "group"), [["group", 2, 2, 0], ["group", 1, 1, 0], ["group", 0, 0, 0]]);
    log.length = 0;
    group.setSelectedButtonWithoutEvent(2);
    group.setSelectedButtonWithoutEvent(buttons[1]);
    group.setSelectedButton(null);  // no selection is not allowed: nothing happens
    group.setSelectedButton(99);
    assert.eq([log, group.getSelectedButtonIndex(), buttons[1].isSelected(), buttons[2].isSelected()], [[], 1, true, false]);
    const name = "js_cocos2dx_ui_RadioButtonGroup_";
    for (const m of ["setSelectedButton", "setSelectedButtonWithoutEvent"]) {
      assert.throws(() => group[m](undefined), `${name}${m} : wrong number of arguments`);
      assert.throws(() => group[m](1, 2), `${name}${m} : wrong number of arguments`);
      assert.throws(() => group[m]({}), "Invalid Native Object");
    }
    assert.throws(() => group.addRadioButton("x"), `${name}addRadioButton : Error processing arguments`);
    group.addRadioButton(null);
    assert.eq([group.getNumberOfRadioButtons(), group.getRadioButtonByIndex(99), group.getRadioButtonByIndex(2) === buttons[2]],
              [3, null, true]);
    group.removeRadioButton(buttons[1]);  // the selected one: the first left is selected
    assert.eq([group.getNumberOfRadioButtons(), group.getSelectedButtonIndex(), buttons[0].isSelected(), buttons[1].isSelected()],
              [2, 0, true, false]);
    group.removeAllRadioButtons();
    assert.eq([group.getNumberOfRadioButtons(), group.getSelectedButtonIndex(), buttons[0].isSelected()], [0, -1, false]);
    drag(10, 20);  // a button without a group selects itself
    assert.eq(buttons[0].isSelected(), true);
    assert.throws(() => ccui.RadioButtonGroup.create(1), "js_cocos2dx_ui_RadioButtonGroup_create : wrong number of arguments");
  });
});

test("a group listener that empties the group while it reports", () => {
  run((scene) => {
    const [group] = groupOnStage(scene, []);
    group.addEventListener(() => group.removeAllRadioButtons());
    drag(110, 20);
    harness.gc();
    assert.eq([group.getNumberOfRadioButtons(), group.getSelectedButtonIndex()], [0, -1]);
  });
});
