// The constructor forms of the boot script: `new cc.X(args)` gives the object
// the matching factory (or init call) gives for the same arguments; arguments
// the init call refuses leave the object uninitialised, with one log line.

const textures = cc.Director.getInstance().getTextureCache();
const quad = () => textures.addImage("images/quad.png");
const RED = { r: 255, g: 0, b: 0, a: 255 }, BLUE = { r: 0, g: 0, b: 255, a: 128 };
cc.SpriteFrameCache.getInstance().addSpriteFrames("images/sheet.plist");
const frame = () => cc.SpriteFrameCache.getInstance().getSpriteFrame("a.png");
const item = () => { const i = new cc.MenuItemFont("Go", () => {}); return i; };
const made = (cls, init) => (...args) => { const o = new cls(); assert.eq(o[init](...args), true, init); return o; };

// An action's state: its duration and what it does to a node from start to end.
const after = (a) => {
  const node = new cc.Node();
  a.startWithTarget(node);
  a.update(1);
  return [a.getDuration(), node.getPosition(), node.getScaleX(), node.getScaleY(), node.getRotationX(),
          node.getRotationY(), node.getOpacity(), node.getColor()];
};
const flipped = (a) => {
  const sprite = new cc.Sprite();
  a.startWithTarget(sprite);
  a.update(1);
  return [sprite.isFlippedX(), sprite.isFlippedY()];
};
const texture = (o) => o.getTexture() && [o.getTexture().getPixelsWide(), o.getTexture().getPixelsHigh()];

// What a node draws: its quads' corners, texture coordinates and colours, alone on a fresh scene.
const drawn = (o) => drawnQuads(o).map((q) => [q.tl, q.bl, q.tr, q.br, q.uv, q.colors]);
const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const ttfConfig = (fontSize) => ({ fontFilePath: MONO, fontSize, outlineSize: 0, glyphs: 0, customGlyphs: "",
                                   distanceFieldEnable: false });
const WHITE = { r: 255, g: 255, b: 255 };
const R16 = { x: 0, y: 0, width: 16, height: 16 }, CAPS = { x: 4, y: 4, width: 8, height: 8 };
const PLIST = 1;  // a texture kind: a sprite frame's name
const layer = (color, width, height) => cc.LayerColor.create(color, width, height);
// A label widget: its text, font, size, and what it draws.
const textWidget = (o) => [o.getString(), o.getFontName(), o.getFontSize(), o.getType(), o.getContentSize(),
                           o.isTouchEnabled(), drawn(o)];
const label = (o) => [o.getString(), o.getSystemFontName(), o.getSystemFontSize(), o.getContentSize(),
                      o.getHorizontalAlignment(), o.getVerticalAlignment(), o.getDimensions(), o.getMaxLineWidth(),
                      drawn(o)];
const imageWidget = (o) => [o.getContentSize(), o.getRenderFile(), drawn(o)];
const checkButton = (o) => [o.getContentSize(), o.getBackNormalFile(), o.getCrossNormalFile(), o.isSelected(),
                            o.isTouchEnabled(), drawn(o)];
const editBox = (o) => { o.setString("Hi"); return [o.getContentSize(), drawn(o)]; };
const scale9 = (o) => [o.getOriginalSize(), o.getPreferredSize(), o.getCapInsets(), drawn(o)];
// A rich element laid out in a rich text of its own.
const richElement = (o) => {
  const rich = ccui.RichText.create();
  rich.pushBackElement(o);
  rich.formatText();
  return [rich.getContentSize(), drawn(rich)];
};
// A multiplex's layers: the one shown, then each after switching to it.
const multiplexed = (o) => {
  const shown = [];
  for (let i = 0; i < 2; i++) {
    if (i) o.switchTo(i);
    shown.push(o.getChildrenCount(), o.getChildren()[0].getContentSize(), o.getChildren()[0].getColor());
  }
  return shown;
};

