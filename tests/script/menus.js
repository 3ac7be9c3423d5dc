// cc.Menu and the menu items: tables, callbacks and their relays, alignment,
// touch handling through the event dispatcher, toggles, sprite and image
// items with their three states.

const director = cc.Director.getInstance();
if (!director.getRunningScene()) {
  director.runWithScene(new cc.Scene());
  harness.step();
}
const win = director.getWinSize();
// View coordinates (origin top left) of a point in the menu's space (the
// menu sits at the window's centre with its origin there).
const view = (x, y) => [win.width / 2 + x, win.height / 2 - y];

function box(w, h) {
  const n = new cc.Node();
  n.setContentSize(w, h);
  return n;
}

function spriteItem(cb, w = 40, h = 20) {
  const item = new cc.MenuItemSprite();
  item.initWithNormalSprite(box(w, h), box(w, h), box(w, h), cb);
  return item;
}

function menuOf(items) {
  const menu = new cc.Menu();
  menu.initWithArray(items);
  return menu;
}

const onStage = onTouchStage;  // a fresh running scene, then leaves it

test("registration: tables and declared counts", () => {
  const rows = [
    [cc.Menu, cc.Layer, { initWithArray: 1, setEnabled: 1, alignItemsVertically: 0, isEnabled: 0,
                          alignItemsHorizontallyWithPadding: 1, alignItemsVerticallyWithPadding: 1, alignItemsHorizontally: 0 }],
    [cc.MenuItem, cc.Node, { setEnabled: 1, activate: 0, initWithCallback: 1, isEnabled: 0, selected: 0, isSelected: 0,
                             setCallback: 2, unselected: 0, rect: 0 }],
    [cc.MenuItemLabel, cc.MenuItem, { setLabel: 1, getString: 0, getDisabledColor: 0, setString: 1, initWithLabel: 2,
                                      setDisabledColor: 1, getLabel: 0 }],
    [cc.MenuItemAtlasFont, cc.MenuItemLabel, { initWithString: 6 }],
    [cc.MenuItemFont, cc.MenuItemLabel, { setFontName: 1, getFontSize: 0, setFontSize: 1, initWithString: 2, getFontName: 0 }],
    [cc.MenuItemSprite, cc.MenuItem, { setEnabled: 1, selected: 0, setNormalImage: 1, setDisabledImage: 1, initWithNormalSprite: 4,
                                       setSelectedImage: 1, getDisabledImage: 0, getSelectedImage: 0, getNormalImage: 0, unselected: 0 }],
    [cc.MenuItemImage, cc.MenuItemSprite, { setDisabledSpriteFrame: 1, setSelectedSpriteFrame: 1, setNormalSpriteFrame: 1, init: 0,
                                            initWithNormalImage: 4 }],
    [cc.MenuItemToggle, cc.MenuItem, { setSubItems: 1, initWithItem: 1, getSelectedIndex: 0, addSubItem: 1, getSelectedItem: 0,
                                       setSelectedIndex: 1 }],
  ];
  for (const [cls, parent, table] of rows) {
    const name = cls.prototype._className;
    assert.ok(Object.getPrototypeOf(cls.prototype) === parent.prototype, name);
    assert.eq(typeof cls.extend, "function", name);
    for (const [k, n] of Object.entries(table)) assert.eq(cls.prototype[k].length, n, `${name}#${k}`);
  }
  for (const k of ["setFontName", "getFontSize", "getFontName", "setFontSize"]) assert.eq(typeof cc.MenuItemFont[k], "function", k);
});

