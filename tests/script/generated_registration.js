// The core module's registration: the 266 classes on cc, their markers,
// parents, constructors, ctor natives and extend.

// Script names in registration order ("ParticleSystem" stands twice).
const ORDER = `RenderState Material Action FiniteTimeAction ActionInstant Hide Node Scene TransitionScene
TransitionEaseScene TransitionMoveInL TransitionMoveInB Layer LayerRGBA AtlasNode TileMapAtlas TransitionMoveInT
TMXTilesetInfo TransitionMoveInR ParticleSystem ParticleSystem ParticleSpiral GridBase AnimationCache ActionInterval
ActionCamera ProgressFromTo MoveBy MoveTo JumpBy EventListener EventListenerKeyboard EventListenerMouse
ComponentContainer Director Scheduler ActionEase EaseElastic EaseElasticOut EaseQuadraticActionInOut EaseBackOut
Texture2D TransitionSceneOriented TransitionFlipX CameraBackgroundBrush CameraBackgroundDepthBrush
CameraBackgroundColorBrush GridAction TiledGrid3DAction FadeOutTRTiles FadeOutUpTiles FadeOutDownTiles StopGrid
Technique SkewTo SkewBy EaseQuadraticActionOut TransitionProgress TransitionProgressVertical TMXTiledMap Grid3DAction
BaseLight SpotLight FadeTo FadeIn DirectionLight ShakyTiles3D EventListenerCustom FlipX3D FlipY3D EaseSineInOut
TransitionFlipAngular AudioEngine EaseElasticInOut EaseBounce Show FadeOut _CallFunc Event EventMouse GLView
EaseBezierAction ParticleFireworks MenuItem MenuItemSprite MenuItemImage ParticleFire ProgressTo ParticleSmoke
TransitionZoomFlipAngular EaseRateAction EaseIn EaseExponentialInOut CardinalSplineTo CatmullRomTo Waves3D
EaseExponentialOut Label Application DelayTime LabelAtlas LabelBMFont AsyncTaskPool ParticleSnow EaseElasticIn
EaseCircleActionInOut TransitionFadeTR EaseQuarticActionOut EventAcceleration EaseCubicActionIn TextureCache
SpriteBatchNode TMXLayer Configuration ActionTween TransitionFadeDown ParticleSun TransitionProgressHorizontal
TMXObjectGroup CameraBackgroundSkyBoxBrush FlipX FlipY TransitionSplitCols RepeatForever Place
EventListenerAcceleration TiledGrid3D EaseBounceOut RenderTexture TintBy TransitionShrinkGrow LabelTTF ClippingNode
ActionFloat ParticleFlower EaseCircleActionIn Image LayerMultiplex Blink JumpTo ParticleExplosion TransitionJumpZoom
Pass Touch PlistParser CardinalSplineBy CatmullRomBy NodeGrid TMXLayerInfo EaseSineIn EaseBounceIn Camera GLProgram
ParticleGalaxy Twirl MenuItemLabel EaseQuinticActionIn LayerColor FadeOutBLTiles LayerGradient
EventListenerTouchAllAtOnce ToggleVisibility Repeat TransitionFlipY TurnOffTiles TintTo EaseBackInOut TransitionFadeBL
TargetedAction DrawNode TransitionTurnOffTiles RotateTo TransitionSplitRows Device TransitionProgressRadialCCW
EventListenerFocus TransitionPageTurn Properties BezierBy BezierTo ParticleMeteor SpriteFrame Liquid ParticleBatchNode
TransitionZoomFlipX EventFocus Component ComponentJS EaseQuinticActionInOut TransitionRotoZoom SpriteFrameCache
PointLight TransitionCrossFade Ripple3D Lens3D ScaleTo Spawn EaseQuarticActionInOut GLProgramState PageTurn3D
TransitionSlideInL TransitionSlideInT Grid3D EaseCircleActionOut TransitionProgressInOut EaseCubicActionInOut
ParticleData EaseBackIn SplitRows Follow Animate ShuffleTiles ReverseTime ProgressTimer EaseQuarticActionIn Menu
EaseInOut TransitionZoomFlipY ScaleBy EventTouch Animation TMXMapInfo EaseExponentialIn ReuseGrid
EaseQuinticActionOut EventDispatcher MenuItemAtlasFont ActionManager OrbitCamera ParallaxNode TransitionFade
EaseCubicActionOut EventListenerTouchOneByOne TextFieldTTF ParticleRain Waves EaseOut MenuItemFont TransitionFadeUp
EaseSineOut JumpTiles3D MenuItemToggle RemoveSelf SplitCols ProtectedNode MotionStreak RotateBy FileUtils Sprite
CallFunc TransitionProgressOutIn AnimationFrame Sequence Shaky3D TransitionProgressRadialCW EaseBounceInOut
TransitionSlideInR NodeRGBA AmbientLight ShaderCache EaseQuadraticActionIn WavesTiles3D TransitionSlideInB Speed
EventCustom ShatteredTiles3D`.split(/\s+/);

