// Every native of the action classes (the interval actions too) called with values of every kind: each
// call ends in a result or a script error, and the actions still run
// through frames afterwards without harm.

const skip = new Set(["ctor", "retain", "release", "constructor"]);
const director = cc.Director.getInstance();

function argumentSets() {
  const node = new cc.Node();
  const move = testActions.moveBy(0.5, 1, 1);
  return [[], [null], [undefined], [{}], [5], [-1], ["s"], [NaN], [true], [[1, 2, 3]], [node], [move],
          [[move, node, {}]], [move, 2], [node, move], [move, move], [node, 1], [1, "key", 2, 3],
          [1, 2, 3, () => {}], [() => {}, {}, 7], [{ tag: 0 }], [{ tag: 9 }, { tag: 18, param: 1 }],
          [{ x: 1, y: 2 }], [node, { x: 0, y: 0, width: 5, height: 5 }], [1, 2, 3, 4, 5], [new cc.Action()],
          [1, [{ x: 0, y: 0 }, { x: 5, y: 5 }, { x: 9, y: 0 }], 0.5], [1, [], 0.5], [1, [{ x: 1, y: 1 }]],
          [1, { x: 1, y: 2, z: 3 }], [1, 2, 3, 4, 5, 6, 7], [Infinity, 1, 1, 1], [1, -7]];
}

const makers = [
  ["Action", () => new cc.Action()], ["ActionManager", () => new cc.ActionManager()],
  ["Sequence", () => cc.Sequence.create(testActions.moveBy(0.5, 1, 0), cc.Show.create())],
  ["Spawn", () => cc.Spawn.create(testActions.moveBy(0.5, 1, 0), cc.DelayTime.create(1))],
  ["Repeat", () => cc.Repeat.create(testActions.moveBy(0.25, 1, 0), 3)],
  ["RepeatForever", () => cc.RepeatForever.create(testActions.moveBy(0.25, 1, 0))],
  ["Speed", () => cc.Speed.create(testActions.moveBy(0.5, 1, 0), 2)],
  ["ReverseTime", () => cc.ReverseTime.create(testActions.moveBy(0.5, 1, 0))],
  ["DelayTime", () => cc.DelayTime.create(0.5)],
  ["TargetedAction", () => cc.TargetedAction.create(new cc.Node(), testActions.moveBy(0.5, 1, 0))],
  ["Follow", () => cc.Follow.create(new cc.Node())],
  ["ActionTween", () => cc.ActionTween.create(0.5, "x", 0, 1)],
  ["ActionFloat", () => cc.ActionFloat.create(0.5, 0, 1, () => {})],
  ["Show", () => cc.Show.create()], ["Hide", () => cc.Hide.create()],
  ["ToggleVisibility", () => cc.ToggleVisibility.create()], ["RemoveSelf", () => cc.RemoveSelf.create(false)],
  ["FlipX", () => cc.FlipX.create(true)], ["FlipY", () => cc.FlipY.create(true)],
  ["Place", () => cc.Place.create({ x: 1, y: 1 })], ["_CallFunc", () => new cc._CallFunc()],
  ["CallFunc", () => cc.CallFunc.create(() => {})],
  ["MoveBy", () => cc.MoveBy.create(0.5, { x: 1, y: 1, z: 1 })], ["MoveTo", () => cc.MoveTo.create(0.5, { x: 1, y: 1 })],
  ["JumpBy", () => cc.JumpBy.create(0.5, { x: 1, y: 1 }, 2, 2)], ["JumpTo", () => cc.JumpTo.create(0.5, { x: 1, y: 1 }, 2, 2)],
  ["BezierBy", () => cc.BezierBy.create(0.5, [{ x: 0, y: 1 }, { x: 1, y: 1 }, { x: 1, y: 0 }])],
  ["BezierTo", () => cc.BezierTo.create(0.5, [{ x: 0, y: 1 }, { x: 1, y: 1 }, { x: 1, y: 0 }])],
  ["CardinalSplineTo", () => cc.CardinalSplineTo.create(0.5, [{ x: 0, y: 0 }, { x: 3, y: 3 }], 0.2)],
  ["CardinalSplineBy", () => cc.CardinalSplineBy.create(0.5, [{ x: 0, y: 0 }], 0.2)],
  ["CatmullRomTo", () => cc.CatmullRomTo.create(0.5, [])],
  ["CatmullRomBy", () => cc.CatmullRomBy.create(0.5, [{ x: 0, y: 0 }, { x: 3, y: 3 }, { x: 1, y: 0 }])],
  ["RotateTo", () => cc.RotateTo.create(0.5, 90)], ["RotateBy", () => cc.RotateBy.create(0.5, { x: 1, y: 2, z: 3 })],
  ["ScaleTo", () => cc.ScaleTo.create(0.5, 2, 3, 4)], ["ScaleBy", () => cc.ScaleBy.create(0.5, 0)],
  ["SkewTo", () => cc.SkewTo.create(0.5, 10, 20)], ["SkewBy", () => cc.SkewBy.create(0.5, 10, 20)],
  ["Blink", () => cc.Blink.create(0.5, 3)], ["FadeTo", () => cc.FadeTo.create(0.5, 9)],
  ["FadeIn", () => cc.FadeIn.create(0.5)], ["FadeOut", () => cc.FadeOut.create(0.5)],
  ["TintTo", () => cc.TintTo.create(0.5, 1, 2, 3)], ["TintBy", () => cc.TintBy.create(0.5, -1, 2, -3)],
  ["ProgressTo", () => cc.ProgressTo.create(0.5, 50)], ["ProgressFromTo", () => cc.ProgressFromTo.create(0.5, 0, 50)],
  ["ActionCamera", () => new cc.ActionCamera()], ["OrbitCamera", () => cc.OrbitCamera.create(0.5, 1, 0, 0, 90, 0, 0)],
  ["EaseSineIn", () => cc.EaseSineIn.create(testActions.moveBy(0.5, 1, 0))],
  ["EaseIn", () => cc.EaseIn.create(testActions.moveBy(0.5, 1, 0), 2)],
  ["EaseElasticOut", () => cc.EaseElasticOut.create(testActions.moveBy(0.5, 1, 0), 0.4)],
  ["EaseBezierAction", () => cc.EaseBezierAction.create(testActions.moveBy(0.5, 1, 0))],
  ["EaseBounceInOut", () => new cc.EaseBounceInOut()],
  ["AnimationFrame", () => cc.AnimationFrame.create(animationSweepFrame(), 2, { k: 1 })],
  ["Animation", () => cc.Animation.createWithSpriteFrames([animationSweepFrame(), animationSweepFrame()], 0.1, 2)],
  ["AnimationCache", () => new cc.AnimationCache()],
  ["Animate", () => cc.Animate.create(cc.Animation.createWithSpriteFrames([animationSweepFrame()], 0.1, 2))],
];

