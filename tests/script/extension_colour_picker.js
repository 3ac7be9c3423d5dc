// The colour pickers: create and their messages, the hue ring and the
// saturation / brightness square set by touches through the engine's input
// road, the picker's handlers (HSV to RGB) and setColor moving both parts.

const VALUE_CHANGED = 256;
const E = "js_cocos2dx_extension_";
const rgb = (c) => [c.r, c.g, c.b];

test("hue picker: create, hue and percentage, messages", () => {
  const parent = new cc.Node();
  const hue = cc.ControlHuePicker.create(parent, { x: 5, y: 6 });
  assert.ok(hue instanceof cc.ControlHuePicker && hue instanceof cc.Control);
  assert.ok(hue.getParent() === parent, "joins its target");
  assert.eq([hue.getStartPos(), hue.getHue(), hue.getHuePercentage()], [{ x: 5, y: 6 }, 0, 0]);
  assert.ok(hue.getBackground() instanceof cc.Sprite && hue.getSlider() instanceof cc.Sprite);
  hue.setHue("120");
  assert.eq([hue.getHue(), hue.getHuePercentage()], [120, 120 / 360].map(Math.fround));
  hue.setHuePercentage(0.25);
  assert.eq(hue.getHue(), 90);
  assert.ok(cc.ControlHuePicker.create(null, { x: 0, y: 0 }).getParent() === null, "a null target adds it nowhere");
  assert.throws(() => hue.setHue(undefined), `${E}ControlHuePicker_setHue : Error processing arguments`);
  assert.throws(() => cc.ControlHuePicker.create(parent, { x: 0 }), `${E}ControlHuePicker_create : Error processing arguments`);
  assert.throws(() => cc.ControlHuePicker.create(5, { x: 0, y: 0 }), `${E}ControlHuePicker_create : Error processing arguments`);
  assert.throws(() => cc.ControlHuePicker.create({}, { x: 0, y: 0 }), "Invalid Native Object");
  assert.throws(() => cc.ControlHuePicker.create(parent), `${E}ControlHuePicker_create : wrong number of arguments`);
  assert.eq([cc.ControlHuePicker.extend, cc.ControlHuePicker.prototype.hasOwnProperty("ctor")], [undefined, false]);
  const made = new cc.ControlHuePicker();
  assert.eq(made.initWithTargetAndPos(null, { x: 1, y: 2 }), true);
  assert.eq(made.getStartPos(), { x: 1, y: 2 });
});

test("saturation / brightness picker: create and messages", () => {
  const sb = cc.ControlSaturationBrightnessPicker.create(null, { x: 0, y: 0 });
  assert.ok(sb instanceof cc.ControlSaturationBrightnessPicker);
  for (const part of [sb.getBackground(), sb.getOverlay(), sb.getShadow(), sb.getSlider()]) assert.ok(part instanceof cc.Sprite);
  assert.eq([sb.getSaturation(), sb.getBrightness()], [0, 1]);
  assert.throws(() => cc.ControlSaturationBrightnessPicker.create(null),
    `${E}ControlSaturationBrightnessPicker_create : wrong number of arguments`);
  assert.throws(() => cc.ControlSaturationBrightnessPicker.create("x", { x: 0, y: 0 }),
    `${E}ControlSaturationBrightnessPicker_create : Error processing arguments`);
});