const NAMES = [...new Set(ORDER)];
const SILENT = `FiniteTimeAction ActionInstant TransitionEaseScene ActionInterval EventListener ComponentContainer
Director ActionEase EaseElastic GridAction TiledGrid3DAction Grid3DAction BaseLight AudioEngine EaseBounce GLView
EaseRateAction Application AsyncTaskPool Configuration PlistParser ComponentJS SpriteFrameCache FileUtils`.split(/\s+/);
const REFUSING = `RenderState Material GridBase Technique CatmullRomTo ActionTween Pass CatmullRomBy Device Properties
GLProgramState PageTurn3D`.split(/\s+/);
const NOT_REF = `TransitionEaseScene ComponentContainer AudioEngine Application AsyncTaskPool PlistParser Device
Properties ParticleData FileUtils`.split(/\s+/);
const ROOTS = `RenderState Action Node TransitionEaseScene TMXTilesetInfo GridBase AnimationCache EventListener
ComponentContainer Director Scheduler Texture2D CameraBackgroundBrush AudioEngine Event GLView Application
AsyncTaskPool TextureCache Configuration TMXObjectGroup Image Touch PlistParser TMXLayerInfo GLProgram Device
Properties SpriteFrame Component SpriteFrameCache GLProgramState ParticleData Animation TMXMapInfo EventDispatcher
ActionManager FileUtils AnimationFrame ShaderCache`.split(/\s+/);
// Own constructors that read arguments and refuse a missing one.
const NEEDS_ARGUMENTS = ["Event", "EventMouse", "EventCustom", "EventAcceleration"];

const REFUSAL = "Constructor for the requested class is not available, please refer to the API reference.";

test("266 registrations under 265 script names, every parent registered first", () => {
  assert.eq(ORDER.length, 266);
  assert.eq(NAMES.length, 265);
  const seen = new Set();
  for (const name of NAMES) {
    assert.eq(typeof cc[name], "function", name);
    const parentProto = Object.getPrototypeOf(cc[name].prototype);
    if (parentProto !== Object.prototype) {
      // The parent's class was registered before this one.
      assert.ok(seen.has(parentProto.constructor) || parentProto._className === "ParticleSystem", name);
    }
    seen.add(cc[name]);
  }
});