// [class, arguments, the factory of the same arguments, what is compared]
const rows = [
  [cc.Sprite, ["images/quad.png"], made(cc.Sprite, "initWithFile"), (o) => [o.getContentSize(), texture(o)]],
  [cc.Sprite, ["images/sheet.png", { x: 1, y: 2, width: 3, height: 4 }], made(cc.Sprite, "initWithFile"),
   (o) => [o.getContentSize(), o.getTextureRect()]],
  [cc.Sprite, ["#a.png"], () => made(cc.Sprite, "initWithSpriteFrameName")("a.png"),
   (o) => [o.getContentSize(), o.getTextureRect(), texture(o)]],
  [cc.Sprite, [frame()], made(cc.Sprite, "initWithSpriteFrame"), (o) => [o.getContentSize(), o.getTextureRect()]],
  [cc.Sprite, [quad(), { x: 0, y: 0, width: 2, height: 3 }, true], made(cc.Sprite, "initWithTexture"),
   (o) => [o.getContentSize(), o.isTextureRectRotated()]],
  [cc.LabelTTF, ["Hi", "Arial", 20], cc.LabelTTF.create, (o) => [o.getString(), o.getFontName(), o.getFontSize(),
                                                                o.getContentSize(), o.getHorizontalAlignment()]],
  [cc.LabelTTF, ["Hi\nthere", "Arial", 14, { width: 80, height: 40 }], cc.LabelTTF.create,
   (o) => [o.getDimensions(), o.getHorizontalAlignment(), o.getVerticalAlignment(), drawn(o)]],
  [cc.LabelTTF, ["Hi\nthere", "Arial", 14, { width: 80, height: 40 }, 1, 2], cc.LabelTTF.create,
   (o) => [o.getString(), o.getDimensions(), o.getHorizontalAlignment(), o.getVerticalAlignment(), o.getContentSize()]],
  [cc.LabelTTF, ["Hi", { fontName: "Arial", fontSize: 18 }], cc.LabelTTF.createWithFontDefinition,
   (o) => [o.getString(), o.getFontSize(), o.getContentSize()]],
  [cc.LayerColor, [RED, 100, 50], cc.LayerColor.create, (o) => [o.getColor(), o.getOpacity(), o.getContentSize()]],
  [cc.LayerColor, [BLUE], cc.LayerColor.create, (o) => [o.getColor(), o.getOpacity(), o.getContentSize()]],
  [cc.LayerGradient, [RED, BLUE], cc.LayerGradient.create,
   (o) => [o.getStartColor(), o.getEndColor(), o.getEndOpacity(), o.getVector(), o.getContentSize()]],
  [cc.LayerGradient, [RED, BLUE, { x: 1, y: 0 }], cc.LayerGradient.create, (o) => [o.getVector(), o.getStartOpacity()]],
  [cc.Menu, () => [item(), item()], (...a) => cc.Menu._create(...a), (o) => [o.getChildrenCount(), o.isEnabled(), o.getContentSize()]],
  [cc.Menu, () => [[item(), item(), item()]], (a) => cc.Menu._create(...a), (o) => [o.getChildrenCount(), o.isEnabled()]],
  [cc.LabelBMFont, ["AB", "fonts/tiny.fnt"], cc.LabelBMFont.create, (o) => [o.getString(), o.getContentSize()]],
  [cc.LabelBMFont, ["AB C", "fonts/tiny.fnt", 10, 1, { x: 0, y: 0 }], cc.LabelBMFont.create,
   (o) => [o.getString(), o.getContentSize()]],
  [cc.LabelAtlas, ["123", "fonts/digits.png", 16, 24, 48], cc.LabelAtlas._create, (o) => [o.getString(), o.getContentSize()]],
  [cc.LabelAtlas, ["42", "fonts/digits.plist"], cc.LabelAtlas._create, (o) => [o.getString(), o.getContentSize()]],
  // the start character as a character
  [cc.LabelAtlas, ["123", "fonts/digits.png", 16, 24, "0"], (t, f, w, h) => cc.LabelAtlas._create(t, f, w, h, 48),
   (o) => [o.getString(), o.getContentSize(), drawn(o)]],
  [cc.Label, ["Hi there", "Arial", 30], cc.Label.createWithSystemFont, label],
  [cc.Label, ["Hi there", "DejaVu Sans", 12], cc.Label.createWithSystemFont, label],  // the default size
  [cc.Label, ["Hi there", "Helvetica", 20], cc.Label.createWithSystemFont, label],    // the default font
  [cc.Label, ["Hi\nthere", MONO, 18, { width: 120, height: 60 }], cc.Label.createWithSystemFont, label],
  [cc.Label, ["Hi\nthere", "Arial", 18, { width: 120, height: 60 }, 2], cc.Label.createWithSystemFont, label],
  [cc.Label, ["Hi\nthere", "Arial", 18, { width: 120, height: 60 }, 1, 2], cc.Label.createWithSystemFont, label],
  [cc.Label, [ttfConfig(24), "Hi there"], cc.Label.createWithTTF, label],
  [cc.Label, [ttfConfig(24), "Hi there you", 2, 70], cc.Label.createWithTTF, label],
  [cc.LayerMultiplex, () => [layer(RED, 10, 20), layer(BLUE, 30, 40)],
   (...layers) => made(cc.LayerMultiplex, "initWithArray")(layers), multiplexed],
  [cc.LayerMultiplex, () => [[layer(BLUE, 30, 40), layer(RED, 10, 20)]], (a) => made(cc.LayerMultiplex, "initWithArray")(a),
   multiplexed],
  [ccui.Text, ["Hi there", "Arial", 30], ccui.Text.create, textWidget],
  [ccui.Text, ["Hi there", MONO, 24], ccui.Text.create, textWidget],
  [ccui.TextBMFont, ["AB C", "fonts/tiny.fnt"], ccui.TextBMFont.create,
   (o) => [o.getString(), o.getRenderFile(), o.getContentSize(), drawn(o)]],
  [ccui.TextAtlas, ["1203", "fonts/digits.png", 16, 24, "0"], ccui.TextAtlas.create,
   (o) => [o.getString(), o.getRenderFile(), o.getContentSize(), drawn(o)]],
  [ccui.TextField, ["Type here", "Arial", 20], ccui.TextField.create,
   (o) => [o.getPlaceHolder(), o.getFontName(), o.getFontSize(), o.getContentSize(), o.isTouchEnabled(), drawn(o)]],
  [ccui.Button, ["images/quad.png"], ccui.Button.create,
   (o) => [o.getContentSize(), o.getNormalFile(), o.getPressedFile(), drawn(o)]],
  [ccui.Button, ["a.png", "b.png", "", PLIST], ccui.Button.create,
   (o) => [o.getContentSize(), o.getNormalFile(), o.getPressedFile(), drawn(o)]],
  [ccui.ImageView, ["images/sheet.png"], ccui.ImageView.create, imageWidget],
  [ccui.ImageView, ["a.png", PLIST], ccui.ImageView.create, imageWidget],
  [ccui.CheckBox, ["images/quad.png", "images/rgb.png"], ccui.CheckBox.create, checkButton],
  [ccui.CheckBox, ["a.png", "b.png", PLIST], ccui.CheckBox.create, checkButton],
  [ccui.CheckBox, ["images/quad.png", "images/rgb.png", "images/sheet.png", "images/gray.png", "images/quad.png"],
   ccui.CheckBox.create, checkButton],
  [ccui.RadioButton, ["images/quad.png", "images/rgb.png"], ccui.RadioButton.create, checkButton],
  [ccui.Slider, ["images/sheet.png", "images/quad.png"], ccui.Slider.create,
   (o) => [o.getContentSize(), o.getBackFile(), o.getPercent(), drawn(o)]],
  [ccui.LoadingBar, ["images/sheet.png"], ccui.LoadingBar.create, (o) => [o.getPercent(), ...imageWidget(o)]],
  [ccui.LoadingBar, ["images/sheet.png", 40], ccui.LoadingBar.create, (o) => [o.getPercent(), ...imageWidget(o)]],
  [ccui.LoadingBar, ["a.png", PLIST, 40], ccui.LoadingBar.create, (o) => [o.getPercent(), ...imageWidget(o)]],
  [ccui.Scale9Sprite, ["images/sheet.png"], ccui.Scale9Sprite.create, scale9],
  [ccui.Scale9Sprite, ["images/sheet.png", R16], ccui.Scale9Sprite.create, scale9],
  [ccui.Scale9Sprite, [CAPS, "images/sheet.png"], ccui.Scale9Sprite.create, scale9],
  [ccui.Scale9Sprite, ["images/sheet.png", R16, CAPS], ccui.Scale9Sprite.create, scale9],
  [ccui.Scale9Sprite, ["#a.png", CAPS], (name, caps) => ccui.Scale9Sprite.createWithSpriteFrameName("a.png", caps), scale9],
  [ccui.Scale9Sprite, [frame()], ccui.Scale9Sprite.createWithSpriteFrame, scale9],
  [ccui.Scale9Sprite, [frame(), CAPS], ccui.Scale9Sprite.createWithSpriteFrame, scale9],
  [ccui.RichElementText, [0, WHITE, 255, "Hello", "Arial", 20], ccui.RichElementText.create, richElement],
  [ccui.RichElementText, [0, { r: 9, g: 90, b: 200 }, 128, "Hello", "Arial", 20, 6, "http://x"],
   ccui.RichElementText.create, richElement],
  [ccui.RichElementImage, [0, WHITE, 255, "images/quad.png"], ccui.RichElementImage.create, richElement],
  [ccui.RichElementCustomNode, () => [0, WHITE, 255, layer(RED, 10, 20)], ccui.RichElementCustomNode.create,
   richElement],
  [cc.SpriteBatchNode, ["images/quad.png", 7], cc.SpriteBatchNode.create,
   (o) => [texture(o), o.getTextureAtlas() !== null]],
  [cc.SpriteBatchNode, [quad()], cc.SpriteBatchNode.createWithTexture, (o) => [texture(o), o.getTextureAtlas() !== null]],
  [cc.ParticleSystem, ["res/fire.plist"], cc.ParticleSystem.create,
   (o) => [o.getTotalParticles(), o.getDuration(), o.getEmissionRate(), o.getStartColor(), texture(o)]],
  [cc.ParticleSystem, [25], cc.ParticleSystem.createWithTotalParticles, (o) => [o.getTotalParticles(), o.getDuration()]],
  [cc.ProgressTimer, [made(cc.Sprite, "initWithFile")("images/quad.png")], cc.ProgressTimer.create,
   (o) => [o.getContentSize(), o.getPercentage(), o.getType(), o.getSprite() !== null]],
  [cc.ClippingNode, [new cc.Node()], cc.ClippingNode.create, (o) => [o.getStencil() !== null, o.getAlphaThreshold()]],
  [cc.MotionStreak, [0.5, 3, 16, { r: 9, g: 8, b: 7 }, "images/quad.png"], cc.MotionStreak.create,
   (o) => [o.getColor(), texture(o), o.getStroke()]],
  [cc.TMXTiledMap, ["maps/ortho.tmx"], cc.TMXTiledMap.create,
   (o) => [o.getMapSize(), o.getTileSize(), o.getContentSize(), o.getChildrenCount()]],
  [cc.MoveTo, [1, { x: 10, y: 20 }], cc.MoveTo.create, after],
  [cc.MoveBy, [1, { x: 10, y: 20 }], cc.MoveBy.create, after],
  [cc.ScaleTo, [1, 2], cc.ScaleTo.create, after],
  [cc.ScaleBy, [1, 2, 3], cc.ScaleBy.create, after],
  [cc.RotateTo, [1, 90], cc.RotateTo.create, after],
  [cc.RotateTo, [1, 30, 60], cc.RotateTo.create, after],
  [cc.RotateBy, [1, 45], cc.RotateBy.create, after],
  [cc.FadeIn, [2], cc.FadeIn.create, after],
  [cc.FadeOut, [2], cc.FadeOut.create, after],
  [cc.FadeTo, [1, 100], cc.FadeTo.create, after],
  [cc.TintTo, [1, 10, 20, 30], cc.TintTo.create, after],
  [cc.TintTo, [1, { r: 10, g: 20, b: 30 }], cc.TintTo.create, after],
  [cc.TintBy, [1, -10, -20, -30], cc.TintBy.create, after],
  [cc.JumpTo, [1, { x: 5, y: 6 }, 30, 2], cc.JumpTo.create, after],
  [cc.JumpBy, [1, { x: 5, y: 6 }, 30, 2], cc.JumpBy.create, after],
  [cc.BezierTo, [1, [{ x: 0, y: 10 }, { x: 10, y: 10 }, { x: 20, y: 0 }]], cc.BezierTo.create, after],
  [cc.BezierBy, [1, [{ x: 0, y: 10 }, { x: 10, y: 10 }, { x: 20, y: 0 }]], cc.BezierBy.create, after],
  [cc.DelayTime, [3], cc.DelayTime.create, after],
  [cc.Sequence, [cc.MoveBy.create(1, { x: 4, y: 0 }), cc.ScaleTo.create(2, 3)], cc.Sequence.create, after],
  [cc.Sequence, [[cc.MoveBy.create(1, { x: 4, y: 0 }), cc.FadeTo.create(1, 7)]], cc.Sequence.create, after],
  [cc.Spawn, [cc.MoveBy.create(1, { x: 4, y: 0 }), cc.ScaleTo.create(2, 3)], cc.Spawn.create, after],
  [cc.Repeat, [cc.MoveBy.create(1, { x: 4, y: 0 }), 3], cc.Repeat.create, after],
  [cc.RepeatForever, [cc.MoveBy.create(1, { x: 4, y: 0 })], cc.RepeatForever.create,
   (o) => [o.getInnerAction().getDuration(), o.isDone()]],
  [cc.SkewTo, [1, 10, 20], cc.SkewTo.create, after],
  [cc.SkewBy, [1, 10, 20], cc.SkewBy.create, after],
  [cc.Blink, [1, 3], cc.Blink.create, (o) => [o.getDuration()]],
  [cc.ProgressTo, [2, 50], cc.ProgressTo.create, (o) => [o.getDuration()]],
  [cc.ProgressFromTo, [2, 10, 50], cc.ProgressFromTo.create, (o) => [o.getDuration()]],
  [cc.ReverseTime, [cc.MoveBy.create(1, { x: 4, y: 0 })], cc.ReverseTime.create, after],
  [cc.TargetedAction, [new cc.Node(), cc.MoveBy.create(1, { x: 4, y: 0 })], cc.TargetedAction.create,
   (o) => [o.getDuration(), o.getForcedTarget() !== null]],
  [ccui.EditBox, [{ width: 120, height: 40 }, "images/quad.png"], ccui.EditBox.create, editBox],
  [ccui.EditBox, [{ width: 120, height: 40 }, "a.png", PLIST], ccui.EditBox.create, editBox],
  [ccui.EditBox, () => [{ width: 120, height: 40 }, ccui.Scale9Sprite.create("images/sheet.png")], ccui.EditBox.create,
   editBox],
  [cc.FlipX, [true], cc.FlipX.create, flipped],
  [cc.FlipY, [true], cc.FlipY.create, flipped],
  [cc.Place, [{ x: 3, y: 4 }], cc.Place.create, after],
];

