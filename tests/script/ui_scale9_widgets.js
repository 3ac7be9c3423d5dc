// Every widget with a scale-9 switch: switched on, it takes the size it is
// given (its content no longer adapts to its 4 x 4 image) and draws at that
// size; switched off, it adapts to the image again. Clones keep both.

const IMAGE = "images/quad.png";
const size = (width, height) => ({ width, height });

// The rectangle covered by the quads drawn, as [left, bottom, width, height].
function extent(quads) {
  const xs = [], ys = [];
  for (const q of quads) for (const corner of [q.bl, q.br, q.tl, q.tr]) { xs.push(corner[0]); ys.push(corner[1]); }
  const left = Math.min(...xs), bottom = Math.min(...ys);
  return [left, bottom, Math.max(...xs) - left, Math.max(...ys) - bottom];
}

const WIDGETS = [
  ["ImageView", () => ccui.ImageView.create(IMAGE)],
  ["LoadingBar", () => ccui.LoadingBar.create(IMAGE, 100)],
  // The ball sits half way along the bar, inside it.
  ["Slider", () => { const s = ccui.Slider.create(IMAGE, IMAGE); s.setPercent(50); return s; }],
  ["Button", () => ccui.Button.create(IMAGE)],
];

for (const [name, make] of WIDGETS) {
  test(`${name}: scale-9 on takes the size given and draws at it; off adapts to the image again`, () => {
    const widget = make();
    assert.eq([widget.getContentSize(), widget.isIgnoreContentAdaptWithSize()], [size(4, 4), true], "adapts at first");
    widget.setScale9Enabled(true);
    widget.setContentSize(300, 20);
    assert.eq([widget.getContentSize(), widget.isIgnoreContentAdaptWithSize()], [size(300, 20), false]);
    widget.setPosition(200, 100);
    assert.near(extent(drawnQuads(widget)), [50, 90, 300, 20], 1e-3, "drawn at the size given");
    widget.ignoreContentAdaptWithSize(true);  // refused while scale-9 is on
    assert.eq(widget.getContentSize(), size(300, 20));

    const copy = widget.clone();
    assert.eq([copy.isScale9Enabled(), copy.getContentSize()], [true, size(300, 20)], "the clone");
    for (const w of [widget, copy]) {
      w.setScale9Enabled(false);
      assert.eq([w.getContentSize(), w.isIgnoreContentAdaptWithSize()], [size(4, 4), true], "scale-9 off");
    }
  });
}

test("a widget told not to adapt while scale-9 is on keeps its size when scale-9 goes off", () => {
  for (const [name, make] of WIDGETS) {
    const widget = make();
    widget.setScale9Enabled(true);
    widget.setContentSize(30, 10);
    widget.ignoreContentAdaptWithSize(false);
    widget.setScale9Enabled(false);
    assert.eq([widget.getContentSize(), widget.isIgnoreContentAdaptWithSize()], [size(30, 10), false], name);
  }
});