test("aggregate facts of the registration list", () => {
  const count = (pred) => NAMES.filter(pred).length;
  assert.eq(count((n) => Object.getPrototypeOf(cc[n].prototype) === Object.prototype), ROOTS.length);
  for (const n of ROOTS) assert.eq(Object.getPrototypeOf(cc[n].prototype), Object.prototype, n);
  for (const n of NAMES) {
    assert.eq(cc[n].prototype.__nativeObj, true, n);
    assert.eq(cc[n].prototype.__is_ref, !NOT_REF.includes(n), n);
  }
  // extend: 161 classes (the first ParticleSystem's lands on its own constructor).
  const extendable = count((n) => cc[n].extend === cc.Class.extend);
  const firstParticleSystem = Object.getPrototypeOf(cc.ParticleSystem.prototype).constructor;
  assert.eq(extendable + (firstParticleSystem.extend === cc.Class.extend ? 1 : 0), 161);
  // ctor natives: 171, each own to its class (the ctor of cc.ComponentJS is
  // the hand-written core module's). The quad particle system and the eleven
  // presets have their own, so that their script subclasses get a native of
  // their class rather than a plain particle system.
  const ctors = count((n) => n !== "ComponentJS" && cc[n].prototype.hasOwnProperty("ctor")) +
      (firstParticleSystem.prototype.hasOwnProperty("ctor") ? 1 : 0);
  assert.eq(ctors, 171);
  for (const n of ["ParticleSystem", "ParticleSun", "ParticleFire"]) assert.ok(cc[n].prototype.hasOwnProperty("ctor"), n);
});

test("the telling rows", () => {
  const proto = cc.ParticleSystem.prototype;
  assert.eq(proto._className, "ParticleSystemQuad");
  assert.eq(Object.getPrototypeOf(proto)._className, "ParticleSystem");
  assert.eq(Object.getPrototypeOf(Object.getPrototypeOf(proto)), cc.Node.prototype);
  assert.ok(cc.ParticleSystem.extend === undefined, "extend went to the first constructor");
  for (const preset of ["ParticleSpiral", "ParticleFire", "ParticleRain", "ParticleSun"]) {
    assert.eq(Object.getPrototypeOf(cc[preset].prototype), proto, preset);
  }
  const rows = [
    ["LayerRGBA", "__LayerRGBA", "Layer"], ["NodeRGBA", "__NodeRGBA", "Node"], ["_CallFunc", "CallFunc", "ActionInstant"],
    ["CallFunc", "CallFuncN", "_CallFunc"], ["AudioEngine", "SimpleAudioEngine", null],
    ["PlistParser", "SAXParser", null], ["ShaderCache", "GLProgramCache", null], ["TransitionEaseScene", "TransitionEaseScene", null],
    ["ComponentJS", "ComponentJS", "Component"], ["EventCustom", "EventCustom", "Event"],
  ];
  for (const [name, className, parent] of rows) {
    assert.eq(cc[name].prototype._className, className, name);
    assert.eq(Object.getPrototypeOf(cc[name].prototype), parent ? cc[parent].prototype : Object.prototype, name);
  }
  assert.eq(cc.Node.prototype.__nativeObj, true);
  assert.eq(cc.FileUtils.prototype.__is_ref, false);
  assert.eq(cc.Node.extend, cc.Class.extend);
  assert.eq(cc.ProtectedNode.extend, undefined);
  assert.eq(cc.ComponentJS.extend, undefined);
  // Statics live on their own constructor only.
  assert.eq(cc.Director.hasOwnProperty("getInstance"), true);
  assert.eq(cc.Director.prototype.getInstance, undefined);
});

test("constructing a ParticleSystem makes a quad system", () => {
  const p = new cc.ParticleSystem();
  assert.eq(Object.getPrototypeOf(p), cc.ParticleSystem.prototype);
  assert.ok(p instanceof cc.Node);
});

for (const name of SILENT) {
  test(`new cc.${name} stops silently`, () => {
    const r = assert.stops(() => new cc[name]());
    assert.eq(r.logs, []);
  });
}

for (const name of REFUSING) {
  test(`new cc.${name} is refused`, () => {
    const r = assert.throws(() => new cc[name](), REFUSAL);
    assert.eq(r.logs, []);
  });
}