// "cc.Sprite", "ccui.Text"
const className = (cls) => (typeof ccui !== "undefined" && ccui[cls.prototype._className] === cls ? "ccui." : "cc.") +
                           cls.prototype._className;

// An argument as a case's name shows it: "a.png", 16, {x, y}, cc.SpriteFrame, [2].
const shown = (a) => (typeof a === "string" ? JSON.stringify(a) : typeof a !== "object" ? String(a)
                      : Array.isArray(a) ? `[${a.length}]` : a && a._className ? className(a.constructor)
                      : `{${Object.keys(a).join(", ")}}`);

// Each form gives what its factory gives, and so does a class extended from it.
// (Arguments that a node takes as its children are made afresh for each call.)
for (const [cls, given, factory, state] of rows) {
  const args = () => (typeof given === "function" ? given() : given);
  const note = `new ${className(cls)}(${args().map(shown).join(", ")})`;
  test(note + " is as its factory", () => {
    const r = harness.call(() => new cls(...args()));
    assert.eq([r.status, r.logs], ["ok", []], r.message);
    const expected = factory(...args());
    assert.ok(expected, "the factory made one");
    const wanted = state(expected);
    assert.eq(state(r.value), wanted);
    if (cls.extend) assert.eq(state(new (cls.extend({}))(...args())), wanted, "extended");
  });
}