test("callbacks: called once with the item as this and as argument; undefined clears", () => {
  const item = new cc.MenuItem();
  const calls = [];
  assert.eq(item.initWithCallback(function (sender) { calls.push([this, sender]); }), true);
  item.activate();
  assert.eq(calls.length, 1);
  assert.ok(calls[0][0] === item && calls[0][1] === item);
  assert.eq(item.setCallback(undefined), undefined);
  item.activate();
  assert.eq(calls.length, 1);
  item.setCallback((sender) => calls.push(sender));
  item.setEnabled(false);
  item.activate();
  assert.eq([calls.length, item.isEnabled()], [1, false]);
  item.setEnabled(true);
  item.activate();
  assert.eq(calls.length, 2);
  assert.throws(() => item.setCallback(() => {}, item), "js_cocos2dx_MenuItem_setCallback : wrong number of arguments: 2, was expecting 1");
  assert.throws(() => cc.MenuItem.prototype.setCallback.call({}, null), "js_cocos2dx_MenuItem_setCallback : Invalid Native Object");
  // A throwing callback is reported; the item goes on.
  item.setCallback(() => { throw new Error("boom"); });
  assert.eq(harness.call(() => item.activate()).status, "ok");
  assert.ok(/boom/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
});

test("a kept callback survives collection and goes with its item", () => {
  let count = 0;
  let item = new cc.MenuItem();
  item.initWithCallback(() => count++);
  const menu = menuOf([item]);
  item = null;
  harness.gc();
  menu.getChildren()[0].activate();
  assert.eq(count, 1);
});

test("selection state, enabled state and rect", () => {
  const item = spriteItem(null);
  assert.eq([item.isSelected(), item.isEnabled()], [false, true]);
  item.selected();
  assert.eq(item.isSelected(), true);
  item.unselected();
  item.setPosition(100, 50);
  assert.eq(item.rect(), { x: 80, y: 40, width: 40, height: 20 });
  const bare = new cc.MenuItem();
  assert.eq(bare.isEnabled(), false, "not initialised yet");
});

test("Menu alignment: vertical and horizontal with padding, rows and columns", () => {
  const items = [spriteItem(null, 40, 20), spriteItem(null, 60, 30), spriteItem(null, 20, 10)];
  const menu = menuOf(items);
  assert.eq([menu.getContentSize(), menu.getPosition(), menu.isEnabled()], [win, { x: win.width / 2, y: win.height / 2 }, true]);
  menu.alignItemsVertically();  // 20 + 30 + 10 + 2 * 5 = 70
  assert.eq(items.map((i) => i.getPosition()), [{ x: 0, y: 25 }, { x: 0, y: -5 }, { x: 0, y: -30 }]);
  menu.alignItemsVerticallyWithPadding(10);
  assert.eq(items.map((i) => i.getPositionY()), [30, -5, -35]);
  menu.alignItemsHorizontally();  // 40 + 60 + 20 + 2 * 5 = 130
  assert.eq(items.map((i) => i.getPosition()), [{ x: -45, y: 0 }, { x: 10, y: 0 }, { x: 55, y: 0 }]);
  menu.alignItemsHorizontallyWithPadding(0);
  assert.eq(items.map((i) => i.getPositionX()), [-40, 10, 50]);
  // Columns: two rows, of 2 and 1 items; rows: two columns of 1 and 2.
  menu.alignItemsInColumns(2, 1);
  const w = win.width;
  assert.near(items.map((i) => i.getPositionX()), [w / 3 - w / 2, 2 * w / 3 - w / 2, w / 2 - w / 2], 1e-3);
  menu.alignItemsInRows(1, 2);
  assert.ok(items[0].getPositionX() < items[1].getPositionX());
  assert.eq(items[1].getPositionX(), items[2].getPositionX());
  const before = items.map((i) => i.getPosition());
  menu.alignItemsInColumns(5);  // does not add up: nothing moves
  assert.eq(items.map((i) => i.getPosition()), before);
  menu.setEnabled(false);
  assert.eq(menu.isEnabled(), false);
  assert.throws(() => menu.initWithArray(items[0]), "js_cocos2dx_Menu_initWithArray : Error processing arguments");
  assert.throws(() => menu.alignItemsVerticallyWithPadding(), "js_cocos2dx_Menu_alignItemsVerticallyWithPadding : wrong number of arguments: 0, was expecting 1");
});

test("touch handling: the item under the touch is selected, then activated once", () => {
  onStage((scene) => {
    const log = [];
    const a = spriteItem((s) => log.push(["a", s === a]));
    const b = spriteItem((s) => log.push(["b", s === b]));
    const menu = menuOf([a, b]);
    menu.alignItemsHorizontallyWithPadding(0);  // a: x -40..0, b: 0..40, y -10..10
    scene.addChild(menu);
    harness.step();
    engineInput.touchesBegin([[1, ...view(-20, 0)]]);
    assert.eq([a.isSelected(), b.isSelected()], [true, false]);
    assert.eq(a.getNormalImage().isVisible(), false, "the selected image shows");
    assert.eq(a.getSelectedImage().isVisible(), true);
    engineInput.touchesMove([[1, ...view(20, 0)]]);
    assert.eq([a.isSelected(), b.isSelected()], [false, true]);
    engineInput.touchesMove([[1, ...view(20, 100)]]);
    assert.eq([a.isSelected(), b.isSelected()], [false, false]);
    engineInput.touchesMove([[1, ...view(-5, 5)]]);
    engineInput.touchesEnd([[1, ...view(-5, 5)]]);
    assert.eq(log, [["a", true]]);
    assert.eq([a.isSelected(), a.getNormalImage().isVisible()], [false, true]);
    // A touch off every item is not claimed; a cancelled touch activates nothing.
    engineInput.touchesBegin([[2, ...view(0, 200)]]);
    engineInput.touchesEnd([[2, ...view(0, 200)]]);
    engineInput.touchesBegin([[3, ...view(20, 0)]]);
    engineInput.touchesCancel([[3, ...view(20, 0)]]);
    assert.eq([log.length, b.isSelected()], [1, false]);
    // Disabled items, a disabled menu and a hidden parent take no touches.
    b.setEnabled(false);
    engineInput.touchesBegin([[4, ...view(20, 0)]]);
    engineInput.touchesEnd([[4, ...view(20, 0)]]);
    b.setEnabled(true);
    menu.setEnabled(false);
    engineInput.touchesBegin([[5, ...view(20, 0)]]);
    engineInput.touchesEnd([[5, ...view(20, 0)]]);
    menu.setEnabled(true);
    scene.setVisible(false);
    engineInput.touchesBegin([[6, ...view(20, 0)]]);
    engineInput.touchesEnd([[6, ...view(20, 0)]]);
    scene.setVisible(true);
    assert.eq(log.length, 1);
    engineInput.touchesBegin([[7, ...view(20, 0)]]);
    engineInput.touchesEnd([[7, ...view(20, 0)]]);
    assert.eq(log, [["a", true], ["b", true]]);
  });
});

test("a callback that removes its menu during the touch is safe", () => {
  onStage((scene) => {
    let menu = null;
    const item = spriteItem(() => { menu.removeFromParent(); menu = null; });
    menu = menuOf([item]);
    scene.addChild(menu);
    harness.step();
    engineInput.touchesBegin([[1, ...view(0, 0)]]);
    engineInput.touchesEnd([[1, ...view(0, 0)]]);
    harness.gc();
    harness.step();
    assert.eq(menu, null);
  });
});

test("MenuItemLabel: label, text, disabled colour, scale while selected", () => {
  const label = cc.Label.createWithBMFont("fonts/tiny.fnt", "AB");
  const item = new cc.MenuItemLabel();
  assert.eq(item.initWithLabel(label, null), true);
  assert.ok(item.getLabel() === label);
  assert.eq([item.getString(), item.getContentSize()], ["AB", { width: 22, height: 20 }]);
  item.setString("ABC");
  assert.eq([item.getString(), item.getContentSize().width], ["ABC", 34]);
  assert.eq(item.getDisabledColor(), { r: 126, g: 126, b: 126 });
  item.setDisabledColor({ r: 1, g: 2, b: 3 });
  item.setEnabled(false);
  assert.eq(label.getColor(), { r: 1, g: 2, b: 3 });
  item.setEnabled(true);
  assert.eq(label.getColor(), { r: 255, g: 255, b: 255 });
  item.selected();
  assert.near(item.getScale(), 1.2, 1e-6);
  item.unselected();
  assert.eq(item.getScale(), 1);
  item.setLabel(null);
  assert.eq([item.getLabel(), item.getString()], [null, ""]);
  assert.throws(() => item.initWithLabel(5, null), "js_cocos2dx_MenuItemLabel_initWithLabel : Error processing arguments");
  assert.throws(() => item.initWithLabel({}, null), "Invalid Native Object");
  assert.throws(() => item.setDisabledColor(5), "js_cocos2dx_MenuItemLabel_setDisabledColor : Error processing arguments");
});

test("MenuItemAtlasFont: the start character is its low 8 bits", () => {
  const item = new cc.MenuItemAtlasFont();
  assert.eq(item.initWithString("12", "fonts/digits.png", 16, 24, 48, null), true);
  assert.eq([item.getContentSize(), item.getString()], [{ width: 32, height: 24 }, "12"]);
  const other = new cc.MenuItemAtlasFont();
  assert.eq(other.initWithString("1", "fonts/digits.png", 16, 24, 304, null), true);
  assert.eq(other.initWithString("1", "fonts/missing.png", 16, 24, 48, null), false);
  for (const n of [5, 7])
    assert.throws(() => item.initWithString(...Array(n).fill(1)),
                  `js_cocos2dx_MenuItemAtlasFont_initWithString : wrong number of arguments: ${n}, was expecting 6`);
});

test("MenuItemFont: the class-wide font against the item's own", () => {
  const savedSize = cc.MenuItemFont.getFontSize(), savedName = cc.MenuItemFont.getFontName();
  assert.eq([savedSize, savedName], [32, "Marker Felt"]);
  cc.MenuItemFont.setFontSize(20);
  cc.MenuItemFont.setFontName("DejaVu Sans Mono");
  const item = new cc.MenuItemFont();
  assert.eq(item.initWithString("Play", null), true);
  assert.eq([item.getFontSize(), item.getFontName(), item.getString()], [20, "DejaVu Sans Mono", "Play"]);
  const width20 = item.getContentSize().width;
  item.setFontSize(40);
  assert.eq([item.getFontSize(), cc.MenuItemFont.getFontSize()], [40, 20]);
  assert.ok(item.getContentSize().width > 1.8 * width20);
  item.setFontName("DejaVu Sans");
  assert.eq([item.getFontName(), cc.MenuItemFont.getFontName()], ["DejaVu Sans", "DejaVu Sans Mono"]);
  assert.throws(() => item.setFontSize(), "js_cocos2dx_MenuItemFont_setFontSizeObj : wrong number of arguments: 0, was expecting 1");
  assert.throws(() => item.setFontSize("x"), "js_cocos2dx_MenuItemFont_setFontSizeObj : Error processing arguments");
  assert.throws(() => cc.MenuItemFont.setFontSize(), "js_cocos2dx_MenuItemFont_setFontSize : wrong number of arguments");
  assert.throws(() => cc.MenuItemFont.setFontSize("x"), "js_cocos2dx_MenuItemFont_setFontSize : Error processing arguments");
  cc.MenuItemFont.setFontSize(savedSize);
  cc.MenuItemFont.setFontName(savedName);
});

test("MenuItemSprite: three images and their visibility", () => {
  const [n, s, d] = [box(40, 20), box(40, 20), box(40, 20)];
  const item = new cc.MenuItemSprite();
  item.initWithNormalSprite(n, s, d, null);
  assert.ok(item.getNormalImage() === n && item.getSelectedImage() === s && item.getDisabledImage() === d);
  const shown = () => [n.isVisible(), s.isVisible(), d.isVisible()];
  assert.eq(shown(), [true, false, false]);
  item.selected();
  assert.eq(shown(), [false, true, false]);
  item.unselected();
  item.setEnabled(false);
  assert.eq(shown(), [false, false, true]);
  item.setEnabled(true);
  assert.eq(shown(), [true, false, false]);
  const bigger = box(50, 60);
  item.setNormalImage(bigger);
  assert.eq([item.getContentSize(), n.getParent()], [{ width: 50, height: 60 }, null]);
  item.setDisabledImage(null);
  item.setEnabled(false);
  assert.eq([bigger.isVisible(), item.getDisabledImage()], [true, null]);
  assert.throws(() => item.setNormalImage({}), "Invalid Native Object");
});

test("MenuItemImage: images from files, sprite frames, init", () => {
  const item = new cc.MenuItemImage();
  assert.eq(item.initWithNormalImage("fonts/menu_normal.png", "fonts/menu_selected.png", "fonts/menu_disabled.png", null), true);
  assert.eq(item.getContentSize(), { width: 40, height: 20 });
  assert.ok(item.getNormalImage() instanceof cc.Sprite);
  item.selected();
  assert.eq([item.getNormalImage().isVisible(), item.getSelectedImage().isVisible()], [false, true]);
  item.unselected();
  item.setNormalSpriteFrame(new cc.SpriteFrame());
  assert.ok(item.getNormalImage() instanceof cc.Sprite);
  item.setDisabledSpriteFrame(null);
  assert.eq(item.getDisabledImage(), null);
  const plain = new cc.MenuItemImage();
  assert.eq(plain.init(), true);
  assert.eq([plain.getNormalImage(), plain.isEnabled()], [null, true]);
  const missing = harness.call(() => plain.initWithNormalImage("fonts/nothing.png", "", "", null));
  assert.eq(missing.value, true);
  assert.ok(missing.logs.some((l) => l.includes("fonts/nothing.png")));
});

test("MenuItemImage draws its images: the files' textures, a frame's rectangle and rotation, the state's image", () => {
  const item = new cc.MenuItemImage();
  item.initWithNormalImage("fonts/menu_normal.png", "fonts/menu_selected.png", "fonts/menu_disabled.png", null);
  const images = [item.getNormalImage(), item.getSelectedImage(), item.getDisabledImage()];
  assert.eq(images.map((i) => i.getTexture() && i.getTexture().getPixelsWide()), [40, 40, 40]);
  const textures = images.map((i) => i.getTexture());
  const drawn = () => renderProbe.batches().map((b) => textures.indexOf(b.texture));
  const menu = menuOf([item]);
  for (const [state, expected] of [[() => {}, 0], [() => item.selected(), 1], [() => item.unselected(), 0],
                                   [() => item.setEnabled(false), 2]]) {
    state();
    const quads = drawnQuads(menu);
    assert.eq([quads.length, drawn()], [1, [expected]]);
    assert.eq([quads[0].tr[0] - quads[0].bl[0], quads[0].tr[1] - quads[0].bl[1]], [40, 20]);
  }
  // Frames: their texture region, turned when rotated.
  const texture = cc.Director.getInstance().getTextureCache().addImage("images/quad.png");
  const [w, h] = [texture.getPixelsWide(), texture.getPixelsHigh()];
  const framed = new cc.MenuItemImage();
  framed.init();
  framed.setNormalSpriteFrame(cc.SpriteFrame.createWithTexture(texture, { x: 1, y: 0, width: 2, height: 1 }));
  framed.setSelectedSpriteFrame(cc.SpriteFrame.createWithTexture(texture, { x: 0, y: 0, width: 2, height: 1 }, true,
                                                                 { x: 0, y: 0 }, { width: 2, height: 1 }));
  framed.setDisabledSpriteFrame(cc.SpriteFrame.createWithTexture(texture, { x: 0, y: 0, width: 1, height: 1 }));
  assert.eq(framed.getContentSize(), { width: 2, height: 1 });
  const [n, s, d] = [framed.getNormalImage(), framed.getSelectedImage(), framed.getDisabledImage()];
  assert.ok([n, s, d].every((i) => i.getTexture() === texture));
  assert.eq([n.getTextureRect(), n.isTextureRectRotated(), s.isTextureRectRotated()],
            [{ x: 1, y: 0, width: 2, height: 1 }, false, true]);
  const [plain] = drawnQuads(menuOf([framed]));
  const r = (v) => Math.round(v * 1e4) / 1e4;
  assert.eq([r(plain.uv[0][0]), r(plain.uv[2][0])].sort(), [r(1 / w), r(3 / w)].sort());
  framed.selected();
  const [turned] = drawnQuads(framed.getParent());
  // Turned: the region is 1 wide and 2 high in the texture, and the quad 2 wide.
  const us = turned.uv.map((uv) => r(uv[0])), vs = turned.uv.map((uv) => r(uv[1]));
  assert.eq([Math.max(...us) - Math.min(...us), Math.max(...vs) - Math.min(...vs)].map(r), [r(1 / w), r(2 / h)]);
  assert.eq(turned.tr[0] - turned.bl[0], 2);
});

test("MenuItemToggle: sub-items, selected index, activation cycles", () => {
  const [a, b, c] = [spriteItem(null), spriteItem(null, 10, 10), spriteItem(null)];
  const toggle = new cc.MenuItemToggle();
  const seen = [];
  toggle.initWithCallback((t) => seen.push(t.getSelectedIndex()));
  assert.eq(toggle.initWithItem(a), true);
  assert.eq([toggle.getSelectedIndex(), toggle.getSelectedItem() === a], [0, true]);
  toggle.addSubItem(b);
  toggle.setSelectedIndex(1);
  assert.eq([toggle.getSelectedItem() === b, toggle.getContentSize(), a.getParent()], [true, { width: 10, height: 10 }, null]);
  toggle.activate();
  toggle.activate();
  assert.eq(seen, [0, 1]);
  toggle.setSubItems([c, a]);
  assert.eq([toggle.getSelectedIndex(), toggle.getSelectedItem() === c], [0, true]);
  toggle.setSelectedIndex(9);
  assert.eq(toggle.getSelectedIndex(), 0);
  toggle.selected();
  assert.eq(c.isSelected(), true);
  toggle.unselected();
  const empty = new cc.MenuItemToggle();
  assert.eq(empty.getSelectedItem(), null);
  assert.eq(empty.initWithItem(null), true);
  assert.eq(empty.getSelectedItem(), null);
  assert.throws(() => toggle.setSelectedIndex(NaN), "js_cocos2dx_MenuItemToggle_setSelectedIndex : Error processing arguments");
});

test("extended items reach the natives from their ctor", () => {
  const Button = cc.MenuItemSprite.extend({
    ctor(cb) {
      this._super();
      this.initWithNormalSprite(box(30, 30), null, null, cb);
    },
  });
  let hit = 0;
  const button = new Button(() => hit++);
  button.activate();
  assert.eq([hit, button.getContentSize()], [1, { width: 30, height: 30 }]);
});

test("MenuItemToggle: every init form keeps the callback it was given before", () => {
  const given = { initWithCallback: (t, cb) => t.initWithCallback(cb), setCallback: (t, cb) => t.setCallback(cb) };
  for (const [give, init] of [["initWithCallback", (t) => t.initWithItem(spriteItem(null))],
                              ["initWithCallback", (t) => t.initWithItem(null)],
                              ["initWithCallback", (t) => t.setSubItems([spriteItem(null), spriteItem(null)])],
                              ["setCallback", (t) => t.initWithItem(spriteItem(null))]]) {
    const toggle = new cc.MenuItemToggle();
    const calls = [];
    given[give](toggle, function (sender) { calls.push([this, sender]); });
    init(toggle);
    toggle.activate();
    assert.eq(calls.length, 1, `${give} then ${init}`);
    assert.ok(calls[0][0] === toggle && calls[0][1] === toggle);
  }
});

// The constructor forms: the items' arguments, then the callback and its
// target; the callback runs on the target (on the item when there is none)
// with the item as its argument.
const label = () => cc.Label.createWithBMFont("fonts/tiny.fnt", "AB");
const ctorRows = [
  ["MenuItem", (cb, t) => new cc.MenuItem(cb, t), { width: 0, height: 0 }],
  ["MenuItemLabel", (cb, t) => new cc.MenuItemLabel(label(), cb, t), { width: 22, height: 20 }],
  ["MenuItemAtlasFont", (cb, t) => new cc.MenuItemAtlasFont("12", "fonts/digits.png", 16, 24, 48, cb, t),
   { width: 32, height: 24 }],
  ["MenuItemFont", (cb, t) => new cc.MenuItemFont("Play", cb, t), null],
  ["MenuItemSprite", (cb, t) => new cc.MenuItemSprite(box(40, 20), box(40, 20), cb, t), { width: 40, height: 20 }],
  ["MenuItemSprite with a disabled image", (cb, t) => new cc.MenuItemSprite(box(40, 20), box(40, 20), box(40, 20), cb, t),
   { width: 40, height: 20 }],
  ["MenuItemImage", (cb, t) => new cc.MenuItemImage("fonts/menu_normal.png", "fonts/menu_selected.png", cb, t),
   { width: 40, height: 20 }],
  ["MenuItemImage with a disabled image", (cb, t) => new cc.MenuItemImage("fonts/menu_normal.png", "fonts/menu_selected.png",
                                                                          "fonts/menu_disabled.png", cb, t), { width: 40, height: 20 }],
  ["MenuItemToggle", (cb, t) => new cc.MenuItemToggle(spriteItem(null, 10, 10), spriteItem(null), cb, t),
   { width: 10, height: 10 }],
  ["MenuItemToggle of an array", (cb, t) => new cc.MenuItemToggle([spriteItem(null, 10, 10), spriteItem(null)], cb, t),
   { width: 10, height: 10 }],
  ["MenuItemToggle without items", (cb, t) => new cc.MenuItemToggle(cb, t), { width: 0, height: 0 }],
  ["an extended item", (cb, t) => new (cc.MenuItemFont.extend({}))("Play", cb, t), null],
];
for (const [name, make, size] of ctorRows) {
  test(`new ${name}: the callback and its target are kept, through collections`, () => {
    for (const withTarget of [true, false]) {
      const calls = [];
      const target = withTarget ? { name: "target" } : undefined;
      let item = make(function (sender) { calls.push([this, sender]); }, target);
      assert.eq(item.isEnabled(), true, "initialised");
      if (size) assert.eq(item.getContentSize(), size);
      else assert.ok(item.getContentSize().width > 0);
      item.activate();
      assert.eq(calls.length, 1);
      assert.ok(calls[0][0] === (withTarget ? target : item) && calls[0][1] === item);
      // Kept by a menu alone, with its target.
      const menu = menuOf([item]);
      item = null;
      harness.gc();
      const kept = menu.getChildren()[0];
      kept.activate();
      assert.eq(calls.length, 2);
      assert.ok(calls[1][1] === kept);
      if (withTarget) assert.eq(calls[1][0].name, "target");
    }
  });
}

// (after the init native's own report, where it makes one)
test("constructor arguments the init call refuses leave the item uninitialised, with a log line", () => {
  for (const [make, line] of [
    [() => new cc.MenuItemLabel(5, null), "new cc.MenuItemLabel: js_cocos2dx_MenuItemLabel_initWithLabel : Error processing arguments"],
    [() => new cc.MenuItemSprite({}, null), "new cc.MenuItemSprite: Invalid Native Object"],
    [() => new cc.MenuItemToggle(5, () => {}),
     "new cc.MenuItemToggle: js_cocos2dx_MenuItemToggle_initWithItem : Error processing arguments"],
  ]) {
    const r = harness.call(make);
    assert.eq([r.status, r.logs[r.logs.length - 1]], ["ok", line]);
    assert.eq([r.value instanceof cc.MenuItem, r.value.isEnabled()], [true, false]);
  }
});