test("every other class constructs an object bound to a fresh native", () => {
  let made = 0;
  for (const name of NAMES) {
    if (SILENT.includes(name) || REFUSING.includes(name) || NEEDS_ARGUMENTS.includes(name)) continue;
    const args = name === "EventFocus" ? [null, null] : [];
    const obj = new cc[name](...args);
    assert.ok(obj instanceof cc[name], name);
    assert.ok(__isObjectValid(obj), name);
    // A call without new makes an object the same way.
    assert.ok(__isObjectValid(cc[name](...args)), name);
    made++;
  }
  // 230 own constructors, the four that need arguments aside.
  assert.eq(made, 230 - NEEDS_ARGUMENTS.length - 1 /* the first ParticleSystem is not on cc */);
});

test("constructors run _ctor with their own arguments", () => {
  const calls = [];
  cc.Node.prototype._ctor = function (...args) { calls.push([this, args]); };
  try {
    const n = new cc.Node(7, "x");
    assert.eq(calls.length, 1);
    assert.ok(calls[0][0] === n);
    assert.eq(calls[0][1], [7, "x"]);
    // Inherited: a Scene's prototype chain holds it too.
    new cc.Scene();
    assert.eq(calls.length, 2);
  } finally {
    delete cc.Node.prototype._ctor;
  }
  new cc.Node(1);
  assert.eq(calls.length, 2, "nothing is called without _ctor");
});

test("a throwing _ctor does not fail the construction", () => {
  cc.Component.prototype._ctor = function () { throw new Error("ctor failed"); };
  try {
    const r = harness.call(() => new cc.Component());
    assert.eq(r.status, "ok");
    assert.ok(__isObjectValid(r.value));
  } finally {
    delete cc.Component.prototype._ctor;
  }
});

test("the ctor native binds a script subclass object and passes its arguments on", () => {
  const seen = [];
  const MyNode = cc.Node.extend({
    ctor: function (a, b) {
      this._super(a, b);
      this.made = true;
    },
    _ctor: function (a, b) { seen.push([a, b]); },
  });
  const n = new MyNode(3, "four");
  assert.ok(n.made);
  assert.ok(__isObjectValid(n));
  assert.eq(seen, [[3, "four"]]);
  assert.ok(n instanceof cc.Node);
  assert.eq(n.__nativeObj, true);
});

test("a subclass object keeps its native alive through collections", () => {
  const Sub = cc.Component.extend({ ctor: function () { this._super(); } });
  const c = new Sub();
  c.setName("kept");
  harness.gc(true);
  assert.eq(c.getName(), "kept");
});

test("ctor with a non-object this", () => {
  const r = harness.call(() => cc.Node.prototype.ctor.call(5));
  assert.eq(r.status, "threw");
  assert.eq(r.message, "js_cocos2dx_Node_ctor : Invalid Native Object");
});

test("event constructors read their arguments", () => {
  assert.throws(() => new cc.Event(), "js_cocos2dx_Event_constructor : Error processing arguments");
  assert.throws(() => new cc.EventCustom(), "js_cocos2dx_EventCustom_constructor : Error processing arguments");
  assert.throws(() => new cc.EventMouse("x"), "js_cocos2dx_EventMouse_constructor : Error processing arguments");
  assert.throws(() => new cc.EventFocus({}, null), "Invalid Native Object");
  assert.throws(() => new cc.EventFocus(1, null), "js_cocos2dx_EventFocus_constructor : Error processing arguments");
  assert.ok(__isObjectValid(new cc.EventFocus(null, null)));
  assert.ok(__isObjectValid(new cc.Event(3)));
  assert.ok(__isObjectValid(new cc.EventCustom("game_event")));
  assert.ok(__isObjectValid(new cc.EventAcceleration({ x: 1, y: 2, z: 3, timestamp: 4 })));
});

test("function tables are enumerable and permanent", () => {
  const d = Object.getOwnPropertyDescriptor(cc.Director.prototype, "pause");
  assert.eq([d.enumerable, d.configurable, typeof d.value], [true, false, "function"]);
  const s = Object.getOwnPropertyDescriptor(cc.Director, "getInstance");
  assert.eq([s.enumerable, s.configurable], [true, false]);
});