test("a subclass whose ctor hands its arguments on gets the form; its own init is not called by it", () => {
  const calls = [];
  // A game's classes: a ctor of its own that calls this._super(args), an init of its own.
  const subclass = (cls, toSuper) => cls.extend({
    ctor(...args) {
      this._super(...toSuper(...args));
      this.made = true;
    },
    init() {
      calls.push(className(cls));
      return this._super(...arguments);
    },
  });
  const Title = subclass(ccui.Text, (text) => [text, "Arial", 30]);
  const title = new Title("Hi there");
  assert.eq([title.made, textWidget(title)], [true, textWidget(ccui.Text.create("Hi there", "Arial", 30))]);
  assert.ok(title instanceof ccui.Text);
  const Caption = subclass(cc.Label, (text) => [text, "Arial", 18, { width: 100, height: 40 }, 1]);
  assert.eq(label(new Caption("Hi\nthere")),
            label(cc.Label.createWithSystemFont("Hi\nthere", "Arial", 18, { width: 100, height: 40 }, 1)));
  const Bar = subclass(ccui.LoadingBar, (percent) => ["images/sheet.png", percent]);
  assert.eq(imageWidget(new Bar(25)).concat(new Bar(25).getPercent()),
            imageWidget(ccui.LoadingBar.create("images/sheet.png", 25)).concat(25));
  const Box = subclass(ccui.CheckBox, () => ["images/quad.png", "images/rgb.png"]);
  assert.eq(checkButton(new Box()), checkButton(ccui.CheckBox.create("images/quad.png", "images/rgb.png")));
  const Pages = subclass(cc.LayerMultiplex, (...layers) => layers);
  assert.eq(multiplexed(new Pages(layer(RED, 10, 20), layer(BLUE, 30, 40))),
            multiplexed(made(cc.LayerMultiplex, "initWithArray")([layer(RED, 10, 20), layer(BLUE, 30, 40)])));
  const Tint = subclass(cc.LayerColor, (color) => [color, 30, 40]);
  assert.eq(new Tint(BLUE).getContentSize(), { width: 30, height: 40 });
  assert.eq(calls, []);
  // Its init stays the game's to call.
  title.init("Bye", "Arial", 12);
  assert.eq([calls, title.getString()], [["ccui.Text"], "Bye"]);
});