test("colour picker: parts, names, handlers and setColor", () => {
  const picker = cc.ControlColourPicker.create();
  assert.ok(picker instanceof cc.ControlColourPicker);
  assert.throws(() => cc.ControlColourPicker.create(1), `${E}ControlColourPicker_create : wrong number of arguments`);
  assert.ok(typeof cc.ControlColourPicker.extend === "function");
  assert.ok(typeof cc.ControlColourPicker.prototype.getcolourPicker === "function");
  assert.eq(cc.ControlColourPicker.prototype.getColourPicker, undefined);
  const hue = picker.getHuePicker(), sb = picker.getcolourPicker();
  assert.ok(hue instanceof cc.ControlHuePicker && sb instanceof cc.ControlSaturationBrightnessPicker);
  assert.ok(picker.getHuePicker() === hue, "the same script object each time");
  assert.ok(picker.getBackground() instanceof cc.Sprite);

  const events = [];
  picker.addTargetWithActionForControlEvents(null, (s, e) => events.push(rgb(s.getColor())), VALUE_CHANGED);
  picker.setColor({ r: 0, g: 0, b: 255 });
  assert.eq([hue.getHue(), sb.getSaturation(), sb.getBrightness()], [240, 1, 1]);
  assert.eq(rgb(sb.getBackground().getColor()), [0, 0, 255]);
  assert.eq(events, [], "setColor sends nothing");

  hue.setHue(120);
  picker.hueSliderValueChanged(hue, VALUE_CHANGED);
  assert.eq(rgb(picker.getColor()), [0, 255, 0]);
  assert.eq(events.length, 1);
  picker.hueSliderValueChanged(null, VALUE_CHANGED);
  picker.hueSliderValueChanged(sb, VALUE_CHANGED);
  picker.colourSliderValueChanged(hue, VALUE_CHANGED);
  assert.eq(events.length, 1, "a null or mismatched sender changes nothing");
  assert.throws(() => picker.hueSliderValueChanged({}, 1), "Invalid Native Object");
  assert.throws(() => picker.hueSliderValueChanged("s", 1), `${E}ControlColourPicker_hueSliderValueChanged : Error processing arguments`);

  const other = cc.ControlHuePicker.create(null, { x: 0, y: 0 });
  picker.setHuePicker(other);
  assert.ok(picker.getHuePicker() === other);
  picker.setcolourPicker(null);
  assert.eq(picker.getcolourPicker(), null);
  picker.setColor({ r: 255, g: 0, b: 0 });
  assert.eq(other.getHue(), 0);
  const plain = new cc.ControlColourPicker();
  assert.eq([plain.getHuePicker(), plain.getcolourPicker()], [null, null]);
});

test("touches on the ring and the square set the colour", () => {
  widgetStage.run((scene) => {
    const picker = cc.ControlColourPicker.create();
    widgetStage.place(scene, picker, 100, 100);  // 120 x 120: ring centre (160, 160), square 128 ... 192
    const colours = [], hues = [];
    picker.addTargetWithActionForControlEvents(null, (s) => colours.push(rgb(s.getColor())), VALUE_CHANGED);
    picker.getHuePicker().addTargetWithActionForControlEvents(null, (s) => hues.push(s.getHue()), VALUE_CHANGED);
    // The square: right edge, top = saturation 1, brightness 1.
    widgetStage.drag(160, 160, [[192, 192]]);
    const sb = picker.getcolourPicker();
    assert.eq([sb.getSaturation(), sb.getBrightness()], [1, 1]);
    assert.eq(rgb(picker.getColor()), [255, 0, 0], "hue 0 at full saturation and brightness");
    // The ring: straight up is hue 90, left 180 (counter-clockwise from the right).
    widgetStage.drag(160, 213);
    assert.near(picker.getHuePicker().getHue(), 90, 1e-3);
    assert.eq(rgb(picker.getColor()), [128, 255, 0]);
    widgetStage.drag(107, 160);
    assert.near(picker.getHuePicker().getHue(), 180, 1e-3);
    assert.eq(rgb(picker.getColor()), [0, 255, 255]);
    assert.eq(hues.length, 2);
    // The square's bottom left: black.
    widgetStage.drag(128, 128);
    assert.eq(rgb(picker.getColor()), [0, 0, 0]);
    assert.eq(colours.length, 5);
    // Outside the ring's circle (a corner of its box): nothing.
    widgetStage.drag(102, 102);
    assert.eq(colours.length, 5);
  });
});
