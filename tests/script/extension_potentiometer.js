// cc.ControlPotentiometer: create and its messages, values within the
// limits, the angle and distance helpers, and a dial turned by a touch
// dragged around its centre through the engine's input road (clockwise up,
// a full turn the whole range), its radial progress timer following.

const VALUE_CHANGED = 256;
const E = "js_cocos2dx_extension_ControlPotentiometer_";

function dial(size) {
  const timer = cc.ProgressTimer.create(sizedSprite(size, size));
  const pot = new cc.ControlPotentiometer();
  assert.eq(pot.initWithTrackSprite_ProgressTimer_ThumbSprite(sizedSprite(size, size), timer, sizedSprite(10, 10)), true);
  return pot;
}

test("create, parts and messages", () => {
  const pot = cc.ControlPotentiometer.create("images/gray.png", "images/gray.png", "images/quad.png");
  assert.ok(pot instanceof cc.ControlPotentiometer && pot instanceof cc.Control);
  assert.ok(pot.getProgressTimer() instanceof cc.ProgressTimer);
  assert.ok(pot.getThumbSprite() instanceof cc.Sprite);
  assert.eq([pot.getValue(), pot.getMinimumValue(), pot.getMaximumValue()], [0, 0, 1]);
  assert.ok(cc.ControlPotentiometer.create("none.png", "none.png", 5) instanceof cc.ControlPotentiometer, "5 is the text '5'");
  assert.throws(() => cc.ControlPotentiometer.create("a", "b"), `${E}create : wrong number of arguments`);
  assert.throws(() => cc.ControlPotentiometer.create("a", "b", {}), `${E}create : Error processing arguments`);
  const empty = new cc.ControlPotentiometer();
  assert.eq([empty.getThumbSprite(), empty.getProgressTimer()], [null, null]);
  assert.eq(empty.initWithTrackSprite_ProgressTimer_ThumbSprite(null, null, null), true, "nulls give an empty dial");
  assert.throws(() => empty.initWithTrackSprite_ProgressTimer_ThumbSprite(null, 5, null),
    `${E}initWithTrackSprite_ProgressTimer_ThumbSprite : Error processing arguments`);
  assert.throws(() => empty.setProgressTimer({}), "Invalid Native Object");
  assert.throws(() => empty.setValue(NaN), `${E}setValue : Error processing arguments`);
  assert.throws(() => cc.ControlPotentiometer.prototype.getValue.call(new cc.Node()), `${E}getValue : Invalid Native Object`);
  const thumb = sizedSprite(4, 4);
  empty.setThumbSprite(thumb);
  assert.ok(empty.getThumbSprite() === thumb);
  empty.setPreviousLocation({ x: 3, y: 4 });
  assert.eq(empty.getPreviousLocation(), { x: 3, y: 4 });
});

test("values stay within the limits; the timer shows the share of the range", () => {
  const pot = dial(100);
  const events = [];
  pot.addTargetWithActionForControlEvents(null, (s, e) => events.push([e, s.getValue()]), VALUE_CHANGED);
  pot.setMaximumValue(10);
  pot.setValue(2.5);
  assert.eq(pot.getProgressTimer().getPercentage(), 25);
  assert.eq(pot.getThumbSprite().getRotation(), 90);
  pot.setValue(20);
  pot.setValue(20);
  assert.eq(pot.getValue(), 10);
  pot.setMinimumValue(12);
  assert.eq([pot.getMinimumValue(), pot.getMaximumValue(), pot.getValue()], [12, 13, 12]);
  assert.eq(events, [[VALUE_CHANGED, 2.5], [VALUE_CHANGED, 10], [VALUE_CHANGED, 12]]);
});

test("angle and distance helpers", () => {
  const pot = dial(10);
  const o = { x: 0, y: 0 };
  const angle = (a, b) => pot.angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(o, a, o, b);
  assert.near(angle({ x: 1, y: 0 }, { x: 0, y: 1 }), 90, 1e-4);   // +x is 90 degrees clockwise of +y
  assert.near(angle({ x: 0, y: 1 }, { x: 1, y: 0 }), -90, 1e-4);
  assert.near(angle({ x: 0, y: -1 }, { x: 0, y: 1 }), 180, 1e-4);
  assert.near(angle({ x: -1, y: 0 }, { x: 0, y: 1 }), -90, 1e-4);
  assert.near(pot.angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint({ x: 5, y: 5 }, { x: 6, y: 6 },
    { x: 1, y: 1 }, { x: 1, y: 2 }), 45, 1e-4);
  assert.throws(() => angle({ x: 1, y: 0 }, { x: 1 }),
    `${E}angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint : Error processing arguments`);
  assert.near(pot.distanceBetweenPointAndPoint({ x: 1, y: 1 }, { x: 4, y: 5 }), 5, 1e-5);
  // Turning by hand: a quarter turn clockwise is a quarter of the range.
  pot.setMaximumValue(100);
  pot.potentiometerBegan({ x: 5, y: 10 });
  pot.potentiometerMoved({ x: 10, y: 5 });
  assert.near(pot.getValue(), 25, 1e-3);
  pot.potentiometerMoved({ x: 5, y: 10 });
  assert.near(pot.getValue(), 0, 1e-3);
  pot.potentiometerEnded({ x: 5, y: 10 });
});

test("a touch dragged around the centre turns it", () => {
  widgetStage.run((scene) => {
    const pot = widgetStage.place(scene, dial(100), 100, 100);  // centre (150, 150)
    pot.setMaximumValue(100);
    const values = [];
    pot.addTargetWithActionForControlEvents({}, (s) => values.push(s.getValue()), VALUE_CHANGED);
    // From twelve o'clock clockwise round to nine o'clock: three quarters.
    widgetStage.drag(150, 190, [[178, 178], [190, 150], [178, 122], [150, 110], [122, 122], [110, 150]]);
    assert.near(pot.getValue(), 75, 1e-2);
    assert.near(pot.getProgressTimer().getPercentage(), 75, 1e-2);
    assert.eq(values.length, 6);
    // Counter-clockwise back by a quarter.
    widgetStage.drag(110, 150, [[122, 122], [150, 110]]);
    assert.near(pot.getValue(), 50, 1e-2);
    // Further clockwise than the maximum stops there.
    widgetStage.drag(150, 190, [[190, 150], [150, 110], [110, 150], [150, 190]]);
    assert.eq(pot.getValue(), 100);
    // Outside the circle (a corner of its box) or disabled: no touch taken.
    widgetStage.drag(103, 103, [[197, 103]]);
    pot.setEnabled(false);
    widgetStage.drag(150, 190, [[110, 150]]);
    assert.eq(pot.getValue(), 100);
    assert.eq(pot.isSelected(), false);
  });
});