// A subclass that overrides every init method of its class (and what the menu toggle's form
// calls): the forms call the class's own natives, never the subclass's.
test("no form calls a method a script subclass defines", () => {
  const calls = [];
  const overridden = (cls) => {
    const names = new Set();
    for (let p = cls.prototype; p && p !== Object.prototype; p = Object.getPrototypeOf(p))
      for (const name of Object.getOwnPropertyNames(p)) {
        const d = Object.getOwnPropertyDescriptor(p, name);
        if (d && typeof d.value === "function" && /^(init|addSubItem$|setSelectedIndex$|setCallback$)/.test(name))
          names.add(name);
      }
    const methods = {};
    for (const name of names)
      methods[name] = function () { calls.push(`${className(cls)}.${name}`); return this._super(...arguments); };
    return cls.extend(methods);
  };
  const extraRows = [
    [cc.MenuItemToggle, () => [new cc.MenuItemFont("A"), new cc.MenuItemFont("B"), () => {}],
     (a, b) => cc.MenuItemToggle._create(a, b), (o) => [o.getSelectedIndex(), o.getContentSize(), o.getSelectedItem().getString()]],
    [cc.MenuItemFont, ["Go", () => {}], made(cc.MenuItemFont, "initWithString"), (o) => [o.getString(), o.getContentSize()]],
    [cc.MenuItemImage, ["images/quad.png", "images/rgb.png", () => {}],
     (normal, selected, callback) => made(cc.MenuItemImage, "initWithNormalImage")(normal, selected, "", callback), (o) => [o.getContentSize()]],
  ];
  for (const [cls, given, factory, state] of [...rows, ...extraRows]) {
    if (!cls.extend) continue;
    const args = () => (typeof given === "function" ? given() : given);
    const Sub = overridden(cls);
    calls.length = 0;
    const made = new Sub(...args());
    const note = className(cls);
    assert.eq(calls, [], note);
    assert.eq(state(made), state(factory(...args())), note);
  }
});

