// cc.ControlStepper: create and its messages, double values within
// [min, max] or wrapping, value-changed events, and taps on the minus and
// plus halves through the engine's input road.

const VALUE_CHANGED = 256;

const sprite = sizedSprite;
const stepper = () => cc.ControlStepper.create(sprite(50, 30), sprite(50, 30));

test("create, labels and messages", () => {
  const minus = sprite(50, 30), plus = sprite(40, 30);
  const s = cc.ControlStepper.create(minus, plus);
  assert.ok(s instanceof cc.ControlStepper);
  assert.ok(s.getMinusSprite() === minus && s.getPlusSprite() === plus);
  assert.eq([s.getMinusLabel().getString(), s.getPlusLabel().getString()], ["-", "+"]);
  assert.ok(s.getMinusLabel() instanceof cc.Label);
  assert.eq([s.getContentSize(), s.getValue(), s.isContinuous()], [{ width: 90, height: 30 }, 0, true]);
  assert.throws(() => cc.ControlStepper.create(minus), "js_cocos2dx_extension_ControlStepper_create : wrong number of arguments");
  assert.throws(() => cc.ControlStepper.create(minus, 5), "js_cocos2dx_extension_ControlStepper_create : Error processing arguments");
  assert.ok(cc.ControlStepper.create(null, null) instanceof cc.ControlStepper);
  assert.throws(() => s.setValue(NaN), "js_cocos2dx_extension_ControlStepper_setValue : Error processing arguments");
});

test("values: doubles, the limits, wrapping, events on a change", () => {
  const s = stepper();
  const events = [];
  s.addTargetWithActionForControlEvents(null, (c, e) => events.push([e, c.getValue()]), VALUE_CHANGED);
  s.setValue(0.1);
  assert.eq(s.getValue(), 0.1, "not rounded to single precision");
  s.setValue(500);
  assert.eq(s.getValue(), 100);
  s.setValue(100);
  s.setValueWithSendingEvent(50, false);
  assert.eq(events, [[VALUE_CHANGED, 0.1], [VALUE_CHANGED, 100]]);
  s.setMinimumValue(10);
  s.setMaximumValue(20);
  assert.eq(s.getValue(), 20);
  s.setMaximumValue(5);
  assert.eq(s.getValue(), 20, "a maximum below the minimum is refused");
  s.setWraps(true);
  s.setValue(21);
  assert.eq(s.getValue(), 10, "past the maximum wraps to the minimum");
  s.setValue(9);
  assert.eq(s.getValue(), 20);
});

test("taps on the halves step down and up; wrapping after setWraps(true)", () => {
  widgetStage.run((scene) => {
    const s = stepper();
    s.setAnchorPoint(0, 0);
    s.setPosition(100, 100);
    scene.addChild(s);
    s.setMaximumValue(3);
    s.setStepValue(1.5);
    const values = [];
    s.addTargetWithActionForControlEvents({}, (c) => values.push(c.getValue()), VALUE_CHANGED);
    widgetStage.drag(175, 115);
    widgetStage.drag(175, 115);
    widgetStage.drag(175, 115);
    assert.eq(values, [1.5, 3], "up, up, then stopped at the maximum");
    widgetStage.drag(120, 115);
    assert.eq(s.getValue(), 1.5);
    s.setValue(0);
    s.setWraps(true);
    values.length = 0;
    widgetStage.drag(120, 115);
    assert.eq(values, [3], "down from the minimum wraps to the maximum");
    widgetStage.drag(300, 300);
    assert.eq(s.getValue(), 3, "a tap outside changes nothing");
  });
});

test("a held touch repeats the step", () => {
  widgetStage.run((scene) => {
    const s = stepper();
    s.setAnchorPoint(0, 0);
    s.setPosition(100, 100);
    scene.addChild(s);
    engineInput.touchesBegin(widgetStage.at(0, 175, 115));
    harness.step(10, 0.05);
    const held = s.getValue();
    assert.ok(held >= 2, `repeated: ${held}`);
    engineInput.touchesEnd(widgetStage.at(0, 175, 115));
    assert.eq(s.getValue(), held + 1);
    harness.step(10, 0.05);
    assert.eq(s.getValue(), held + 1, "stopped at the end of the touch");
  });
});
