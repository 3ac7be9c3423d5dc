// cc.Layer, cc.LayerColor, cc.LayerGradient and cc.LayerMultiplex.

const win = cc.Director.getInstance().getWinSize();

test("registration: tables, declared counts, parents", () => {
  const rows = [
    [cc.Layer, "Layer", cc.Node, { create: 0 }, {}],
    [cc.LayerColor, "LayerColor", cc.Layer, { create: 0 },
      { changeWidthAndHeight: 2, getBlendFunc: 0, setBlendFunc: 1, changeWidth: 1, init: 1, changeHeight: 1 }],
    [cc.LayerGradient, "LayerGradient", cc.LayerColor, { create: 0 },
      { getStartColor: 0, isCompressedInterpolation: 0, getStartOpacity: 0, setVector: 1, setStartOpacity: 1,
        setCompressedInterpolation: 1, setEndOpacity: 1, getVector: 0, setEndColor: 1, initWithColor: 2,
        getEndColor: 0, getEndOpacity: 0, setStartColor: 1 }],
    [cc.LayerMultiplex, "LayerMultiplex", cc.Layer, {},
      { initWithArray: 1, switchToAndReleaseMe: 1, addLayer: 1, switchTo: 1 }],
  ];
  for (const [cls, name, parent, statics, methods] of rows) {
    assert.eq(cls.prototype._className, name);
    assert.ok(Object.getPrototypeOf(cls.prototype) === parent.prototype, name);
    assert.eq(typeof cls.extend, "function", name);
    for (const [k, n] of Object.entries(statics)) assert.eq(cls[k].length, n, `${name}.${k}`);
    for (const [k, n] of Object.entries(methods)) {
      assert.ok(Object.prototype.hasOwnProperty.call(cls.prototype, k), `${name}#${k}`);
      assert.eq(cls.prototype[k].length, n, `${name}#${k}`);
    }
    assert.ok(Object.prototype.hasOwnProperty.call(cls.prototype, "ctor"), name);
  }
  assert.ok(!Object.prototype.hasOwnProperty.call(cc.LayerGradient.prototype, "init"));
  assert.eq(Object.keys(cc.LayerMultiplex).filter((k) => typeof cc.LayerMultiplex[k] === "function" && k !== "extend"), []);
});

test("Layer.create fills the window; new makes an uninitialised layer", () => {
  const layer = cc.Layer.create();
  assert.ok(layer instanceof cc.Layer);
  assert.eq(layer.getContentSize(), win);
  assert.throws(() => cc.Layer.create(1), "js_cocos2dx_Layer_create : wrong number of arguments");
  const bare = new cc.Layer();
  assert.eq(bare.getContentSize(), { width: 0, height: 0 });
  assert.eq(bare.init(), true);
  assert.eq(bare.getContentSize(), win);
});

test("LayerColor.create: the three forms and their failures", () => {
  const plain = cc.LayerColor.create();
  assert.eq([plain.getContentSize(), plain.getColor(), plain.getOpacity()], [win, { r: 0, g: 0, b: 0 }, 0]);
  const coloured = cc.LayerColor.create({ r: 10, g: 20, b: 30, a: 40 });
  assert.eq([coloured.getContentSize(), coloured.getColor(), coloured.getOpacity()], [win, { r: 10, g: 20, b: 30 }, 40]);
  const sized = cc.LayerColor.create({ r: 1, g: 2, b: 3, a: 4 }, 100, 50.5);
  assert.eq(sized.getContentSize(), { width: 100, height: 50.5 });
  assert.ok(sized instanceof cc.LayerColor);
  for (const args of [[{ r: 1, g: 2, b: 3, a: 4 }, 1], [{ r: 1, g: 2, b: 3, a: 4 }, NaN, 5], [1, 2, 3, 4]])
    assert.throws(() => cc.LayerColor.create(...args), "js_cocos2dx_LayerColor_create : wrong number of arguments");
});