test("without arguments the new objects are as before: nothing initialised", () => {
  assert.eq([new ccui.Text().getString(), new ccui.Text().getFontName(), new ccui.Text().getContentSize()],
            ["", "Thonburi", { width: 0, height: 0 }]);
  assert.eq(new ccui.LoadingBar().getPercent(), 100);
  assert.eq(new cc.Label().getString(), "");
  assert.eq(new cc.LayerMultiplex().getChildrenCount(), 0);
  assert.eq(new ccui.Scale9Sprite().getOriginalSize(), { width: 0, height: 0 });
});

test("a menu item's start character may be a character too", () => {
  const item = (start) => new cc.MenuItemAtlasFont("102", "fonts/digits.png", 16, 24, start, () => {});
  assert.eq(drawn(item("0")), drawn(item(48)));
  assert.eq(drawn(item("48")), drawn(item(48)));  // a longer string is read as the code
  assert.eq(item("0").getContentSize(), { width: 48, height: 24 });
});

test("new cc.CallFunc(callback, target, data) calls as cc.CallFunc.create does", () => {
  const target = {}, calls = [];
  const action = new cc.CallFunc(function (node, data) { calls.push([this, data]); }, target, 5);
  action.startWithTarget(new cc.Node());
  action.update(1);
  assert.eq(calls.length, 1);
  assert.ok(calls[0][0] === target && calls[0][1] === 5);
});

test("an init after a constructor form makes the object anew", () => {
  const label = new cc.LabelTTF("Hi", "Arial", 20);
  assert.eq(label.initWithString("Longer text", "Arial", 12), true);
  assert.eq(label.getString(), "Longer text");
  const layer = new cc.LayerColor(RED, 10, 10);
  assert.eq([layer.init(BLUE, 30, 40), layer.getContentSize()], [true, { width: 30, height: 40 }]);
  const move = new cc.MoveBy(1, { x: 1, y: 1 });
  assert.eq([move.initWithDuration(4, { x: 2, y: 2 }), move.getDuration()], [true, 4]);
});

