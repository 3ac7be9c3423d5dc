// cc.ControlSwitch: create forms and messages, setOn with its two forms and
// value-changed events, and taps and drags through the engine's input road:
// the thumb at the right end when on, the left when off, the on sprite left
// of it and the off sprite right of it.

const VALUE_CHANGED = 256;
const sprite = sizedSprite;
// A 100 x 30 switch with a 30 x 30 thumb.
const makeSwitch = () => cc.ControlSwitch.create(sprite(100, 30), sprite(100, 30), sprite(100, 30), sprite(30, 30));

test("create forms, setOn forms and their messages", () => {
  const s = makeSwitch();
  assert.ok(s instanceof cc.ControlSwitch);
  assert.eq([s.isOn(), s.hasMoved(), s.getContentSize()], [true, false, { width: 100, height: 30 }]);
  const labels = cc.ControlSwitch.create(sprite(100, 30), sprite(100, 30), sprite(100, 30), sprite(30, 30),
    new cc.Label(), new cc.Label());
  assert.ok(labels instanceof cc.ControlSwitch);
  assert.ok(cc.ControlSwitch.create(null, null, null, null) instanceof cc.ControlSwitch);
  for (const args of [[null, null, null, null, 5], [null, null, null], [null, null, null, 5]])
    assert.throws(() => cc.ControlSwitch.create(...args), "js_cocos2dx_extension_ControlSwitch_create : wrong number of arguments");
  assert.throws(() => cc.ControlSwitch.create({}, null, null, null), "Invalid Native Object");
  assert.throws(() => s.setOn(), "js_cocos2dx_extension_ControlSwitch_setOn : wrong number of arguments");
  const events = [];
  s.addTargetWithActionForControlEvents(null, (c, e) => events.push([e, c.isOn()]), VALUE_CHANGED);
  s.setOn(false);
  s.setOn(false, true);
  s.setOn(true, false);
  assert.eq(events, [[VALUE_CHANGED, false], [VALUE_CHANGED, true]]);
  assert.eq(s.locationFromTouch(null), { x: 0, y: 0 });
});

test("a tap toggles; the thumb and the sprites follow; a drag sets the side it ends on", () => {
  widgetStage.run((scene) => {
    const s = makeSwitch();
    s.setAnchorPoint(0, 0);
    s.setPosition(100, 100);
    scene.addChild(s);
    const parts = s.getChildren();
    const thumbX = () => parts[parts.length - 1].getPositionX();
    assert.eq(thumbX(), 85, "on: the thumb at the right end");
    const values = [];
    s.addTargetWithActionForControlEvents({}, (c) => values.push(c.isOn()), VALUE_CHANGED);
    widgetStage.drag(150, 115);
    assert.eq([s.isOn(), thumbX(), values], [false, 15, [false]]);
    // The on sprite ends at the thumb, the off sprite starts there.
    assert.eq([parts[0].getPositionX(), parts[1].getPositionX()], [15 - 50, 15 + 50]);
    widgetStage.drag(150, 115);
    assert.eq(s.isOn(), true);
    widgetStage.drag(190, 115, [[170, 115], [120, 115], [110, 115]]);
    assert.eq([s.isOn(), s.hasMoved()], [false, true], "dragged to the left half");
    s.setEnabled(false);
    widgetStage.drag(150, 115);
    assert.eq(s.isOn(), false, "a disabled switch takes no touch");
  });
});