test("LayerColor: init, size changes, colour and opacity, blend function", () => {
  const layer = new cc.LayerColor();
  assert.eq(layer.init({ r: 255, g: 0, b: 0, a: 128 }, 30, 40), true);
  assert.eq([layer.getColor(), layer.getOpacity(), layer.getContentSize()], [{ r: 255, g: 0, b: 0 }, 128, { width: 30, height: 40 }]);
  assert.eq(layer.init({ r: 0, g: 0, b: 255, a: 255 }), true);
  assert.eq(layer.getContentSize(), win);
  layer.changeWidth(12);
  layer.changeHeight(7);
  assert.eq(layer.getContentSize(), { width: 12, height: 7 });
  layer.changeWidthAndHeight(3, 4);
  assert.eq(layer.getContentSize(), { width: 3, height: 4 });
  assert.eq(layer.getBlendFunc(), { src: 0x0302, dst: 0x0303 });
  layer.setBlendFunc({ src: 1, dst: 0 });
  assert.eq(layer.getBlendFunc(), { src: 1, dst: 0 });
  layer.setOpacity(300);
  assert.eq(layer.getOpacity(), 44);
  assert.throws(() => layer.init({ r: 0, g: 0, b: 0, a: 0 }, 1), "js_cocos2dx_LayerColor_initWithColor : wrong number of arguments");
  assert.throws(() => cc.LayerColor.prototype.init.call(new cc.Node(), { r: 0, g: 0, b: 0, a: 0 }),
                "js_cocos2dx_LayerColor_initWithColor : Invalid Native Object");
  assert.throws(() => layer.changeWidth(), "js_cocos2dx_LayerColor_changeWidth : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => layer.changeWidth("x"), "js_cocos2dx_LayerColor_changeWidth : Error processing arguments");
});

test("LayerGradient: forms, colours, opacities, vector and interpolation", () => {
  const g = cc.LayerGradient.create({ r: 255, g: 0, b: 0, a: 200 }, { r: 0, g: 0, b: 255, a: 100 });
  assert.eq([g.getStartColor(), g.getEndColor(), g.getStartOpacity(), g.getEndOpacity()],
            [{ r: 255, g: 0, b: 0 }, { r: 0, g: 0, b: 255 }, 200, 100]);
  assert.eq([g.getVector(), g.isCompressedInterpolation(), g.getContentSize()], [{ x: 0, y: -1 }, true, win]);
  const h = cc.LayerGradient.create({ r: 1, g: 2, b: 3, a: 4 }, { r: 5, g: 6, b: 7, a: 8 }, { x: 1, y: 0 });
  assert.eq(h.getVector(), { x: 1, y: 0 });
  assert.ok(cc.LayerGradient.create() instanceof cc.LayerGradient);
  assert.throws(() => cc.LayerGradient.create({ r: 1, g: 2, b: 3, a: 4 }), "js_cocos2dx_LayerGradient_create : wrong number of arguments");
  for (const [value, stored] of [[256, 0], [255, 255], [300, 44], [0, 0]]) {
    g.setStartOpacity(value);
    g.setEndOpacity(value);
    assert.eq([g.getStartOpacity(), g.getEndOpacity()], [stored, stored], `opacity ${value}`);
  }
  g.setStartColor({ r: 9, g: 8, b: 7 });
  g.setEndColor({ r: 1, g: 2, b: 3 });
  assert.eq([g.getStartColor(), g.getColor(), g.getEndColor()], [{ r: 9, g: 8, b: 7 }, { r: 9, g: 8, b: 7 }, { r: 1, g: 2, b: 3 }]);
  g.setVector({ x: 0.5, y: 0.25 });
  assert.eq(g.getVector(), { x: 0.5, y: 0.25 });
  g.setCompressedInterpolation(false);
  assert.eq(g.isCompressedInterpolation(), false);
  // init of a gradient is the colour layer's initWithColor.
  assert.eq(g.init({ r: 4, g: 5, b: 6, a: 7 }, 10, 20), true);
  assert.eq([g.getStartColor(), g.getContentSize()], [{ r: 4, g: 5, b: 6 }, { width: 10, height: 20 }]);
  const fresh = new cc.LayerGradient();
  assert.eq(fresh.initWithColor({ r: 0, g: 255, b: 0, a: 255 }, { r: 0, g: 0, b: 0, a: 0 }, { x: -1, y: 1 }), true);
  assert.eq([fresh.getVector(), fresh.getEndOpacity()], [{ x: -1, y: 1 }, 0]);
  assert.throws(() => fresh.initWithColor({ r: 0, g: 0, b: 0, a: 0 }), "js_cocos2dx_LayerGradient_initWithColor : wrong number of arguments");
});

test("LayerMultiplex: initWithArray, switching, releasing the shown layer", () => {
  const a = cc.LayerColor.create({ r: 1, g: 0, b: 0, a: 255 }), b = cc.Layer.create(), c = cc.Layer.create();
  const m = new cc.LayerMultiplex();
  assert.eq(m.initWithArray([a, b]), true);
  assert.eq(m.getChildren(), [a]);
  m.addLayer(c);
  m.switchTo(2);
  assert.eq(m.getChildren(), [c]);
  assert.eq(a.getParent(), null);
  m.switchTo(0);
  assert.eq(m.getChildren(), [a]);
  m.switchTo(7);  // out of range: nothing changes
  assert.eq(m.getChildren(), [a]);
  // switchToAndReleaseMe leaves an empty place where the shown layer was.
  m.switchToAndReleaseMe(1);
  assert.eq(m.getChildren(), [b]);
  m.switchTo(0);
  assert.eq(m.getChildren(), [b]);
  m.addLayer(null);
  assert.throws(() => m.initWithArray(a), "js_cocos2dx_LayerMultiplex_initWithArray : Error processing arguments");
  assert.throws(() => m.addLayer({}), "Invalid Native Object");
  assert.throws(() => m.addLayer(5), "js_cocos2dx_LayerMultiplex_addLayer : Error processing arguments");
  assert.throws(() => m.switchTo(1, 2), "js_cocos2dx_LayerMultiplex_switchTo : wrong number of arguments: 2, was expecting 1");
});

test("LayerMultiplex holds its layers: a released layer is freed with its last reference", () => {
  const settle = () => { harness.gc(); harness.step(); };
  let m = new cc.LayerMultiplex();
  m.initWithArray([cc.Layer.create(), cc.Layer.create()]);
  settle();
  const before = harness.liveRefs();
  m.switchTo(1);
  settle();
  assert.eq(harness.liveRefs(), before, "switchTo keeps every layer");
  m.switchToAndReleaseMe(0);
  settle();
  assert.eq(harness.liveRefs(), before - 1, "the layer shown before is gone");
  m = null;
});

test("extended layers run their ctor and keep the native methods", () => {
  const Tinted = cc.LayerColor.extend({
    ctor() {
      this._super();
      this.init({ r: 1, g: 2, b: 3, a: 4 }, 5, 6);
    },
  });
  const t = new Tinted();
  assert.ok(t instanceof cc.LayerColor);
  assert.eq([t.getColor(), t.getContentSize()], [{ r: 1, g: 2, b: 3 }, { width: 5, height: 6 }]);
});

test("colour layers draw one quad over their size in their colours, opacity and blend function", () => {
  const plain = cc.LayerColor.create({ r: 255, g: 0, b: 0, a: 255 }, 40, 30);
  plain.setPosition(10, 20);
  plain.setOpacity(128);
  plain.setBlendFunc({ src: 1, dst: 1 });
  // Start colour at the top, end colour at the bottom (the vector points down).
  const down = cc.LayerGradient.create({ r: 255, g: 0, b: 0, a: 255 }, { r: 0, g: 0, b: 255, a: 51 });
  down.changeWidthAndHeight(100, 50);
  // Along +x: start on the left, end on the right.
  const across = cc.LayerGradient.create({ r: 0, g: 255, b: 0, a: 255 }, { r: 0, g: 0, b: 0, a: 255 }, { x: 1, y: 0 });
  across.changeWidthAndHeight(20, 20);
  const hidden = cc.LayerColor.create({ r: 1, g: 2, b: 3, a: 4 }, 5, 5);
  hidden.setVisible(false);
  const quads = drawnQuads(plain, down, across, hidden);
  assert.eq(quads.length, 3);
  assert.eq([quads[0].bl, quads[0].tr], [[10, 20], [50, 50]]);
  assert.eq(quads[0].colors, [[255, 0, 0, 128], [255, 0, 0, 128], [255, 0, 0, 128], [255, 0, 0, 128]]);
  // tl, bl, tr, br
  assert.eq([quads[1].bl, quads[1].tr], [[0, 0], [100, 50]]);
  assert.eq(quads[1].colors, [[255, 0, 0, 255], [0, 0, 255, 51], [255, 0, 0, 255], [0, 0, 255, 51]]);
  assert.eq(quads[2].colors, [[0, 255, 0, 255], [0, 255, 0, 255], [0, 0, 0, 255], [0, 0, 0, 255]]);
  const batches = renderProbe.batches();
  assert.eq(batches.map((b) => [b.count, b.src, b.dst]), [[1, 1, 1], [2, 0x0302, 0x0303]]);
  assert.ok(batches[0].texture === batches[1].texture, "one white texture for every layer");
  assert.eq(renderProbe.pixel(batches[0].texture, 1, 1), [255, 255, 255, 255]);
});
