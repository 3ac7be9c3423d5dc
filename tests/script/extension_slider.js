// cc.ControlSlider: create forms and messages, values within the limits and
// the allowed range, value-changed events, and a value taken from a touch's
// x across the background through the engine's input road, the progress
// sprite drawn up to the thumb.

const VALUE_CHANGED = 256;

const sprite = sizedSprite;
const slider3 = () => cc.ControlSlider.create(sprite(200, 20), sprite(200, 20), sprite(20, 20));

test("create forms and their messages", () => {
  const bg = sprite(200, 20), progress = sprite(200, 20), thumb = sprite(20, 20);
  const slider = cc.ControlSlider.create(bg, progress, thumb);
  assert.ok(slider instanceof cc.ControlSlider);
  assert.ok(slider.getBackgroundSprite() === bg && slider.getProgressSprite() === progress && slider.getThumbSprite() === thumb);
  assert.eq([slider.getContentSize(), slider.getValue(), slider.getMinimumValue(), slider.getMaximumValue()],
    [{ width: 200, height: 20 }, 0, 0, 1]);
  assert.ok(cc.ControlSlider.create(null, null, null, null) instanceof cc.ControlSlider, "four nulls: the sprite form");
  assert.ok(cc.ControlSlider.create("images/gray.png", "images/gray.png", "images/quad.png") instanceof cc.ControlSlider);
  assert.throws(() => cc.ControlSlider.create(bg, "p.png", "t.png"), "js_cocos2dx_extension_ControlSlider_create : wrong number of arguments");
  assert.throws(() => cc.ControlSlider.create({}, null, null), "Invalid Native Object");
  assert.throws(() => cc.ControlSlider.create(bg, progress), "js_cocos2dx_extension_ControlSlider_create : wrong number of arguments");
  const empty = new cc.ControlSlider();
  assert.eq([empty.getBackgroundSprite(), empty.initWithSprites(bg, progress, thumb)], [null, true]);
  assert.throws(() => empty.initWithSprites(bg), "js_cocos2dx_extension_ControlSlider_initWithSprites : wrong number of arguments");
});

test("values: conversions, limits, the allowed range and value-changed events", () => {
  const slider = slider3();
  const events = [];
  slider.addTargetWithActionForControlEvents(null, (s, e) => events.push([e, s.getValue()]), VALUE_CHANGED);
  slider.setValue("0.5");
  assert.eq(slider.getValue(), 0.5);
  assert.throws(() => slider.setValue(NaN), "js_cocos2dx_extension_ControlSlider_setValue : Error processing arguments");
  slider.setValue(7);
  assert.eq(slider.getValue(), 1, "at most the maximum");
  slider.setValue(1);
  assert.eq(events, [[VALUE_CHANGED, 0.5], [VALUE_CHANGED, 1]], "a change sends value changed; no change sends nothing");
  slider.setMaximumValue(10);
  slider.setMinimumValue(2);
  assert.eq([slider.getMinimumValue(), slider.getMaximumValue(), slider.getValue()], [2, 10, 2]);
  slider.setMinimumValue(20);
  assert.eq([slider.getMinimumValue(), slider.getMaximumValue()], [20, 21]);
  slider.setMinimumValue(0);
  slider.setMaximumValue(100);
  slider.setMinimumAllowedValue(10);
  slider.setMaximumAllowedValue(90);
  assert.eq([slider.getMinimumAllowedValue(), slider.getMaximumAllowedValue()], [10, 90]);
  slider.setValue(95);
  assert.eq(slider.getValue(), 90, "within the allowed range");
  slider.setValue(-5);
  assert.eq(slider.getValue(), 10);
  assert.eq(slider.locationFromTouch(null), { x: 0, y: 0 });
});

test("a touch sets the value from its x across the background; the progress follows the thumb", () => {
  widgetStage.run((scene) => {
    const slider = slider3();
    slider.setAnchorPoint(0, 0);
    slider.setPosition(100, 100);
    scene.addChild(slider);
    slider.setMaximumValue(100);
    const values = [];
    slider.addTargetWithActionForControlEvents({}, (s) => values.push(s.getValue()), VALUE_CHANGED);
    engineInput.touchesBegin(widgetStage.at(0, 150, 110));
    assert.near(slider.getValue(), 25, 1e-4);
    assert.eq(slider.isSelected(), true);
    engineInput.touchesMove(widgetStage.at(0, 250, 110));
    assert.near(slider.getValue(), 75, 1e-4);
    assert.near(slider.getThumbSprite().getPositionX(), 150, 1e-3);
    assert.near(slider.getProgressSprite().getContentSize().width, 150, 1e-3);
    engineInput.touchesMove(widgetStage.at(0, 400, 110));
    assert.eq(slider.getValue(), 100, "the right edge is the maximum");
    engineInput.touchesEnd(widgetStage.at(0, 90, 110));
    assert.eq([slider.getValue(), slider.isSelected()], [0, false], "the left edge is the minimum");
    assert.eq(values.length, 4);
    slider.setEnabled(false);
    widgetStage.drag(200, 110);
    assert.eq(slider.getValue(), 0, "a disabled slider takes no touch");
  });
});