test("engine subclasses keep their own making; without arguments nothing is initialised", () => {
  // cc.ParticleFire is no cc.ParticleSystem of 25 particles.
  const r = harness.call(() => new cc.ParticleFire(25));
  assert.eq([r.status, r.logs, r.value.getTotalParticles()], ["ok", [], 0]);
  assert.eq(new cc.Sprite().getTexture(), null);
  assert.eq(new cc.LabelTTF().getString(), "");
  assert.eq(new cc.MoveBy().getDuration(), 0);
});

// Arguments the init call refuses: one line, the object left uninitialised.
loggedCases([
  ["new cc.Sprite of a number", () => new cc.Sprite(5), (s) => s.getTexture() === null,
   /^new cc.Sprite: argument 1 \(the image\) is 5: a file name, "#" and a frame name, a sprite frame or a texture was expected$/],
  ["new cc.Sprite of a file and a string", () => new cc.Sprite("images/quad.png", "x"), (s) => s.getTexture() === null,
   /^new cc.Sprite: js_cocos2dx_Sprite_initWithFile : /],
  ["new cc.LabelTTF with two strings", () => new cc.LabelTTF("Hi", "Arial"), (l) => l.getString() === "",
   /^new cc.LabelTTF: js_cocos2dx_LabelTTF_initWithString : wrong number of arguments/],
  ["new cc.LayerColor with a width alone", () => new cc.LayerColor(RED, 10), (l) => l.getContentSize().width === 0,
   /^new cc.LayerColor: .*wrong number of arguments/],
  ["new cc.Menu of a node", () => new cc.Menu(new cc.Node()), (m) => m.getChildrenCount() === 0,
   /^new cc.Menu: item 0 is no menu item$/],
  ["new cc.Menu of an array with a gap", () => new cc.Menu([item(), null]), (m) => m.getChildrenCount() === 0,
   /^new cc.Menu: item 1 is no menu item$/],
  ["new cc.Sprite of a missing file", () => new cc.Sprite("missing.png"), (s) => s.getTexture() === null,
   /^TextureCache: missing.png is not found$/],
  ["new cc.Sprite of a missing frame", () => new cc.Sprite("#missing"), (s) => s.getTexture() === null,
   /^Sprite: no sprite frame named missing$/],
  ["new cc.TMXTiledMap of a missing file", () => new cc.TMXTiledMap("maps/missing.tmx"), (m) => m.getChildrenCount() === 0,
   /^TMX: file maps\/missing.tmx not found$/],
  ["new cc.ParticleSystem of a flag", () => new cc.ParticleSystem(true), (p) => p.getTotalParticles() === 0,
   /^new cc.ParticleSystem: argument 1 \(the particles\) is true: a plist file name or a particle count was expected$/],
  ["new cc.SpriteBatchNode of a sprite", () => new cc.SpriteBatchNode(new cc.Sprite()), (b) => b.getTextureAtlas() === null,
   /^new cc.SpriteBatchNode: argument 1 \(the image\) is a Sprite: a file name or a texture was expected$/],
  ["new cc.FadeIn with two numbers", () => new cc.FadeIn(1, 2), (a) => a.getDuration() === 0,
   /^new cc.FadeIn: wrong number of arguments: 2, was expecting 1$/],
  ["new cc.TintTo of a duration and a number", () => new cc.TintTo(1, 5), (a) => a.getDuration() === 0,
   /^new cc.TintTo: argument 2 \(the colour\) is 5: a colour \(\{r, g, b\}\) was expected$/],
  ["new cc.MoveTo of a string", () => new cc.MoveTo("x"), (a) => a.getDuration() === 0,
   /^new cc.MoveTo: .*wrong number of arguments/],
  ["new cc.Sequence of an action and a null", () => new cc.Sequence(cc.DelayTime.create(1), null),
   (a) => a.getDuration() === 0, /^new cc.Sequence: item 1 is no action$/],
  ["new cc.Spawn of a node", () => new cc.Spawn(new cc.Node()), (a) => a.getDuration() === 0,
   /^new cc.Spawn: item 0 is no action$/],
  ["new ccui.Text of two strings", () => new ccui.Text("Hi", "Arial"), (t) => t.getString() === "",
   /^new ccui.Text: js_cocos2dx_ui_Text_init : wrong number of arguments: 2, was expecting 3$/],
  ["new ccui.TextBMFont of an object", () => new ccui.TextBMFont({}, "fonts/tiny.fnt"),
   (t) => t.getString() === "" && t.getRenderFile().file === "",
   /^new ccui.TextBMFont: argument 1 \(the text\) is an object: a string or a number was expected$/],
  ["new ccui.TextAtlas of four", () => new ccui.TextAtlas("1", "fonts/digits.png", 16, 24), (t) => t.getString() === "",
   /^new ccui.TextAtlas: wrong number of arguments: 4, was expecting 5$/],
  ["new ccui.TextField of a size that is no number", () => new ccui.TextField("Type", "Arial", "big"),
   (t) => t.getPlaceHolder() === "" && t.getFontSize() === 10,
   /^new ccui.TextField: argument 3 \(the font size\) is "big": a number was expected$/],
  ["new ccui.LoadingBar of a percent that is no number", () => new ccui.LoadingBar("images/quad.png", "x"),
   (b) => b.getPercent() === 100 && b.getRenderFile().file === "",
   /^new ccui.LoadingBar: argument 2 \(the percent\) is "x": a number was expected$/],
  ["new ccui.Slider of one image", () => new ccui.Slider("images/quad.png"), (s) => s.getBackFile().file === "",
   /^new ccui.Slider: wrong number of arguments: 1, was expecting 2 to 3$/],
  ["new ccui.CheckBox of four images", () => new ccui.CheckBox("a", "b", "c", "d"),
   (c) => c.getBackNormalFile().file === "", /^new ccui.CheckBox: wrong number of arguments: 4, was expecting 2, 3, 5 or 6$/],
  ["new ccui.RichElementText without a size", () => new ccui.RichElementText(0, WHITE, 255, "Hello", "Arial"),
   (e) => e instanceof ccui.RichElementText, /^new ccui.RichElementText: wrong number of arguments: 5, was expecting 6 to 8$/],
  ["new ccui.Scale9Sprite of a missing frame", () => new ccui.Scale9Sprite("#missing"),
   (s) => s.getOriginalSize().width === 0, /missing/],
  ["new cc.Label of a size that is no number", () => new cc.Label("Hi", "Arial", "big"), (l) => l.getString() === "",
   /^new cc.Label: argument 3 \(the font size\) is "big": a number was expected$/],
  ["new cc.Label of dimensions that are no size", () => new cc.Label("Hi", "Arial", 12, 5), (l) => l.getString() === "",
   /^new cc.Label: argument 4 \(the dimensions\) is 5: a size \(\{width, height\}\) was expected$/],
  ["new cc.Label of a TTF configuration, a text and an undefined alignment", () => new cc.Label(ttfConfig(12), "Title", undefined),
   (l) => l.getString() === "", /^new cc.Label: argument 3 \(the horizontal alignment\) is undefined: a number was expected$/],
  ["new cc.Label of a TTF configuration and a text that is no text", () => new cc.Label(ttfConfig(12), null),
   (l) => l.getString() === "", /^new cc.Label: argument 2 \(the text\) is null: a string or a number was expected$/],
  ["new cc.Label of a long text as its font size", () => new cc.Label("Hi", "Arial", "b".repeat(50)),
   (l) => l.getString() === "", /^new cc.Label: argument 3 \(the font size\) is "b{40}\.\.\.": a number was expected$/],
  ["new ccui.Slider of a ball that is an array", () => new ccui.Slider("images/quad.png", [1, 2]),
   (s) => s.getBackFile().file === "", /^new ccui.Slider: argument 2 \(the ball's image name\) is an array of 2: a string or a number was expected$/],
  ["new ccui.LoadingBar of a texture kind that is a function", () => new ccui.LoadingBar("images/quad.png", () => 0, 40),
   (b) => b.getPercent() === 100, /^new ccui.LoadingBar: argument 2 \(the texture kind\) is a function: a number was expected$/],
  ["new cc.Label of a TTF configuration alone", () => new cc.Label(ttfConfig(12)), (l) => l.getString() === "",
   /^new cc.Label: wrong number of arguments: 1, was expecting 2 to 4$/],
  ["new cc.Label of a TTF font that is not there", () => new cc.Label(Object.assign(ttfConfig(12), { fontFilePath: "fonts/missing.ttf" }), "Hi"),
   (l) => l.getString() === "" && l.getContentSize().width === 0, /^Label TTF font: cannot find the file "fonts\/missing.ttf"$/],
  ["new cc.LayerMultiplex of a node", () => new cc.LayerMultiplex(layer(RED, 1, 1), new cc.Node()),
   (m) => m.getChildrenCount() === 0, /^new cc.LayerMultiplex: item 1 is no layer$/],
  ["new cc.LayerMultiplex of an array with a gap", () => new cc.LayerMultiplex([null]),
   (m) => m.getChildrenCount() === 0, /^new cc.LayerMultiplex: item 0 is no layer$/],
]);