function animationSweepFrame() {
  return cc.SpriteFrame.createWithTexture(null, { x: 0, y: 0, width: 1, height: 1 });
}

for (const [className, make] of makers) {
  test(`cc.${className}: every method with every kind of argument, then frames`, () => {
    const names = new Set();
    for (let proto = cc[className].prototype; proto && proto !== Object.prototype; proto = Object.getPrototypeOf(proto))
      for (const name of Object.getOwnPropertyNames(proto))
        if (!skip.has(name) && typeof Object.getOwnPropertyDescriptor(proto, name).value === "function") names.add(name);
    const scene = new cc.Scene();
    if (director.getRunningScene()) director.replaceScene(scene);
    else director.runWithScene(scene);
    harness.step(1);
    const running = [];
    for (const name of names) {
      for (const args of argumentSets()) {
        const target = make();
        const r = harness.call(() => target[name](...args));
        assert.ok(r.status === "ok" || r.status === "threw", `${name}(${args.length} args) ended ${r.status}`);
        if (target instanceof cc.Action && __isObjectValid(target)) running.push(target);
      }
    }
    // Every object, whatever was done to it, runs on a node of the stage.
    for (const action of running) {
      const node = new cc.Node();
      scene.addChild(node);
      harness.call(() => node.runAction(action));
    }
    harness.gc();
    harness.step(8, 0.25);
    harness.gc(true);
    harness.step(2, 0.25);
  });

  test(`cc.${className}: statics with every kind of argument`, () => {
    for (const name of Object.getOwnPropertyNames(cc[className])) {
      const fn = cc[className][name];
      if (typeof fn !== "function" || name === "extend" || fn === Function.prototype) continue;
      if (!/^(create|_create)/.test(name)) continue;
      for (const args of argumentSets()) {
        const r = harness.call(() => fn.apply(cc[className], args));
        assert.ok(r.status === "ok" || r.status === "threw", `${name}(${args.length} args) ended ${r.status}`);
      }
    }
  });
}
