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
                                                                o.getContentSize()]],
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
  [cc.FlipX, [true], cc.FlipX.create, flipped],
  [cc.FlipY, [true], cc.FlipY.create, flipped],
  [cc.Place, [{ x: 3, y: 4 }], cc.Place.create, after],
];

test("each constructor form gives what its factory gives", () => {
  // (arguments that a node takes as its children are made afresh for each call)
  for (const [cls, given, factory, state] of rows) {
    const args = () => (typeof given === "function" ? given() : given);
    const note = `new cc.${cls.prototype._className}(${args().length} arguments)`;
    const r = harness.call(() => new cls(...args()));
    assert.eq([r.status, r.logs], ["ok", []], note + " " + r.message);
    const expected = factory(...args());
    assert.ok(expected, note + ": the factory made one");
    assert.eq(state(r.value), state(expected), note);
    // An extended class's constructor takes the same form.
    if (cls.extend) assert.eq(state(new (cls.extend({}))(...args())), state(expected), note + ", extended");
  }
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
   /^new cc.Sprite: a file name, "#" and a frame name, a sprite frame or a texture was expected$/],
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
   /^new cc.ParticleSystem: a plist file name or a particle count was expected$/],
  ["new cc.SpriteBatchNode of a sprite", () => new cc.SpriteBatchNode(new cc.Sprite()), (b) => b.getTextureAtlas() === null,
   /^new cc.SpriteBatchNode: a file name or a texture was expected$/],
  ["new cc.FadeIn with two numbers", () => new cc.FadeIn(1, 2), (a) => a.getDuration() === 0,
   /^new cc.FadeIn: wrong number of arguments: 2, was expecting 1$/],
  ["new cc.TintTo of a duration and a number", () => new cc.TintTo(1, 5), (a) => a.getDuration() === 0,
   /^new cc.TintTo: a colour was expected$/],
  ["new cc.MoveTo of a string", () => new cc.MoveTo("x"), (a) => a.getDuration() === 0,
   /^new cc.MoveTo: .*wrong number of arguments/],
  ["new cc.Sequence of an action and a null", () => new cc.Sequence(cc.DelayTime.create(1), null),
   (a) => a.getDuration() === 0, /^new cc.Sequence: item 1 is no action$/],
  ["new cc.Spawn of a node", () => new cc.Spawn(new cc.Node()), (a) => a.getDuration() === 0,
   /^new cc.Spawn: item 0 is no action$/],
]);
